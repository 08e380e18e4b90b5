# Shared helpers of the end-to-end tests: start the real program with a private home folder,
# find its window, drive it with xdotool, and check how it ended.
set -euo pipefail

: "${VK_BINARY:?VK_BINARY must name the built program}"
# No sound card here: the dummy driver, unless a test asks for another.
export SDL_AUDIODRIVER=${SDL_AUDIODRIVER:-dummy}
E2E_TMP=$(mktemp -d)
export HOME="$E2E_TMP/home"
mkdir -p "$HOME"
# Mesa unloads its GL driver libraries before the leak check at exit, and a leak inside an
# unloaded library has no name the suppressions could match. For the sanitizer build, preload
# them (after the sanitizer runtime, which must come first) so that they stay loaded.
GAME_PRELOAD=
if ldd "$VK_BINARY" 2>/dev/null | grep -q libasan; then
  GAME_PRELOAD="$(gcc -print-file-name=libasan.so)"
  for lib in "/usr/lib/$(gcc -dumpmachine)/libGLX_mesa.so.0" "/usr/lib/$(gcc -dumpmachine)/dri/swrast_dri.so"; do
    [ -e "$lib" ] && GAME_PRELOAD="$GAME_PRELOAD:$lib"
  done
fi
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

# Copies the checkout at VK_SOURCE_DIR as it is (its files under version control and the new
# ones it does not ignore; no build folders) to folder $1. A .git file there points to the
# checkout's own history, so that the copy has the same last commit.
copy_checkout() {
  local to=$1 git_dir
  git_dir=$(git -C "$VK_SOURCE_DIR" rev-parse --absolute-git-dir 2>/dev/null) ||
    fail "$VK_SOURCE_DIR is no git checkout"
  mkdir -p "$to"
  (cd "$VK_SOURCE_DIR" && git ls-files -z --cached --others --exclude-standard |
    while IFS= read -r -d '' file; do [ ! -e "$file" ] || printf '%s\0' "$file"; done |
    tar -c --null -T - -f -) | tar -x -C "$to"
  echo "gitdir: $git_dir" >"$to/.git"
}

# Starts the program in the background from the project root, where it finds assets/.
start_game() {
  LD_PRELOAD="$GAME_PRELOAD" "$VK_BINARY" "$@" >"$GAME_OUT" 2>"$GAME_ERR" &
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

# Repeats a command until it succeeds, for at most $1 seconds; fails the test with $2 if it
# never does. Everything the tests check on screen or in the output is waited for this way.
poll() {
  local limit=$1 what=$2
  shift 2
  local end=$((SECONDS + limit))
  while [ $SECONDS -lt $end ]; do
    if "$@"; then
      return 0
    fi
    kill -0 "$GAME_PID" 2>/dev/null || fail "the program ended while waiting for: $what"
    sleep 0.2
  done
  fail "timed out waiting for: $what"
}

# Screenshot of the program's window (it sits at the top-left corner of the Xvfb screen).
SHOT="$E2E_TMP/shot.png"
snap() {
  import -window root -crop 1280x768+0+0 +repage "$SHOT" 2>/dev/null
}

# Fraction (0 to 1) of the pixels in a region of the last screenshot for which an ImageMagick
# fx expression (in r, g, b) holds.
region_fraction() {
  local x=$1 y=$2 w=$3 h=$4 expr=$5
  convert "$SHOT" -crop "${w}x${h}+${x}+${y}" +repage -fx "($expr) ? 1 : 0" -format '%[fx:mean]' info:
}

# True when more than $6 of the region matches the expression, in a fresh screenshot.
region_has() {
  snap
  awk -v f="$(region_fraction "$1" "$2" "$3" "$4" "$5")" -v min="$6" 'BEGIN { exit !(f > min) }'
}

# True when at most $6 of the region matches, in a fresh screenshot.
region_lacks() {
  snap
  awk -v f="$(region_fraction "$1" "$2" "$3" "$4" "$5")" -v max="$6" 'BEGIN { exit !(f <= max) }'
}

WHITE='r > 0.8 && g > 0.8 && b > 0.8'
RED='r > 0.7 && g < 0.3 && b < 0.3'

# The tiles of the unit pixels (k, 131, 5, 255) of a level image, one "x y" per line.
level_units() {
  convert "$1" txt:- | sed -n 's/^\([0-9]*\),\([0-9]*\): ([0-9]*,131,5,255).*/\1 \2/p'
}

# Sets minx, miny, maxx and maxy to the window-pixel box of the top-left corners of the units
# given as level_units prints them.
units_box() {
  local tx ty wx wy
  minx=10000 miny=10000 maxx=0 maxy=0
  while read -r tx ty; do
    wx=$((32 * tx + 32)) wy=$((32 * ty + 64))
    [ $wx -lt $minx ] && minx=$wx
    [ $wy -lt $miny ] && miny=$wy
    [ $wx -gt $maxx ] && maxx=$wx
    [ $wy -gt $maxy ] && maxy=$wy
  done <<<"$1"
}

# Mouse helpers in window pixels.
mouse_to() {
  xdotool mousemove --window "$GAME_WINDOW" "$1" "$2"
}
click_at() {
  mouse_to "$1" "$2"
  xdotool click 1
}
drag() {
  mouse_to "$1" "$2"
  xdotool mousedown 1
  mouse_to $((($1 + $3) / 2)) $((($2 + $4) / 2))
  mouse_to "$3" "$4"
  xdotool mouseup 1
}

# The RMS level of the last $1 seconds of the disk-audio recording, compared with $2 by $3
# ("above" or "below").
audio_level() {
  awk -v l="$("$VK_PCMLEVEL" "$SDL_DISKAUDIOFILE" "$1")" -v t="$2" -v how="$3" \
    'BEGIN { exit !(how == "above" ? l > t : l < t) }'
}

# The centre "x y" of the white text in a region of a fresh screenshot, or nothing.
text_center() {
  snap
  convert "$SHOT" -crop "${3}x${4}+${1}+${2}" +repage -fx "($WHITE || $RED) ? 1 : 0" \
    -format '%@' info: 2>/dev/null |
    awk -v ox="$1" -v oy="$2" -F'[x+]' 'NF == 4 && $1 > 0 && $1 < 10000 { printf "%d %d\n", ox + $3 + $1 / 2, oy + $4 + $2 / 2 }'
}

# Writes the level drawn by the rows (# wall, . floor, E entry door, X secret, digit: a unit of
# that type) into the per-user folder as level1.png, where it comes before the shipped level 1.
write_level() {
  local rows=("$@") config="$HOME/.config/quillmoss"
  mkdir -p "$config"
  {
    echo "P3 ${#rows[0]} ${#rows[@]} 255"
    for row in "${rows[@]}"; do
      for ((i = 0; i < ${#row}; i++)); do
        case "${row:i:1}" in
        '#') echo "0 0 0" ;;
        E) echo "0 0 255" ;;
        X) echo "255 0 0" ;;
        [0-9]) echo "${row:i:1} 131 5" ;;
        *) echo "255 255 255" ;;
        esac
      done
    done
  } >"$E2E_TMP/level.ppm"
  convert "$E2E_TMP/level.ppm" "PNG32:$config/level1.png"
}

# Starts the game and opens level 1 from the title.
start_level() {
  start_game
  wait_window
  # The title first: the very first frame's time step is the whole clock reading.
  poll 20 "the title text" region_has 440 200 400 110 "$WHITE" 0.02
  key Return
  poll 20 "the HUD line" region_has 300 20 700 35 "$WHITE" 0.02
}
