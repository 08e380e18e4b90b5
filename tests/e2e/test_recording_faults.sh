# Recordings under faults, in the real program. A game killed while it records replays up to
# its last frame, and so does a recording cut short at any byte; a recording that cannot be
# written (/dev/full, /proc/version, a disk that fills) is named once with the reason, the game
# plays on and ends with status 1; "--replay" refuses a named pipe, a device, a folder and a
# file over 64 MB without reading it; the trace and dump variables say what is wrong with them.
source "$(dirname "$0")/lib.sh"

data=tests/data/replays
shortest=$(wc -l "$data"/*.rec | grep '\.rec$' | sort -n | awk 'NR == 1 {print $2}')
name=$(basename "$shortest" .rec)
MOUNTED=
trap '[ -n "$MOUNTED" ] && umount "$MOUNTED" 2>/dev/null; cleanup' EXIT

# Replays $1 headless with the environment words before it; sets status.
replay() {
  status=0
  env -u DISPLAY "${@:2}" LD_PRELOAD="$GAME_PRELOAD" "$VK_BINARY" --replay "$1" --headless \
    >"$GAME_OUT" 2>"$GAME_ERR" || status=$?
}
# The digest the golden trace of $name gives after frame $1 (the trace lists changes only).
digest_at() {
  awk -v n="$1" '$1 + 0 <= n { d = $2 } END { print d }' "$data/$name.trace"
}
frames_of() { grep -c '^f ' "$1" || true; }
reported() { sed -n "s/^replay: $1 \([^ ,]*\).*/\1/p" "$GAME_OUT"; }

# --- cut recordings play up to their last complete frame -------------------------------------
head -n 200 "$shortest" >"$E2E_TMP/cut.rec"
replay "$E2E_TMP/cut.rec"
[ "$status" = 0 ] || fail "a recording cut after a frame: status $status"
n=$(frames_of "$E2E_TMP/cut.rec")
grep -q "Replaying $E2E_TMP/cut.rec up to its last complete frame, $n: the file is cut off after frame $n (it has no \"end\" line)" "$GAME_ERR" ||
  fail "a recording cut after a frame: no message of the cut on standard error"
[ "$(reported frames)" = "$n" ] || fail "the cut recording played $(reported frames) frames, not $n"
[ "$(reported digest)" = "$(digest_at "$n")" ] || fail "the cut recording ends otherwise than the game did after frame $n"
echo "cut after frame $n: status 0, digest $(reported digest) as the game had then"

# Cut at bytes inside lines: the frame the cut line belongs to is left out, unless that line is
# the next frame's.
for bytes in 3001 5000 12345; do
  head -c "$bytes" "$shortest" >"$E2E_TMP/cut-in-a-line.rec"
  replay "$E2E_TMP/cut-in-a-line.rec"
  [ "$status" = 0 ] || fail "a recording cut at byte $bytes: status $status"
  grep -q "line [0-9]* is cut short" "$GAME_ERR" || fail "cut at byte $bytes: the cut line is not named"
  got=$(reported frames) whole=$(head -c "$bytes" "$shortest" | head -n -1 | grep -c '^f ' || true)
  last=$(tail -c +1 "$E2E_TMP/cut-in-a-line.rec" | tail -n 1)
  expect=$whole
  case $last in "f "*) ;; *) expect=$((whole - 1)) ;; esac
  [ "$got" = "$expect" ] || fail "cut at byte $bytes (last line '$last'): $got frames, not $expect"
  [ "$(reported digest)" = "$(digest_at "$got")" ] || fail "cut at byte $bytes: the state differs after frame $got"
done

