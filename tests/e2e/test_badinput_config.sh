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
# The user must be able to run the build and read the data; where the checkout is private to
# root, those cases are skipped with a message rather than tested as root, which would prove
# nothing.
OTHER=()
permissions=yes
if [ "$(id -u)" = 0 ]; then
  command -v setpriv >/dev/null || fail "setpriv is needed to test permissions as root"
  OTHER=(setpriv --reuid=65534 --regid=65534 --clear-groups)
  if ! "${OTHER[@]}" sh -c "test -x '$VK_BINARY' && test -r '$PWD/assets/level1.png'"; then
    echo "SKIPPED: the permission cases (user nobody cannot run $VK_BINARY or read assets/)"
    permissions=
  fi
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
if [ -n "$permissions" ]; then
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
fi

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
if [ -n "$permissions" ]; then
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
fi

# 6. A folder full of broken copies of every data file (each a line of text). Every one that has
# a shipped original gives way to it with a line naming the file (the font, the shaders, the
# levels, the sounds); images fall back to the placeholder, options to the defaults; the game
# plays. Then the shipped data itself is broken: its font, shaders and level end the process
# with their designed report.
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

make_broken
sums_before=$(sums "$broken")
start_traced -c "$broken"
play_and_quit "everything broken"
expect_line() { grep -qF -- "$1" "$GAME_ERR" || fail "everything broken: no line \"$1\""; }
expect_line "Cannot use font stardos_stencil_bold_314.fnt from the per-user folder (Invalid font file: common header); using the shipped font"
for program in color fullcolor texture colortexture map distancefield button; do
  expect_line "Shader shaders/$program.vert from the per-user folder does not build ("
done
expect_line "Cannot use level1.png from the per-user folder: it is no 8-bit RGBA picture; using the shipped level"
expect_line "Cannot use sound door.wav from the per-user folder; using the shipped sound"
expect_line "Cannot use sound shoot2.wav from the per-user folder; using the shipped sound"
expect_line "Could not decode image: tiles.png, using placeholder"
expect_line "Could not decode image: background.png, using placeholder"
[ "$(sums "$broken")" = "$sums_before" ] || fail "everything broken: a file in the folder changed"
check_writes "$broken"

# The same broken copies as the shipped data (a sandbox whose assets/ holds them, and no
# per-user files): nothing to fall back on.
shipped_sandbox="$E2E_TMP/shipped-broken"
run_shipped_broken() {
  rm -rf "$shipped_sandbox"
  mkdir -p "$shipped_sandbox/assets"
  cp -r "$PWD/assets/." "$shipped_sandbox/assets/"
  local file
  for file in "$@"; do echo "broken copy of $file" >"$shipped_sandbox/assets/$file"; done
  (cd "$shipped_sandbox" && LD_PRELOAD="$GAME_PRELOAD" exec "$VK_BINARY" -c "$E2E_TMP/empty") \
    >"$GAME_OUT" 2>"$GAME_ERR" &
  GAME_PID=$!
}
mkdir -p "$E2E_TMP/empty"
run_shipped_broken stardos_stencil_bold_314.fnt
expect_end "broken shipped font" 134 \
  "Assertion 'Invalid font file: common header' failed at src/bmfont:[0-9]+ in BmFont"
grep -qx "Font file stardos_stencil_bold_314.fnt: Invalid font file: common header" "$GAME_ERR" ||
  fail "broken shipped font: the font file is not named"

run_shipped_broken shaders/color.vert shaders/color.frag shaders/fullcolor.vert \
  shaders/fullcolor.frag shaders/texture.vert shaders/texture.frag shaders/colortexture.vert \
  shaders/colortexture.frag shaders/map.vert shaders/map.frag shaders/distancefield.vert \
  shaders/distancefield.frag shaders/button.vert shaders/button.frag
expect_end "broken shipped shaders" 1 "^OpenGL error: GL_INVALID_OPERATION$"
grep -q "Shader Compile Errors in shaders/color.vert" "$GAME_ERR" ||
  fail "broken shipped shaders: shaders/color.vert is not named"

run_shipped_broken level1.png
wait_window
sleep 1
key Return
expect_end "broken shipped level" 134 \
  "Assertion 'mImage->internalFormat == GL_RGBA' failed at src/game/gamestate:[0-9]+ in LoadLevel"
grep -q "Could not decode image: level1.png, using placeholder" "$GAME_ERR" ||
  fail "broken shipped level: the level file is not named"
echo "ok"
