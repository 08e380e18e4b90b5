# The per-user folder as players can break it: "-c" naming a file or nothing usable, a folder
# the program may not read, a folder full of broken copies of every data file, HOME unset or
# unusable. The program takes the designed fallback or ends with the designed report, leaves
# the player's files as they were, and writes nothing but the per-user folder itself.
source "$(dirname "$0")/lib.sh"
ulimit -c 0
# Files created here must be reachable by the unprivileged user of the permission cases.
chmod 755 "$E2E_TMP"
sandbox="$E2E_TMP/sandbox"
mkdir -p "$sandbox"
ln -s "$PWD/assets" "$sandbox/assets"
command -v strace >/dev/null || fail "strace is needed (scripts/packages.txt)"

# Runs the program from the sandbox folder (which holds only a link to assets/) under strace,
# recording every call that could create or change a file. The leak check of the sanitizer
# build cannot work under a tracer; the play-through of test_memcheck.sh does it.
# RUN_AS runs it as another user, RUN_ENV changes its environment.
TRACE="$E2E_TMP/trace"
RUN_AS=()
RUN_ENV=()
start_traced() {
  : >"$TRACE"
  chmod 666 "$TRACE"
  (cd "$sandbox" && exec "${RUN_AS[@]}" env "${RUN_ENV[@]}" strace -f -qq -o "$TRACE" \
    -E "LD_PRELOAD=$GAME_PRELOAD" -E "ASAN_OPTIONS=${ASAN_OPTIONS:-}:detect_leaks=0" \
    -e trace=open,openat,creat,mkdir,mkdirat,rename,renameat,renameat2,unlink,unlinkat,rmdir,truncate,ftruncate,symlink,symlinkat,link,linkat \
    "$VK_BINARY" "$@") >"$GAME_OUT" 2>"$GAME_ERR" &
  GAME_PID=$!
}

