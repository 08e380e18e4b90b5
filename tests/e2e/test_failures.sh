# Start-up failures print their message and end with status 1.
source "$(dirname "$0")/lib.sh"

status=0
"$VK_BINARY" -c /no/such/folder >"$GAME_OUT" 2>"$GAME_ERR" || status=$?
[ "$status" = 1 ] || fail "a missing -c folder gave status $status"
grep -qx "Supplied config directory does not exist." "$GAME_ERR" || fail "no message for -c"
if [ -s "$GAME_OUT" ]; then fail "nothing should reach standard output before SDL starts"; fi

# Without an X display SDL cannot open the window: a clear message and status 1, no crash.
status=0
env -u DISPLAY "$VK_BINARY" >"$GAME_OUT" 2>"$GAME_ERR" || status=$?
[ "$status" = 1 ] || fail "no display gave status $status"
grep -Eq "^(Failed to initialize SDL: |Failed to set video mode: 1280x768 at 32bpp)" "$GAME_ERR" ||
  fail "no start-up failure message without a display"
echo "ok"
