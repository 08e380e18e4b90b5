# Shared helpers of the end-to-end tests: start the real program with a private home folder,
# find its window, drive it with xdotool, and check how it ended.
set -euo pipefail

: "${VK_BINARY:?VK_BINARY must name the built program}"
# No sound card here: the dummy driver, unless a test asks for another.
export SDL_AUDIODRIVER=${SDL_AUDIODRIVER:-dummy}
E2E_TMP=$(mktemp -d)
export HOME="$E2E_TMP/home"
mkdir -p "$HOME"
# Mesa's GL driver is unloaded before the leak check at exit; only the slow unwinder walks its
# allocations back to a library the suppressions can name.
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}fast_unwind_on_malloc=0"
GAME_OUT="$E2E_TMP/stdout"
GAME_ERR="$E2E_TMP/stderr"
GAME_PID=
GAME_WINDOW=

cleanup() {
  if [ -n "$GAME_PID" ] && kill -0 "$GAME_PID" 2>/dev/null; then
    kill -9 "$GAME_PID" 2>/dev/null || true
  fi
  rm -rf "$E2E_TMP"
}
trap cleanup EXIT

fail() {
  echo "FAIL: $*" >&2
  echo "--- program stdout (tail)" >&2
  tail -n 30 "$GAME_OUT" >&2 2>/dev/null || true
  echo "--- program stderr (tail)" >&2
  tail -n 30 "$GAME_ERR" >&2 2>/dev/null || true
  exit 1
}

# Starts the program in the background from the project root, where it finds assets/.
start_game() {
  "$VK_BINARY" "$@" >"$GAME_OUT" 2>"$GAME_ERR" &
  GAME_PID=$!
}

# Waits for the program's 1280 x 768 window and remembers its id. SDL may name a window before
# it sets the video mode, and replace it when it does, so the size decides.
wait_window() {
  for _ in $(seq 1 300); do
    kill -0 "$GAME_PID" 2>/dev/null || fail "the program ended before its window appeared"
    for id in $(xdotool search --name '^Vaultkeep$' 2>/dev/null || true); do
      GAME_WINDOW=$id
      if [ "$(window_size)" = "1280x768" ]; then
        return 0
      fi
    done
    sleep 0.1
  done
  fail "no 1280x768 window named Vaultkeep appeared"
}

# Prints the window's size as WxH.
window_size() {
  xdotool getwindowgeometry "$GAME_WINDOW" 2>/dev/null | awk '/Geometry/ {print $2}' || true
}

# Waits for the program to end (at most $1 seconds) and sets GAME_STATUS to its exit status.
# (Not a command substitution: only this shell can wait for its child.)
GAME_STATUS=
wait_exit() {
  local limit=${1:-20}
  for _ in $(seq 1 $((limit * 10))); do
    if ! kill -0 "$GAME_PID" 2>/dev/null; then
      GAME_STATUS=0
      wait "$GAME_PID" || GAME_STATUS=$?
      GAME_PID=
      return 0
    fi
    sleep 0.1
  done
  fail "the program did not end within $limit seconds"
}

key() {
  xdotool key --window "$GAME_WINDOW" "$@"
}

# Takes a screenshot of the whole screen (the window sits at the top-left corner under Xvfb).
screenshot() {
  import -window root "$1"
}

# Prints the colour of one screen pixel as "r,g,b".
pixel() {
  convert "$1" -format '%[fx:int(255*p{'"$2"','"$3"'}.r)],%[fx:int(255*p{'"$2"','"$3"'}.g)],%[fx:int(255*p{'"$2"','"$3"'}.b)]' info:
}
