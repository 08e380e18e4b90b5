# A scripted play-through of the real program under a memory checker: title, level 1, a drag
# that selects the squad, orders to walk, to work on a door and to heal, one unit steered with
# keys, F5 reload, Escape to the title, the level started again, and quit.
#
# In CI this runs twice, once per build: the sanitizer build's program checks every read and
# write itself (AddressSanitizer, UndefinedBehaviorSanitizer) and reports leaks at exit; the
# normal build's program is played without a checker. With VK_MEMCHECK=valgrind the program
# runs under valgrind's memcheck instead, which also sees uses of uninitialised memory (a few
# minutes under Xvfb):
#   cd build && VK_MEMCHECK=valgrind ../scripts/with-display.sh ctest -R e2e.test_memcheck -V
source "$(dirname "$0")/lib.sh"
here=$(cd "$(dirname "$0")" && pwd)
mode=${VK_MEMCHECK:-direct}
# VK_MEMCHECK_LOG keeps valgrind's log where it can be read after the run.
VG_LOG=${VK_MEMCHECK_LOG:-$E2E_TMP/memcheck.log}
# Frames are slow under valgrind: every wait polls the screen instead of sleeping a fixed time.
limit=$([ "$mode" = valgrind ] && echo 240 || echo 40)

# Tiles of the shipped first level, read from its picture (column,row).
tiles() { convert assets/level1.png txt:- | grep -E "$1" | sed 's/:.*//'; }
first_tile() { tiles "$1" | head -n 1; }
unit=$(first_tile '#..8305FF')
door=$(first_tile '#552F00FF')
medkit=$(first_tile '#FF15F1FF')
floor=$(first_tile '#FFFFFFFF')
[ -n "$unit" ] && [ -n "$door" ] && [ -n "$medkit" ] && [ -n "$floor" ] ||
  fail "level1.png lacks a unit, door, medkit or floor tile"
# Window pixel of a tile's centre: world + (32, 64).
cx() { echo $((32 * ${1%,*} + 16 + 32)); }
cy() { echo $((32 * ${1#*,} + 16 + 64)); }

click() { xdotool mousemove --window "$GAME_WINDOW" "$1" "$2" click 1; }
shot="$E2E_TMP/shot.png"
# The brightest value in a box of the screen (x, y, w, h), 0 to 1.
brightest() { screenshot "$shot" && convert "$shot" -crop "$3x$4+$1+$2" -format '%[fx:maxima]' info:; }
# Waits until the title (white text on black, nothing at the top-left) or a level (its
# background at the top-left) is on screen.
wait_for() {
  local what=$1
  for _ in $(seq 1 $((limit * 2))); do
    kill -0 "$GAME_PID" 2>/dev/null || fail "the program ended while waiting for the $what"
    local corner
    corner=$(brightest 0 0 16 16)
    if [ "$what" = title ] && [ "$corner" = 0 ] &&
      [ "$(brightest 440 200 400 120 | cut -c1)" = 1 ]; then return 0; fi
    if [ "$what" = level ] && [ "$corner" != 0 ]; then return 0; fi
    sleep 0.5
  done
  fail "the $what did not appear within $limit seconds"
}
# Lets the program run a while: a number of seconds when unchecked, longer under valgrind.
pause() { sleep "$([ "$mode" = valgrind ] && echo $(($1 * 6)) || echo "$1")"; }

case "$mode" in
direct)
  start_game
  ;;
valgrind)
  command -v valgrind >/dev/null || fail "valgrind is not installed (scripts/packages.txt)"
  # One llvmpipe thread: valgrind runs threads one at a time anyway.
  LP_NUM_THREADS=0 valgrind --tool=memcheck --error-exitcode=99 --track-origins=yes \
    --leak-check=full --show-leak-kinds=definite --errors-for-leak-kinds=definite \
    --keep-debuginfo=yes \
    --suppressions="$here/memcheck.supp" --num-callers=40 --log-file="$VG_LOG" ${VK_VALGRIND_EXTRA:-} \
    "$VK_BINARY" >"$GAME_OUT" 2>"$GAME_ERR" &
  GAME_PID=$!
  ;;
*) fail "VK_MEMCHECK must be direct or valgrind, not $mode" ;;
esac

wait_window
wait_for title
key Return
wait_for level

# The whole map in a selection box, then orders for the squad.
xdotool mousemove --window "$GAME_WINDOW" 33 65 mousedown 1
xdotool mousemove --window "$GAME_WINDOW" 500 300
xdotool mousemove --window "$GAME_WINDOW" 1000 640 mouseup 1
pause 1
click "$(cx "$floor")" "$(cy "$floor")"
pause 2
click "$(cx "$door")" "$(cy "$door")"
pause 2
click "$(cx "$medkit")" "$(cy "$medkit")"
pause 2
# One unit alone, steered with the arrows and W, A, S, D, shift held for part of it.
click "$(cx "$unit")" "$(cy "$unit")"
pause 1
for k in Right Down Left Up d s a w; do
  xdotool keydown --window "$GAME_WINDOW" "$k"
  pause 1
  xdotool keyup --window "$GAME_WINDOW" "$k"
done
xdotool keydown --window "$GAME_WINDOW" shift
click "$(cx "$floor")" "$(cy "$floor")"
xdotool keyup --window "$GAME_WINDOW" shift
pause 2
key F5
pause 3
wait_for level
key Escape
wait_for title
key Return
wait_for level
click "$(cx "$door")" "$(cy "$door")"
pause 2
key Escape
wait_for title
key Escape
wait_exit $((limit * 3))

if [ "$mode" = valgrind ]; then
  grep -E "ERROR SUMMARY|definitely lost|indirectly lost|still reachable" "$VG_LOG" || true
  [ "$GAME_STATUS" = 0 ] || { tail -n 80 "$VG_LOG" >&2; fail "memcheck found errors (status $GAME_STATUS)"; }
  grep -q "ERROR SUMMARY: 0 errors" "$VG_LOG" || { tail -n 80 "$VG_LOG" >&2; fail "memcheck errors"; }
else
  [ "$GAME_STATUS" = 0 ] || fail "exit status $GAME_STATUS after the play-through"
  if grep -Eq "ERROR: (AddressSanitizer|LeakSanitizer)|runtime error:" "$GAME_ERR"; then
    fail "sanitizer report during the play-through"
  fi
fi
grep -q "Assertion" "$GAME_ERR" && fail "an assertion report during the play-through"
echo "ok"
