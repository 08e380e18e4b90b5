# The golden replays of tests/data/replays/ (recorded from real play by
# scripts/record-replays.sh): each replayed headless, without a display, ends as the recorded
# game did, frame count, outcome and digest alike; when it does not, the digest trace names the
# first frame whose state differs. The shortest one replayed in a window ends the same way.
# Recordings that cannot be played (made for another level file, garbage) are refused with a
# message and status 1.
source "$(dirname "$0")/lib.sh"

data=tests/data/replays
shopt -s nullglob
# A won and a lost game of each shipped level.
for name in lost1 won1 lost2 won2; do
  for part in rec expect trace; do
    [ -f "$data/$name.$part" ] || fail "the golden replay $data/$name.$part is missing"
  done
  grep -q "^replay: outcome ${name%?}, level ${name: -1}," "$data/$name.expect" ||
    fail "$name.expect tells of another game: $(grep outcome "$data/$name.expect")"
done
replays=("$data"/*.rec)

# Replays $1 headless; its report goes to $E2E_TMP/report, its digest trace to $E2E_TMP/trace.
replay_headless() {
  status=0
  env -u DISPLAY VAULTKEEP_REPLAY_TRACE="$E2E_TMP/trace" LD_PRELOAD="$GAME_PRELOAD" \
    "$VK_BINARY" --replay "$1" --headless >"$GAME_OUT" 2>"$GAME_ERR" || status=$?
  grep '^replay: ' "$GAME_OUT" >"$E2E_TMP/report" || true
}

# The first frame at which two traces (lines "frame digest" for each frame whose digest
# changed) tell of different states: on the first line where they differ, the earlier frame.
first_difference() {
  # (awk reads to the end: an early exit would leave paste writing into a closed pipe.)
  paste -d ' ' "$1" "$2" | awk '!found && (NF != 4 || $1 != $3 || $2 != $4) { found = 1
      if (NF == 2) print $1; else if ($1 + 0 < $3 + 0) print $1; else print $3 }'
}

for rec in "${replays[@]}"; do
  name=$(basename "$rec" .rec)
  replay_headless "$rec"
  [ "$status" = 0 ] || fail "$name: the headless replay ended with status $status"
  first=$(first_difference "$data/$name.trace" "$E2E_TMP/trace")
  if ! diff -q "$E2E_TMP/report" "$data/$name.expect" >/dev/null || [ -n "$first" ]; then
    echo "--- expected"; cat "$data/$name.expect"; echo "--- replayed"; cat "$E2E_TMP/report"
    fail "$name: the replay differs from the recorded game from frame ${first:-?} on" \
      "(VAULTKEEP_REPLAY_DUMP=${first:-N} prints the state then); if the change is meant," \
      "record the replays again with scripts/record-replays.sh"
  fi
  echo "$name: $(tr '\n' ' ' <"$E2E_TMP/report")"
done

# The shortest one in a window, without the frame pacing, gives the same report.
shortest=$(wc -l "${replays[@]}" | sort -n | awk 'NR == 1 {print $2}')
status=0
__GL_SYNC_TO_VBLANK=1 LD_PRELOAD="$GAME_PRELOAD" "$VK_BINARY" --replay "$shortest" \
  >"$GAME_OUT" 2>"$GAME_ERR" || status=$?
[ "$status" = 0 ] || fail "windowed replay of $shortest: status $status"
diff <(grep '^replay: ' "$GAME_OUT") "$data/$(basename "$shortest" .rec).expect" >&2 ||
  fail "the windowed replay of $shortest ends otherwise than the headless one"

# Bad recordings: status 1, a message that says what is wrong, never a crash.
refused() {
  local what=$1 pattern=$2
  shift 2
  status=0
  local unset_display=(-u DISPLAY)
  [ "${KEEP_DISPLAY:-0}" = 1 ] && unset_display=()
  env "${unset_display[@]}" LD_PRELOAD="$GAME_PRELOAD" "$VK_BINARY" "$@" >"$GAME_OUT" 2>"$GAME_ERR" || status=$?
  [ "$status" = 1 ] || fail "$what: status $status"
  grep -q -- "$pattern" "$GAME_ERR" || fail "$what: no message matching '$pattern'"
}
# (Cut recordings replay up to their last complete frame: test_recording_faults.sh.)
head -c 3000 /dev/urandom | tr -d '\0' >"$E2E_TMP/garbage.rec"
refused "garbage" "is broken: line 1: this is no recording" --replay "$E2E_TMP/garbage.rec" --headless
printf 'vaultkeep-replay 1\nf 1 0.016\n\0\0\0\nend 1\n' >"$E2E_TMP/zeros.rec"
refused "zero bytes" "is broken: line 3: the file holds a zero byte" --replay "$E2E_TMP/zeros.rec" --headless
refused "a missing file" "cannot read replay file $E2E_TMP/none.rec" --replay "$E2E_TMP/none.rec" --headless
# Another level 1 in the per-user folder: the recording was made for the shipped one.
mkdir -p "$E2E_TMP/mod"
convert assets/level1.png -fill white -draw 'point 1 1' "PNG32:$E2E_TMP/mod/level1.png"
refused "other level files" "Cannot replay $shortest: the recording was made with another level1.png" \
  -c "$E2E_TMP/mod" --replay "$shortest" --headless
# (A recording opens its file once the game is up, after SDL has found the display.)
KEEP_DISPLAY=1 refused "an unwritable recording" "cannot write replay file" --record "$E2E_TMP/no/such/folder/x.rec"
echo "ok"
