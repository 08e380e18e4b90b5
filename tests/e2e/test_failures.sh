# Start-up failures print their message and end with status 1.
source "$(dirname "$0")/lib.sh"

status=0
"$VK_BINARY" -c /no/such/folder >"$GAME_OUT" 2>"$GAME_ERR" || status=$?
[ "$status" = 1 ] || fail "a missing -c folder gave status $status"
grep -qx "Supplied config directory does not exist." "$GAME_ERR" || fail "no message for -c"
if [ -s "$GAME_OUT" ]; then fail "nothing should reach standard output before SDL starts"; fi

# Without an X display the window cannot open: a clear message and status 1, no crash
# (test_no_display has the cases).
status=0
env -u DISPLAY -u SDL_VIDEODRIVER "$VK_BINARY" >"$GAME_OUT" 2>"$GAME_ERR" || status=$?
[ "$status" = 1 ] || fail "no display gave status $status"
grep -qx "no display: set DISPLAY or run on a desktop" "$GAME_ERR" ||
  fail "no start-up failure message without a display"
echo "ok"
