# The options file survives the worst moments of a save in the real program. A disk that fills
# up (a small tmpfs; skipped with a message where none can be mounted) leaves the old file byte
# for byte, no temporary file and one message naming the file and the reason, and the game plays
# on and saves once there is room again. A read-only folder keeps the old file too. SIGKILL at any moment of saving a large file leaves
# either the old file or the whole new one, never an empty or partial one, and the next save
# removes the killed saves' temporary files.
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/optionslib.sh"

MOUNTED=
trap '[ -z "$MOUNTED" ] || umount "$MOUNTED" 2>/dev/null || true; cleanup' EXIT

# A full disk.
small="$E2E_TMP/small"
mkdir -p "$small"
if mount -t tmpfs -o size=256k,mode=0700 tmpfs "$small" 2>"$E2E_TMP/mount.err"; then
  MOUNTED=$small
  small=$(realpath "$small")
  printf '# on a small disk\r\nUser_IdToken=tok\r\nSound_MusicVolume=50\r\n' >"$small/options"
  chmod 600 "$small/options"
  cp "$small/options" "$E2E_TMP/before"
  dd if=/dev/zero of="$small/filler" bs=4096 2>/dev/null || true
  start_game -c "$small"
  wait_window
  open_options
  music_up_and_back
  wait_title
  grep -qx "Failed to save options to $small/options: No space left on device" "$GAME_ERR" ||
    fail "no message naming the file and the reason"
  [ "$(grep -c "Failed to save options" "$GAME_ERR")" = 1 ] || fail "more than one message"
  cmp -s "$small/options" "$E2E_TMP/before" || fail "the full disk changed the file: $(od -c "$small/options" | head)"
  ! compgen -G "$small/.options.*" >/dev/null || fail "a temporary file was left behind"
  # Room again: the next Back stores the change that could not be stored, and this one.
  rm "$small/filler"
  open_options
  music_up_and_back
  wait_title
  key Escape
  wait_exit 20
  [ "$GAME_STATUS" = 0 ] || fail "exit status $GAME_STATUS"
  expected=$'# on a small disk\r\nUser_IdToken=tok\r\nSound_MusicVolume=60\r\n'
  [ "$(cat "$small/options"; echo x)" = "${expected}x" ] || fail "after freeing room: $(od -c "$small/options" | head)"
  umount "$small"
  MOUNTED=
  echo "full disk (256 KB tmpfs): old file kept byte for byte, one message, saved once there was room"
else
  echo "SKIP the full-disk case: a tmpfs cannot be mounted here ($(head -n 1 "$E2E_TMP/mount.err"))"
fi

# A read-only folder: the temporary file cannot be made there. Root writes into any folder, so
# as root the game runs as the user nobody (skipped with a message where nobody cannot run it).
chmod 755 "$E2E_TMP"
readonly_dir="$E2E_TMP/readonly"
mkdir -p "$readonly_dir"
printf '# in a read-only folder\nSound_MusicVolume=50\n' >"$readonly_dir/options"
cp "$readonly_dir/options" "$E2E_TMP/readonly-before"
run_as=()
if [ "$(id -u)" = 0 ]; then
  run_as=(setpriv --reuid=65534 --regid=65534 --clear-groups)
  chown -R 65534:65534 "$readonly_dir"
fi
chmod 500 "$readonly_dir"
if "${run_as[@]}" sh -c "test -x '$VK_BINARY' && test -r '$PWD/assets/level1.png'"; then
  "${run_as[@]}" env LD_PRELOAD="$GAME_PRELOAD" "$VK_BINARY" -c "$readonly_dir" >"$GAME_OUT" 2>"$GAME_ERR" &
  GAME_PID=$!
  wait_window
  open_options
  music_up_and_back
  wait_title
  grep -qx "Failed to save options to $readonly_dir/options: cannot create a temporary file in $readonly_dir: Permission denied" "$GAME_ERR" ||
    fail "no message naming the read-only folder and the reason"
  cmp -s "$readonly_dir/options" "$E2E_TMP/readonly-before" || fail "the read-only folder's file changed"
  key Escape
  wait_exit 20
  [ "$GAME_STATUS" = 0 ] || fail "exit status $GAME_STATUS"
  echo "read-only folder${run_as:+ (run as nobody)}: old file kept, the message names the folder and the reason"
else
  echo "SKIP the read-only folder case: user nobody cannot run $VK_BINARY or read assets/"
fi
chmod 700 "$readonly_dir"

# SIGKILL during the save of a large file: the owner's comments, the token and a volume.
big="$E2E_TMP/big"
mkdir -p "$big"
{
  echo "User_IdToken=S3CR3T"
  echo "Sound_MusicVolume=50"
  awk 'BEGIN { for (i = 0; i < 500000; i++) print "# a comment line, one of many, as a much-annotated file may have them" }'
} >"$E2E_TMP/orig"
sed 's/^Sound_MusicVolume=50$/Sound_MusicVolume=55/' "$E2E_TMP/orig" >"$E2E_TMP/new"
size=$(stat -c %s "$E2E_TMP/orig")
kills=0 during=0 old=0 new=0
for delay in 0 0 0.005 0.01 0.02 0.05 0.1 0.2; do
  cp "$E2E_TMP/orig" "$big/options"
  rm -f "$big"/.options.*
  inode=$(stat -c %i "$big/options")
  start_game -c "$big"
  wait_window
  open_options
  key Right
  sleep 0.3
  key Escape
  # Wait for the save to start (its temporary file appears) or to have ended (a new file).
  end=$((SECONDS + 20))
  while [ $SECONDS -lt $end ]; do
    compgen -G "$big/.options.*" >/dev/null && break
    [ "$(stat -c %i "$big/options")" != "$inode" ] && break
  done
  sleep "$delay"
  kill -9 "$GAME_PID"
  wait_exit 10
  kills=$((kills + 1))
  if compgen -G "$big/.options.*" >/dev/null; then
    during=$((during + 1))
    for temp in "$big"/.options.*; do
      [ "$(mode_of "$temp")" = 600 ] || fail "a temporary file of mode $(mode_of "$temp")"
    done
  fi
  if cmp -s "$big/options" "$E2E_TMP/orig"; then
    old=$((old + 1))
  elif cmp -s "$big/options" "$E2E_TMP/new"; then
    new=$((new + 1))
  else
    fail "after a kill $delay s into the save the file is neither the old nor the new one ($(stat -c %s "$big/options") bytes)"
  fi
done
[ "$during" -ge 1 ] || fail "no kill landed during a save (the saves were too quick to catch)"
# The next save removes what the killed ones left behind.
start_game -c "$big"
wait_window
open_options
music_up_and_back
wait_title
key Escape
wait_exit 20
[ "$GAME_STATUS" = 0 ] || fail "exit status $GAME_STATUS"
! compgen -G "$big/.options.*" >/dev/null || fail "the leftovers of the killed saves are still there"
echo "SIGKILL while saving a file of $size bytes: $kills kills, $during during the save (its temporary file left behind); the file was the old one $old times and the new one $new times, never anything else"
echo "ok"
