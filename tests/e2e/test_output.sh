# The program's standard output reaches a file as it is written, not at exit: the log lines and
# the level picture can be read while the program still runs, and survive an abort.
source "$(dirname "$0")/lib.sh"

start_game
wait_window
# Written while the per-user folder was made, before the window opened.
has_line() { grep -qx -- "$1" "$GAME_OUT"; }
poll 10 "the folder log line in the output file" \
  has_line "Directory '$HOME/.config/quillmoss' does not exist, creating it now."

# Starting level 1 prints its picture, one line per row of tiles: a border row of walls.
sleep 0.3
key Return
has_wall_row() { grep -Eq '^#{10,}$' "$GAME_OUT"; }
poll 20 "the level picture in the output file" has_wall_row
kill -0 "$GAME_PID" 2>/dev/null || fail "the program ended"

# An abort loses nothing that was printed before it.
rows_before=$(grep -Ec '^#{10,}$' "$GAME_OUT")
kill -ABRT "$GAME_PID"
wait_exit 20
[ "$GAME_STATUS" != 0 ] || fail "the aborted program ended with status 0"
[ "$(grep -Ec '^#{10,}$' "$GAME_OUT")" = "$rows_before" ] || fail "lines changed after the abort"
echo "ok"