# Fails when the traced run created or changed anything outside the allowed folders (given as
# arguments). The GL driver's own shader cache (Mesa's, under the account's ~/.cache) is not the
# program's and is allowed.
check_writes() {
  local allowed=("$@") line path ok a
  while IFS= read -r line; do
    case "$line" in
    *' = -1 '* | *'resumed>'*) continue ;; # failed calls wrote nothing; a resumed call was
    esac                                   # judged by its first half
    case "$line" in
    *open*\(*O_WRONLY* | *open*\(*O_RDWR* | *open*\(*O_CREAT* | *O_TRUNC* | *creat\(* | *mkdir* | \
      *rename* | *unlink* | *rmdir* | *truncate* | *link\(* | *linkat\(*) ;;
    *) continue ;;
    esac
    path=$(echo "$line" | sed -n 's/^[^"]*"\([^"]*\)".*/\1/p')
    case "$path" in
    */mesa_shader_cache/* | */mesa_shader_cache | /dev/*) continue ;;
    esac
    ok=
    for a in "${allowed[@]}"; do
      case "$path" in "$a" | "$a"/*) ok=1 ;; esac
    done
    [ -n "$ok" ] || fail "wrote outside the per-user folder: $line"
  done <"$TRACE"
}

# Checksums of every file under a folder, to prove the run changed none of them.
sums() { (cd "$1" && find . -type f -print0 | sort -z | xargs -0 -r md5sum); }

click() {
  xdotool mousemove --window "$GAME_WINDOW" "$1" "$2" click 1
}

# Title, level 1, a drag over the whole map, an order, Escape to the title, Escape to quit.
play_and_quit() {
  wait_window
  sleep 1
  key Return
  sleep 1
  xdotool mousemove --window "$GAME_WINDOW" 40 70 mousedown 1 mousemove --window "$GAME_WINDOW" \
    1000 620 mouseup 1
  sleep 0.3
  click 300 400
  sleep 1
  key Escape
  sleep 0.5
  key Escape
  wait_exit 60
  [ "$GAME_STATUS" = 0 ] || fail "$1: exit status $GAME_STATUS after a normal quit"
}

# Waits for the program to end by itself with the designed status (134 for an assertion
# report, which aborts; 1 for an OpenGL error) and report.
expect_end() {
  local what=$1 status=$2 pattern=$3
  wait_exit 60
  [ "$GAME_STATUS" = "$status" ] || fail "$what: status $GAME_STATUS, not the designed $status"
  grep -Eq "$pattern" "$GAME_ERR" || fail "$what: no report matching: $pattern"
}

# An unprivileged user for the permission cases: root reads any folder whatever its mode.
if [ "$(id -u)" = 0 ]; then
  command -v setpriv >/dev/null || fail "setpriv is needed to test permissions as root"
  OTHER=(setpriv --reuid=65534 --regid=65534 --clear-groups)
else
  OTHER=()
fi

# 1. "-c" naming a plain file: accepted (it exists); every lookup inside it fails, so the
# shipped data is used, and the file is left alone.
echo "not a folder" >"$E2E_TMP/plainfile"
before=$(md5sum <"$E2E_TMP/plainfile")
start_traced -c "$E2E_TMP/plainfile"
play_and_quit "-c naming a file"
[ "$(md5sum <"$E2E_TMP/plainfile")" = "$before" ] || fail "-c naming a file: the file changed"
check_writes
[ -z "$(ls -A "$HOME")" ] || fail "-c naming a file: something was made in HOME"

# 2. "-c" with an empty value or a path too long for the system: the start-up message, status 1.
for value in "" "$E2E_TMP/$(printf 'd%.0s' $(seq 1 5000))"; do
  status=0
  "$VK_BINARY" -c "$value" >"$GAME_OUT" 2>"$GAME_ERR" || status=$?
  [ "$status" = 1 ] || fail "-c '${value:0:20}...': status $status"
  grep -qx "Supplied config directory does not exist." "$GAME_ERR" || fail "-c '${value:0:20}': no message"
done

# 3. A folder the program may not read (mode 000, run as another user): its broken files are
# never seen, the shipped data is used.
locked="$E2E_TMP/locked"
mkdir -p "$locked/shaders"
echo junk >"$locked/stardos_stencil_bold_314.fnt"
echo junk >"$locked/shaders/color.frag"
chmod 000 "$locked"
RUN_AS=("${OTHER[@]}")
start_traced -c "$locked"
play_and_quit "unreadable folder"
RUN_AS=()
check_writes
chmod 755 "$locked"
[ "$(cat "$locked/stardos_stencil_bold_314.fnt")" = junk ] || fail "unreadable folder: file changed"

# 4. HOME unset: the working directory stands in for the per-user folder (the sandbox holds no
# data files, so the shipped ones are used), and nothing is created anywhere.
RUN_ENV=(-u HOME)
start_traced
play_and_quit "HOME unset"
RUN_ENV=()
grep -qx "Enviroment variable HOME not set!" "$GAME_OUT" || fail "HOME unset: no message"
check_writes
[ "$(ls -A "$sandbox")" = assets ] || fail "HOME unset: files appeared in the working directory"

# 5. HOME that cannot hold the folder: a plain file, and (as another user) a folder owned by
# someone else. Both log the failed creation and fall back to the working directory.
echo "a file" >"$E2E_TMP/homefile"
RUN_ENV=("HOME=$E2E_TMP/homefile")
start_traced
play_and_quit "HOME is a file"
grep -qx "Failed to create '$E2E_TMP/homefile/.config'." "$GAME_ERR" ||
  fail "HOME is a file: no message for the failed creation"
check_writes
mkdir -p "$E2E_TMP/othershome"
RUN_AS=("${OTHER[@]}")
RUN_ENV=("HOME=$E2E_TMP/othershome")
start_traced
play_and_quit "HOME of another user"
RUN_AS=()
RUN_ENV=()
if [ "$(id -u)" = 0 ]; then
  grep -qx "Failed to create '$E2E_TMP/othershome/.config'." "$GAME_ERR" ||
    fail "HOME of another user: no message for the failed creation"
fi
check_writes "$E2E_TMP/othershome/.config"

# 6. A folder full of broken copies of every data file (each a line of text), made worse step
# by step. Fonts, shaders and level images end the process with their designed report; the
# rest fall back (placeholder images, silent sounds, default volumes) and the game plays.
broken="$E2E_TMP/broken"
make_broken() {
  rm -rf "$broken"
  local file
  (cd assets && find . -type f) | while read -r file; do
    mkdir -p "$broken/$(dirname "$file")"
    echo "broken copy of $file" >"$broken/$file"
  done
  echo "broken options" >"$broken/options"
  rm -f "$broken/music/music.mp3" # music is only read from assets/
}
# Removes broken copies, so that the shipped files are found instead.
use_shipped() {
  local file
  for file in "$@"; do rm -f "$broken/$file"; done
}

make_broken
sums_before=$(sums "$broken")
start_traced -c "$broken"
expect_end "everything broken" 134 \
  "Assertion 'Invalid font file: common header' failed at src/bmfont:[0-9]+ in BmFont"
grep -q "Could not decode image: tiles.png, using placeholder" "$GAME_ERR" ||
  fail "everything broken: the broken atlas is not named"
[ "$(sums "$broken")" = "$sums_before" ] || fail "everything broken: a file in the folder changed"
check_writes "$broken"

# Every program unbuilt: the first frame's drawing raises a GL error (uniforms with no program
# in use), which ends the process after the compile errors that name each file.
use_shipped stardos_stencil_bold_314.fnt
start_traced -c "$broken"
expect_end "broken shaders" 1 "^OpenGL error: GL_INVALID_OPERATION$"
for program in color fullcolor texture colortexture map distancefield button; do
  grep -q "Shader Compile Errors in shaders/$program.vert" "$GAME_ERR" ||
    fail "broken shaders: shaders/$program.vert is not named"
done
check_writes "$broken"

rm -rf "$broken/shaders"
start_traced -c "$broken"
wait_window
sleep 1
key Return
expect_end "broken level" 134 \
  "Assertion 'mImage->internalFormat == GL_RGBA' failed at src/game/gamestate:[0-9]+ in LoadLevel"
grep -q "Could not decode image: level1.png, using placeholder" "$GAME_ERR" ||
  fail "broken level: the level file is not named"
check_writes "$broken"

use_shipped level1.png level2.png
sums_before=$(sums "$broken")
start_traced -c "$broken"
play_and_quit "broken images, sounds and options"
grep -q "Could not decode image: background.png, using placeholder" "$GAME_ERR" ||
  fail "broken images: the background is not named"
grep -q "Mix_LoadWAV: " "$GAME_ERR" || fail "broken sounds: no decoder message"
[ "$(sums "$broken")" = "$sums_before" ] || fail "broken images: a file in the folder changed"
check_writes "$broken"
echo "ok"
