# The level checker of the real program, with no display and no audio driver named: both shipped
# levels pass with their picture and the idle squad's line, a file that is no PNG and a level
# too large for the window are errors that name the file or the size, a level whose intruders
# stick gets its warnings, and a missing argument is a usage error.
source "$(dirname "$0")/lib.sh"
unset DISPLAY SDL_AUDIODRIVER

out="$E2E_TMP/check.out"
err="$E2E_TMP/check.err"
check() {
  status=0
  LD_PRELOAD="$GAME_PRELOAD" "$VK_BINARY" --check-level "$@" >"$out" 2>"$err" || status=$?
}
show() { echo "--- stdout"; cat "$out"; echo "--- stderr"; cat "$err"; }

for level in assets/level1.png assets/level2.png; do
  check "$level"
  [ "$status" = 0 ] || { show; fail "$level: status $status"; }
  # The picture comes first: as many lines as the picture has rows, starting with a wall row.
  rows=$(identify -format '%h' "$level")
  head -n 1 "$out" | grep -Eq '^#+$' || { show; fail "$level: no picture first"; }
  [ "$(grep -Ec '^#' "$out")" -ge "$rows" ] || { show; fail "$level: fewer than $rows rows"; }
  grep -q '^error: ' "$out" && { show; fail "$level: an error"; }
  grep -Eq '^idle squad: (lost after [0-9]+\.[0-9] s|held for 180 s) \(8 runs' "$out" ||
    { show; fail "$level: no idle squad line"; }
done

# Not a PNG: one error that names the file, status 1, no abort.
echo "not a picture" >"$E2E_TMP/broken.png"
check "$E2E_TMP/broken.png"
[ "$status" = 1 ] || { show; fail "broken file: status $status"; }
grep -q "^error: $E2E_TMP/broken.png is not a PNG file: the game refuses it: a per-user level1.png or level2.png gives way to the shipped level of that number, a file in levels/ is listed greyed" "$out" || { show; fail "broken file: no error line"; }

# A colour outside the legend and a door with nothing to attach to: the picture stays whole, a
# ? on each of the two tiles, the key under it, the colour as #RRGGBB.
convert -size 7x5 xc:white -fill black -draw 'rectangle 0,0 6,0' -draw 'rectangle 0,4 6,4' \
  -fill 'rgb(0,131,5)' -draw 'point 1,1' -fill red -draw 'point 5,3' -fill 'rgb(128,64,32)' \
  -draw 'point 2,2' -fill 'rgb(85,47,0)' -draw 'point 4,2' "PNG32:$E2E_TMP/odd.png"
check "$E2E_TMP/odd.png"
[ "$status" = 0 ] || { show; fail "odd level: status $status"; }
[ "$(sed -n 3p "$out")" = "  ? ?  " ] || { show; fail "odd level: row 2 is not whole"; }
sed -n 6p "$out" | grep -q '^key: .*? a tile the game cannot place' || { show; fail "odd level: no key"; }
grep -q '^warning: (2, 2): colour #804020 is not in the legend' "$out" || { show; fail "odd level: colour"; }

# Too large for the window: 40 x 4 tiles with a unit and a secret; the picture, then the error.
convert -size 40x4 xc:black -fill white -draw 'rectangle 1,1 38,2' \
  -fill 'rgb(0,131,5)' -draw 'point 1,1' -fill red -draw 'point 2,1' "PNG32:$E2E_TMP/wide.png"
check "$E2E_TMP/wide.png"
[ "$status" = 1 ] || { show; fail "wide level: status $status"; }
[ "$(head -n 1 "$out")" = "$(printf '#%.0s' $(seq 1 40))" ] || { show; fail "wide level: no picture"; }
grep -q '^error: the level is 40 x 4 tiles, more than the 39 x 22' "$out" || { show; fail "wide level: no size error"; }

# The only way in leads through an entry door with floor below it: two warnings, status 0, and
# no run played, since no intruder can reach the secret.
convert -size 5x5 xc:black -fill white -draw 'rectangle 0,0 4,0' -draw 'rectangle 1,2 3,3' \
  -fill blue -draw 'point 2,1' -fill 'rgb(0,131,5)' -draw 'point 1,3' -fill red \
  -draw 'rectangle 2,3 3,3' "PNG32:$E2E_TMP/stuck.png"
check "$E2E_TMP/stuck.png"
[ "$status" = 0 ] || { show; fail "stuck level: status $status"; }
grep -q '^warning: (2, 1): the tile below the entry door is not wall' "$out" || { show; fail "stuck level: no entry door warning"; }
grep -q '^warning: (2, 3): no intruder can reach the secret' "$out" || { show; fail "stuck level: no secret warning"; }
grep -q '^idle squad: held for 180 s (0 runs' "$out" || { show; fail "stuck level: idle line"; }

# No argument: a usage line on standard error, status 2.
status=0
"$VK_BINARY" --check-level >"$out" 2>"$err" || status=$?
[ "$status" = 2 ] || { show; fail "no argument: status $status"; }
grep -q 'option --check-level needs FILE' "$err" || { show; fail "no argument: no reason given"; }
grep -q '^usage: ' "$err" && grep -q 'vaultkeep --check-level FILE' "$err" ||
  { show; fail "no argument: no usage"; }
echo "ok"
