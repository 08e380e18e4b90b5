# The real program starts under X with its window, creates the per-user folder, reloads on F5,
# and ends with status 0 on a close request and on Escape from the title screen.
source "$(dirname "$0")/lib.sh"

# A window close request ends the loop after the frame, with status 0.
start_game
wait_window
geometry=$(window_size)
[ "$geometry" = "1280x768" ] || fail "window geometry is $geometry, not 1280x768"
[ -d "$HOME/.config/quillmoss" ] || fail "the per-user folder was not created"
key F5
sleep 0.5
kill -0 "$GAME_PID" 2>/dev/null || fail "the program ended after F5"
"$VK_XCLOSE" "$GAME_WINDOW"
wait_exit 20
[ "$GAME_STATUS" = 0 ] || fail "exit status after a close request is $GAME_STATUS"
# The log is read once the program has ended (test_output reads it while it runs).
grep -qx "Directory '$HOME/.config' does not exist, creating it now." "$GAME_OUT" ||
  fail "no log line for creating .config"
grep -qx "Directory '$HOME/.config/quillmoss' does not exist, creating it now." "$GAME_OUT" ||
  fail "no log line for creating .config/quillmoss"

# Escape on the title screen quits with status 0.
start_game
wait_window
sleep 0.3
key Escape
wait_exit 20
[ "$GAME_STATUS" = 0 ] || fail "exit status after Escape is $GAME_STATUS"
echo "ok"
