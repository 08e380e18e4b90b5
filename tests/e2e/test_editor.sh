# The level editor of the real program ("--edit FILE"): a file that does not exist starts as
# the smallest playable level; a drag paints a line of the brush, the right button erases to
# floor, Ctrl+Z takes a stroke back, Shift and the arrows resize up to 39 x 22; Ctrl+S writes
# a PNG that the checker accepts; P plays the level and Escape returns to it unchanged; Escape
# after a change asks first; a file that cannot be written says so and the level stays in the
# editor.
source "$(dirname "$0")/lib.sh"

user="$E2E_TMP/user"
mkdir -p "$user"
made="$E2E_TMP/made level.png"
MAGENTA='r > 0.9 && g < 0.2 && b > 0.9'
YELLOW='r > 0.9 && g > 0.9 && b < 0.5'
# The medkit swatch of the palette, which only the editor draws.
PALETTE_BOX="356 14 36 36"
# The centre of tile (x, y) in window pixels.
tile() { echo $((32 + 32 * $1 + 16)) $((64 + 32 * $2 + 16)); }
press_key() {
  key "$1"
  sleep 0.3
}
pixel_of() {
  convert "$1" txt:- | sed -n "s/^$2,$3: ([^)]*)  *\(#[0-9A-F]\{8\}\).*/\1/p"
}
map_shot() {
  snap
  convert "$SHOT" -crop 640x384+32+64 +repage "$1"
}

start_game -c "$user" --edit "$made"
wait_window
poll 20 "the editor's palette" region_has $PALETTE_BOX "$MAGENTA" 0.5
[ -e "$made" ] && fail "the new level was written before Ctrl+S"

# A wall line from (3, 6) to (9, 6), then (6, 6) erased with the right button, then a medkit.
press_key 1
read -r ax ay < <(tile 3 6)
read -r bx by < <(tile 9 6)
drag "$ax" "$ay" "$bx" "$by"
sleep 0.3
read -r ex ey < <(tile 6 6)
mouse_to "$ex" "$ey"
xdotool click 3
sleep 0.3
press_key 8
read -r mx my < <(tile 12 9)
click_at "$mx" "$my"
sleep 0.3
# One stroke too many, taken back with Ctrl+Z.
read -r ux uy < <(tile 15 9)
click_at "$ux" "$uy"
sleep 0.3
press_key ctrl+z
press_key ctrl+s
poll 10 "the saved file" test -s "$made"

[ "$(identify -format '%wx%h %[channels]' "$made")" = "20x12 srgba" ] ||
  fail "saved: $(identify -format '%wx%h %[channels]' "$made")"
for case in "3 6 #000000FF" "5 6 #000000FF" "9 6 #000000FF" "6 6 #FFFFFFFF" "12 9 #FF15F1FF" \
  "2 6 #FFFFFFFF" "10 6 #FFFFFFFF" "15 9 #FFFFFFFF"; do
  set -- $case
  [ "$(pixel_of "$made" "$1" "$2")" = "$3" ] || fail "tile ($1, $2) is $(pixel_of "$made" "$1" "$2"), not $3"
done
status=0
"$VK_BINARY" --check-level "$made" >"$E2E_TMP/check" || status=$?
[ "$status" = 0 ] || { cat "$E2E_TMP/check" >&2; fail "the checker refuses the saved level"; }
cp "$made" "$E2E_TMP/first.png"

# P plays the level as it stands; Escape comes back to the same level.
map_shot "$E2E_TMP/before.png"
press_key p
poll 20 "the level in play (no palette)" region_lacks $PALETTE_BOX "$MAGENTA" 0.01
poll 10 "the HUD of the level" region_has 300 20 400 35 "$WHITE" 0.02
sleep 1
press_key Escape
poll 20 "the editor again" region_has $PALETTE_BOX "$MAGENTA" 0.5
map_shot "$E2E_TMP/after.png"
diff=$(compare -metric AE "$E2E_TMP/before.png" "$E2E_TMP/after.png" null: 2>&1 || true)
[ "$diff" = 0 ] || fail "the map differs after play ($diff pixels)"
press_key ctrl+s
sleep 0.5
cmp -s "$made" "$E2E_TMP/first.png" || fail "the level changed in play"

# A change, then Escape: the question, and N leaves without saving.
read -r cx cy < <(tile 15 9)
click_at "$cx" "$cy"
sleep 0.3
press_key Escape
poll 10 "the question to save after a change" region_has 700 620 580 40 "$YELLOW" 0.01
region_has $PALETTE_BOX "$MAGENTA" 0.5 || fail "the editor left without asking"
press_key n
poll 20 "the title" region_has 440 200 400 110 "$WHITE" 0.02
cmp -s "$made" "$E2E_TMP/first.png" || fail "N saved the change"
press_key Escape
wait_exit 20
[ "$GAME_STATUS" = 0 ] || fail "exit status $GAME_STATUS"

# A file that cannot be written: the reason in the panel, and the level stays in the editor.
start_game -c "$user" --edit "$E2E_TMP/no such folder/level.png"
wait_window
poll 20 "the editor's palette" region_has $PALETTE_BOX "$MAGENTA" 0.5
press_key ctrl+s
poll 10 "the reason it was not saved" region_has 700 620 580 40 "$YELLOW" 0.01
region_has $PALETTE_BOX "$MAGENTA" 0.5 || fail "the editor left after the failed save"
press_key Escape
poll 10 "the question to save" region_has 700 620 580 40 "$YELLOW" 0.01
press_key n
poll 20 "the title" region_has 440 200 400 110 "$WHITE" 0.02
press_key Escape
wait_exit 20

# Shift and the arrows grow the level up to the window's 39 x 22 tiles and no further.
big="$E2E_TMP/big.png"
start_game -c "$user" --edit "$big"
wait_window
poll 20 "the editor's palette" region_has $PALETTE_BOX "$MAGENTA" 0.5
for _ in $(seq 20); do press_key shift+Right; done
for _ in $(seq 11); do press_key shift+Down; done
press_key shift+Up
press_key ctrl+s
poll 10 "the saved large level" test -s "$big"
[ "$(identify -format '%wx%h' "$big")" = "39x21" ] || fail "grown to $(identify -format '%wx%h' "$big")"
press_key Escape
poll 20 "the title" region_has 440 200 400 110 "$WHITE" 0.02
press_key Escape
wait_exit 20

# Too large to make: refused before any window.
convert -size 40x10 xc:white "PNG32:$E2E_TMP/wide.png"
status=0
env -u DISPLAY "$VK_BINARY" --edit "$E2E_TMP/wide.png" >"$GAME_OUT" 2>"$GAME_ERR" || status=$?
[ "$status" = 1 ] || fail "a 40 x 10 level: status $status"
grep -q '40 x 10 tiles, more than the 39 x 22' "$GAME_ERR" || fail "a 40 x 10 level: $(cat "$GAME_ERR")"
echo "ok"
