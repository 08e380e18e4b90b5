# Saving the options in the real program under a umask of 022: a fresh start makes its folders
# 0700 and, on Back, an options file 0600; an existing readable file that holds the token is
# made private by one save, which says so once, while folders that exist keep their modes; two
# games on one folder keep each other's changes and the owner's comment; a named pipe under the
# name is refused for reading and for saving, and the game does not freeze on Back.
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/optionslib.sh"
umask 022

quit_game() {
  wait_title
  key Escape
  wait_exit 20
  [ "$GAME_STATUS" = 0 ] || fail "exit status $GAME_STATUS"
}

# A fresh start.
start_game
wait_window
open_options
music_up_and_back
quit_game
own="$HOME/.config/quillmoss"
[ "$(mode_of "$HOME/.config")" = 700 ] || fail "~/.config made $(mode_of "$HOME/.config")"
[ "$(mode_of "$own")" = 700 ] || fail "the per-user folder made $(mode_of "$own")"
[ "$(mode_of "$own/options")" = 600 ] || fail "options made $(mode_of "$own/options")"
grep -qx "Sound_MusicVolume=80" "$own/options" || fail "the change was not saved: $(cat "$own/options")"
echo "fresh start: ~/.config 700, the per-user folder 700, options 600"

# An existing 0644 file holding the token, in folders of the owner's modes.
export HOME="$E2E_TMP/home2"
own="$HOME/.config/quillmoss"
mkdir -p "$own"
chmod 755 "$HOME/.config"
chmod 750 "$own"
printf '# my settings\nUser_IdToken=S3CR3T-T0KEN\nSound_MusicVolume=50\n' >"$own/options"
chmod 644 "$own/options"
start_game
wait_window
open_options
music_up_and_back
wait_title
open_options
music_up_and_back
quit_game
[ "$(mode_of "$own/options")" = 600 ] || fail "the readable file is still $(mode_of "$own/options")"
[ "$(mode_of "$HOME/.config")" = 755 ] || fail "~/.config changed to $(mode_of "$HOME/.config")"
[ "$(mode_of "$own")" = 750 ] || fail "the per-user folder changed to $(mode_of "$own")"
told=$(grep -c "Made $own/options private (mode 0600): it holds the sign-in token" "$GAME_ERR" || true)
[ "$told" = 1 ] || fail "the tightening was reported $told times"
expected=$'# my settings\nUser_IdToken=S3CR3T-T0KEN\nSound_MusicVolume=60'
[ "$(cat "$own/options")" = "$expected" ] || fail "the file is now: $(cat "$own/options")"
! grep -q S3CR3T "$GAME_OUT" "$GAME_ERR" || fail "the token was printed"
echo "existing 0644 file with the token: 600 after the first save, said once; folders kept 755 and 750"

# Two games on one folder: the second one's Back keeps the first one's change.
export HOME="$E2E_TMP/home3"
own="$HOME/.config/quillmoss"
mkdir -p "$own"
printf '# two games\nSound_MusicVolume=50\nSound_SampleVolume=50\n' >"$own/options"
start_game
wait_window
first_pid=$GAME_PID first_window=$GAME_WINDOW
trap 'kill -9 "$first_pid" 2>/dev/null || true; cleanup' EXIT
LD_PRELOAD="$GAME_PRELOAD" "$VK_BINARY" >"$E2E_TMP/second.out" 2>"$E2E_TMP/second.err" &
GAME_PID=$!
GAME_WINDOW=$(other_window "$first_window") || fail "the second game's window did not appear"
# The second game's window was mapped last and lies on top: the pointer reaches it.
open_options
music_up_and_back
quit_game
grep -qx "Sound_MusicVolume=55" "$own/options" || fail "the second game's change was not saved"
GAME_PID=$first_pid GAME_WINDOW=$first_window
open_options
effects_down_and_back
quit_game
expected=$'# two games\nSound_MusicVolume=55\nSound_SampleVolume=45'
[ "$(cat "$own/options")" = "$expected" ] || fail "after both games: $(cat "$own/options")"
echo "two games on one folder: both changes and the comment kept"

# A named pipe under the name: refused, and Back returns to the title at once.
export HOME="$E2E_TMP/home4"
own="$HOME/.config/quillmoss"
mkdir -p "$own"
mkfifo "$own/options"
start_game
wait_window
open_options
music_up_and_back
quit_game
grep -qx "Ignoring $own/options: it is a named pipe, not a plain file" "$GAME_ERR" ||
  fail "reading the pipe was not refused aloud"
grep -qx "Failed to save options to $own/options: it is a named pipe, not a plain file" "$GAME_ERR" ||
  fail "saving into the pipe was not refused aloud"
[ -p "$own/options" ] || fail "the pipe was replaced"
echo "named pipe: refused for reading and saving, no freeze"
echo "ok"