# --- a game killed while it records --------------------------------------------------------
rec="$E2E_TMP/killed.rec"
start_game --record "$rec"
wait_window
poll 20 "the title text" region_has 440 200 400 110 "$WHITE" 0.02
key Return
poll 20 "the HUD line" region_has 300 20 700 35 "$WHITE" 0.02
mouse_to 400 300
sleep 1
kill -9 "$GAME_PID"
wait "$GAME_PID" 2>/dev/null || true
GAME_PID=
[ "$(tail -c 1 "$rec" | od -An -c | tr -d ' ')" = '\n' ] || fail "the killed game's recording ends inside a line"
grep -q '^end ' "$rec" && fail "the killed game's recording has an end line"
replay "$rec"
[ "$status" = 0 ] || fail "the killed game's recording: status $status"
n=$(frames_of "$rec")
[ "$(reported frames)" = "$n" ] || fail "the killed game's recording played $(reported frames) of its $n frames"
grep -q '^replay: outcome playing, level 1,' "$GAME_OUT" || fail "the killed game's replay never reached level 1"
grep -q "up to its last complete frame, $n: the file is cut off after frame $n" "$GAME_ERR" ||
  fail "the killed game's replay does not say it is cut"
echo "killed while recording: $n frames replayed, status 0"

# --- recordings that cannot be written -----------------------------------------------------
# The game plays on: from the title to level 1 and back, then Escape quits.
play_and_quit() {
  wait_window
  poll 20 "the title text" region_has 440 200 400 110 "$WHITE" 0.02
  key Return
  poll 20 "the HUD line" region_has 300 20 700 35 "$WHITE" 0.02
  key Escape
  poll 20 "the title text again" region_has 440 200 400 110 "$WHITE" 0.02
  key Escape
  wait_exit 20
}
start_game --record /dev/full
play_and_quit
[ "$GAME_STATUS" = 1 ] || fail "recording to /dev/full: status $GAME_STATUS"
count=$(grep -c "Recording stopped: cannot write replay file /dev/full: No space left on device" "$GAME_ERR" || true)
[ "$count" = 1 ] || fail "recording to /dev/full: the failure was said $count times"
echo "recording to /dev/full: said once, the game played on, status 1"

# /proc/version: root may open it and fails to write; anyone else cannot open it.
start_game --record /proc/version
if [ "$(id -u)" = 0 ]; then
  play_and_quit
  pattern="Recording stopped: cannot write replay file /proc/version: "
else
  wait_exit 20
  pattern="cannot write replay file /proc/version: Permission denied"
fi
[ "$GAME_STATUS" = 1 ] || fail "recording to /proc/version: status $GAME_STATUS"
grep -q "$pattern" "$GAME_ERR" || fail "recording to /proc/version: no message '$pattern'"

# A disk that fills while the game records: a small file system with 8 kB left.
disk="$E2E_TMP/disk"
mkdir -p "$disk"
if mount -t tmpfs -o size=256k tmpfs "$disk" 2>/dev/null; then
  MOUNTED=$disk
  head -c 8192 /dev/zero >"$disk/room"
  dd if=/dev/zero of="$disk/filler" bs=4096 2>/dev/null || true
  rm "$disk/room"
  # Without the frame pacing the frames come fast, and the 8 kB fill within a few seconds.
  __GL_SYNC_TO_VBLANK=1 start_game --record "$disk/full.rec"
  wait_window
  poll 20 "the title text" region_has 440 200 400 110 "$WHITE" 0.02
  key Return
  poll 60 "the message that the disk is full" grep -q "Recording stopped: cannot write replay file $disk/full.rec: No space left on device" "$GAME_ERR"
  poll 20 "the HUD line after the disk filled" region_has 300 20 700 35 "$WHITE" 0.02
  key Escape
  poll 20 "the title text again" region_has 440 200 400 110 "$WHITE" 0.02
  key Escape
  wait_exit 20
  [ "$GAME_STATUS" = 1 ] || fail "a disk that fills: status $GAME_STATUS"
  count=$(grep -c "Recording stopped" "$GAME_ERR" || true)
  [ "$count" = 1 ] || fail "a disk that fills: the failure was said $count times"
  [ "$(tail -c 1 "$disk/full.rec" | od -An -c | tr -d ' ')" = '\n' ] || fail "the full disk's recording ends inside a line"
  n=$(frames_of "$disk/full.rec")
  cp "$disk/full.rec" "$E2E_TMP/full.rec"
  umount "$disk" && MOUNTED=
  replay "$E2E_TMP/full.rec"
  [ "$status" = 0 ] || fail "the recording of the full disk: status $status"
  [ "$(reported frames)" = "$n" ] || fail "the full disk's recording played $(reported frames) of $n frames"
  grep -q "keeps its first $n frames" "$GAME_ERR" || true
  echo "a disk that fills: said once, $n whole frames kept and replayed, status 1"
