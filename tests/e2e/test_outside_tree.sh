# The build tree's program away from the source tree: the level checker run from "/" checks a
# level (it needs no data file but the picture, not even the font, so a copy of the program
# with nothing beside it checks too), and the game started from an empty folder finds its
# source tree's data as the last place, shows the shipped icon on its window and draws the
# title with no data file missing. Exit status 77 (skipped) for a program outside a build tree.
source "$(dirname "$0")/lib.sh"
unset VAULTKEEP_DATA

build=$(dirname "$VK_BINARY")
[ -f "$build/vaultkeep-source-assets" ] || {
  echo "SKIP: $VK_BINARY has no build tree around it"
  exit 77
}
[ "$(cat "$build/vaultkeep-source-assets")" = "$VK_SOURCE_DIR/assets" ] ||
  fail "the build tree names $(cat "$build/vaultkeep-source-assets"), not $VK_SOURCE_DIR/assets"
lonely="$E2E_TMP/lonely"
mkdir -p "$lonely"
cp "$VK_BINARY" "$lonely/vaultkeep"

# program | expected status | what the output must hold
while IFS='|' read -r what program level status want; do
  level=${level//@/$VK_SOURCE_DIR}
  got=0
  (cd / && "$program" --check-level "$level") >"$GAME_OUT" 2>"$GAME_ERR" || got=$?
  [ "$got" = "$status" ] || fail "$what: exit status $got, not $status"
  grep -q "$want" "$GAME_OUT" || fail "$what: no line like '$want'"
  [ ! -s "$GAME_ERR" ] || fail "$what: messages on standard error"
  echo "$what: status $got"
done <<CASES
build tree, level 1|$VK_BINARY|@/assets/level1.png|0|^idle squad: lost after
build tree, level 2|$VK_BINARY|@/assets/level2.png|0|^idle squad:
lone copy, level 1|$lonely/vaultkeep|@/assets/level1.png|0|^idle squad: lost after
lone copy, no such file|$lonely/vaultkeep|/no/such/level.png|1|^error:
CASES

# The game itself from an empty folder: everything from the source tree's assets/.
elsewhere="$E2E_TMP/elsewhere"
mkdir -p "$elsewhere"
cd "$elsewhere"
start_game
wait_window
poll 20 "the title drawn" region_has 440 200 400 110 "$WHITE" 0.02
# SDL 1.2 hands the icon to the window manager through the window's hints (an icon pixmap
# and mask); some versions also set _NET_WM_ICON.
hints=$(xprop -id "$GAME_WINDOW" WM_HINTS _NET_WM_ICON 2>&1 || true)
grep -qE 'bitmap id|_NET_WM_ICON\(CARDINAL\)' <<<"$hints" || fail "the window has no icon: $hints"
key Escape
wait_exit 20
[ "$GAME_STATUS" = 0 ] || fail "exit status $GAME_STATUS"
if grep -E 'Failed to load|Could not|Looked for|missing' "$GAME_ERR"; then
  fail "the build tree's program missed data files from $elsewhere"
fi
[ ! -e "$elsewhere/assets" ] || fail "the program wrote into the working directory"
echo "ok"
