#!/usr/bin/env bash
# Records the golden replays of tests/data/replays/ from real play of the real program under
# Xvfb, driven by xdotool, and stores with each recording what its replay must give: the
# report of the recorded run itself (NAME.expect: frames, outcome, digest) and the digest
# after every frame of a headless replay (NAME.trace).
#
#   scripts/record-replays.sh [BUILD] [NAME...]
#
# BUILD is the build folder (default build/); NAME is lost1, won1, lost2 or won2 (default: all
# four, side by side, each in its own Xvfb). A won level 1 takes about four minutes of wall
# time, a level 2 game about eight (it wins level 1 first).
#
# Re-run it whenever a change of the level data or of the game's rules is meant to change the
# games; the replay test (tests/e2e/test_replays.sh) names the replay and the first frame that
# differs. Each game starts on the title screen with Return. "lost" games leave the squad idle
# until the level is lost (lost2 wins level 1 first). Levels to be won are defended by
# tests/tools/record-player.py, which pauses the level every half second of play, reads the
# screen and gives the squad its orders with the mouse (see there); a level it loses ends the
# try. A recording is checked before it is kept: its outcome must be the one asked for and a
# headless replay of it must end with the recorded digest. A game that fails that is played
# again, in up to VK_RECORD_TRIES (default 3) rounds of VK_RECORD_PARALLEL (default 1) tries
# side by side; the script fails if no try gives it.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
export SDL_AUDIODRIVER=dummy

# --- inside one Xvfb: play one game (internal: --play NAME BINARY FILE) --------------------
if [ "${1:-}" = --play ]; then
  name=$2 binary=$3 file=$4
  home=$(mktemp -d)
  trap 'rm -rf "$home"' EXIT
  export HOME=$home
  cd "$root"
  "$binary" --record "$file" >"$file.out" 2>"$file.err" &
  pid=$!
  window=
  for _ in $(seq 1 300); do
    for id in $(xdotool search --name '^Vaultkeep$' 2>/dev/null || true); do
      [ "$(xdotool getwindowgeometry "$id" | awk '/Geometry/ {print $2}')" = 1280x768 ] && window=$id
    done
    [ -n "$window" ] && break
    sleep 0.1
  done
  [ -n "$window" ] || { echo "$name: no window" >&2; kill "$pid"; exit 1; }
  sleep 1
  key() { xdotool key --window "$window" "$@" 2>/dev/null; }
  # Escape leaves the level for the title, a second Escape leaves the game.
  quit() { sleep 1; key Escape; sleep 1; key Escape; }
  # Defends the given number of levels from the title screen on; fails unless the last one
  # played was won (a lost level is not played again).
  defend() { "$root/tests/tools/record-player.py" --window "$window" --levels "$1" \
    --log "$file.log" --recording "$file" --binary "$binary"; }
  case "$name" in
  lost1)
    key Return
    sleep 110
    ;;
  won1) defend 1 || true ;;
  won2) defend 2 || true ;;
  lost2)
    # Level 2 is reached by winning level 1; a level 1 lost ends the try.
    if defend 1; then
      # The click on the end message loads level 2, where the squad stands idle.
      xdotool mousemove --window "$window" 640 700 click 1 2>/dev/null
      sleep 110
    fi
    ;;
  esac
  quit
  for _ in $(seq 1 100); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
  wait "$pid"
  exit 0
fi

# --- the recordings ----------------------------------------------------------------------
build=${1:-build}
shift || true
case "$build" in /*) ;; *) build="$root/$build" ;; esac
binary="$build/vaultkeep"
[ -x "$binary" ] || { echo "no program at $binary (build it first)" >&2; exit 1; }
names=("$@")
[ ${#names[@]} -gt 0 ] || names=(lost1 won1 lost2 won2)
out="$root/tests/data/replays"
tries=${VK_RECORD_TRIES:-3}
parallel=${VK_RECORD_PARALLEL:-1}
mkdir -p "$out"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Checks one try's recording ($2) of game $1: the outcome asked for, and a headless replay that
# ends with the recorded digest; keeps it in the replay folder when it passes.
check() {
  local name=$1 file=$2 want level=${1: -1}
  case "$name" in lost*) want=lost ;; *) want=won ;; esac
  local try=${file%.rec}
  try=${try##*.}
  [ -f "$file.done" ] || { echo "$name: try $try: the game did not run to its end" >&2; return 1; }
  grep '^replay: ' "$file.out" >"$file.expect" || true
  if ! grep -q "^replay: outcome $want, level $level," "$file.expect"; then
    echo "$name: try $try gave: $(grep outcome "$file.expect" || echo nothing)" >&2
    return 1
  fi
  (cd "$root" && env -u DISPLAY HOME="$work" VAULTKEEP_REPLAY_TRACE="$file.trace" \
    "$binary" --replay "$file" --headless >"$file.replayed" 2>/dev/null) ||
    { echo "$name: try $try: the headless replay failed" >&2; return 1; }
  if ! diff <(grep '^replay: ' "$file.replayed") "$file.expect" >/dev/null; then
    echo "$name: try $try: the headless replay ended otherwise than the recorded game" >&2
    return 1
  fi
  cp "$file" "$out/$name.rec"
  cp "$file.expect" "$out/$name.expect"
  cp "$file.trace" "$out/$name.trace"
  echo "$name: $(tr '\n' ' ' <"$file.expect")"
}

# Plays game $1 until a try passes: rounds of VK_RECORD_PARALLEL tries side by side.
record() {
  local name=$1 round try file
  case "$name" in lost1 | won1 | lost2 | won2) ;; *) echo "unknown game $name" >&2; return 1 ;; esac
  for round in $(seq 1 "$tries"); do
    local files=()
    for try in $(seq $(((round - 1) * parallel + 1)) $((round * parallel))); do
      file="$work/$name.$try.rec"
      files+=("$file")
      ("$root/scripts/with-display.sh" bash "$root/scripts/record-replays.sh" --play "$name" \
        "$binary" "$file" && touch "$file.done") &
    done
    wait
    for file in "${files[@]}"; do
      check "$name" "$file" && return 0
    done
  done
  echo "$name: no try gave the game asked for" >&2
  return 1
}

pids=()
for name in "${names[@]}"; do
  record "$name" &
  pids+=($!)
done
status=0
for pid in "${pids[@]}"; do wait "$pid" || status=1; done
exit $status