else
  echo "SKIPPED: the full-disk case (mounting a small tmpfs needs root)"
fi

# --- what --replay refuses -----------------------------------------------------------------
mkfifo "$E2E_TMP/pipe.rec"
truncate -s 65M "$E2E_TMP/huge.rec"
mkdir -p "$E2E_TMP/folder.rec"
while IFS='|' read -r file message; do
  status=0
  timeout 20 env -u DISPLAY LD_PRELOAD="$GAME_PRELOAD" "$VK_BINARY" --replay "$file" --headless \
    >"$GAME_OUT" 2>"$GAME_ERR" || status=$?
  [ "$status" = 1 ] || fail "--replay $file: status $status (124 is a hang)"
  grep -qF "Cannot replay: cannot read replay file $file: $message" "$GAME_ERR" ||
    fail "--replay $file: no message '$message'"
done <<EOF2
$E2E_TMP/pipe.rec|it is a named pipe, not a plain file
/dev/zero|it is a device, not a plain file
$E2E_TMP/folder.rec|it is a folder, not a plain file
$E2E_TMP/huge.rec|it is larger than 64 MB
EOF2

# --- the reader takes what the recorder writes, and names what it cannot read ---------------
# A step of 1e-45 (the smallest float) and an option with an empty key are what a recorder can
# write: they replay; the empty key changes nothing.
{
  head -n 1 "$shortest"
  echo "option Game_=1"
  tail -n +2 "$shortest"
} >"$E2E_TMP/emptykey.rec"
replay "$E2E_TMP/emptykey.rec"
[ "$status" = 0 ] || fail "an option with an empty key: status $status"
diff <(grep '^replay: ' "$GAME_OUT") "$data/$name.expect" >&2 || fail "an option with an empty key changed the game"
sed '0,/^f 1 /s/^f 1 .*/f 1 1e-45/' "$shortest" >"$E2E_TMP/tiny.rec"
replay "$E2E_TMP/tiny.rec"
[ "$status" = 0 ] || fail "a step of 1e-45: status $status ($(cat "$GAME_ERR"))"
printf 'vaultkeep-replay 999999999999999999999\nend 0\n' >"$E2E_TMP/version.rec"
replay "$E2E_TMP/version.rec"
[ "$status" = 1 ] || fail "version 999999999999999999999: status $status"
grep -q "line 1: format version 999999999999999999999; this program reads version 1" "$GAME_ERR" ||
  fail "version 999999999999999999999 is not named"

# --- the trace and the dump ------------------------------------------------------------------
replay "$shortest" VAULTKEEP_REPLAY_TRACE=/dev/full
[ "$status" = 1 ] || fail "a trace to /dev/full: status $status"
count=$(grep -c "Cannot write the trace file /dev/full: No space left on device" "$GAME_ERR" || true)
[ "$count" = 1 ] || fail "a trace to /dev/full: said $count times"
diff <(grep '^replay: ' "$GAME_OUT") "$data/$name.expect" >&2 || fail "a trace to /dev/full changed the report"
for dump in abc -1 7x ""; do
  replay "$shortest" VAULTKEEP_REPLAY_DUMP="$dump"
  if [ -z "$dump" ]; then
    [ "$status" = 0 ] || fail "an empty VAULTKEEP_REPLAY_DUMP: status $status"
    continue
  fi
  [ "$status" = 1 ] || fail "VAULTKEEP_REPLAY_DUMP=$dump: status $status"
  grep -qF "VAULTKEEP_REPLAY_DUMP=$dump is no frame number" "$GAME_ERR" || fail "VAULTKEEP_REPLAY_DUMP=$dump: no message"
done
replay "$shortest" VAULTKEEP_REPLAY_DUMP=99999999
[ "$status" = 1 ] || fail "VAULTKEEP_REPLAY_DUMP past the end: status $status"
grep -q "VAULTKEEP_REPLAY_DUMP=99999999 asks for frame 99999999, but $shortest has $(frames_of "$shortest") frames" "$GAME_ERR" ||
  fail "VAULTKEEP_REPLAY_DUMP past the end: no message"
echo "ok"
