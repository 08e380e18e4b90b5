#!/usr/bin/env bash
# Soak test of the real program: under Xvfb for a bounded time (VK_SOAK_SECONDS, default 600),
# random clicks, drags, key taps and held keys, F5 reloads, returns to the title and level
# restarts, then a normal quit. Fails if the program ends early, quits with a status other
# than 0, or its resident memory grows by more than VK_SOAK_GROWTH_KB (default 8192) from the
# minute after the warm-up (VK_SOAK_WARMUP, default 180 s) to the last minute. Prints the memory
# figures and keeps every sample (one each 10 s) in build/soak-rss.csv.
#
#   scripts/soak.sh                        the normal build (build-play/ built when there is
#                                          no build/vaultkeep), 10 minutes
#   VK_SOAK_SECONDS=120 scripts/soak.sh    a shorter run
#   VK_BINARY=build-asan/vaultkeep ...     another build (memory figures then include the
#                                          sanitizer's quarantine and are not flat)
# Not part of scripts/test.sh: it takes ten minutes and a display of its own.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
if [ -z "${DISPLAY:-}" ]; then
  exec "$root/scripts/with-display.sh" "$0" "$@"
fi
cd "$root"
export VK_BINARY=${VK_BINARY:-$root/build/vaultkeep}
if [ ! -x "$VK_BINARY" ]; then
  # The game alone, as play.sh builds it: build/ keeps the whole suite's configuration.
  "$root/scripts/build.sh" build-play -DVK_TESTS=OFF -DVK_BENCH=OFF -DVK_TOOLS=OFF
  VK_BINARY=$root/build-play/vaultkeep
fi
seconds=${VK_SOAK_SECONDS:-600}
growth_limit=${VK_SOAK_GROWTH_KB:-8192}
warmup=${VK_SOAK_WARMUP:-180}
csv=${VK_SOAK_CSV:-$root/build/soak-rss.csv}
# The same random actions on every run (timing still varies).
RANDOM=${VK_SOAK_SEED:-1218}
source "$root/tests/e2e/lib.sh"

rss_kb() { awk '/^VmRSS:/ {print $2}' "/proc/$GAME_PID/status"; }
alive() { kill -0 "$GAME_PID" 2>/dev/null; }
shot="$E2E_TMP/shot.png"
# The title screen is black in its top-left corner; a level draws its background there.
on_title() {
  screenshot "$shot"
  [ "$(convert "$shot" -crop 16x16+0+0 -format '%[fx:maxima]' info:)" = 0 ]
}
# Every xdotool command goes to the window; a failure means the window is gone.
x() { xdotool "$@" || { alive || fail "the program ended during the soak"; }; }
rand() { echo $((RANDOM % $1)); }
pause() { sleep "0.$(printf '%02d' $((5 + RANDOM % 30)))"; }

keys=(Left Right Up Down w a s d shift space Return x 1 Tab BackSpace)
start_game
wait_window
sleep 2
echo "seconds,rss_kb" >"$csv"
started=$(date +%s)
next_sample=$started
clicks=0 drags=0 taps=0 holds=0 reloads=0 titles=0 restarts=0
while :; do
  now=$(date +%s)
  elapsed=$((now - started))
  [ "$elapsed" -lt "$seconds" ] || break
  alive || fail "the program ended after $elapsed s of the soak"
  if [ "$now" -ge "$next_sample" ]; then
    echo "$elapsed,$(rss_kb)" >>"$csv"
    next_sample=$((next_sample + 10))
  fi
  roll=$(rand 100)
  if [ "$roll" -lt 40 ]; then
    x mousemove --window "$GAME_WINDOW" "$(rand 1280)" "$(rand 768)" click 1
    clicks=$((clicks + 1))
  elif [ "$roll" -lt 55 ]; then
    x mousemove --window "$GAME_WINDOW" "$(rand 1280)" "$(rand 768)" mousedown 1
    for _ in 1 2 3; do
      pause
      x mousemove --window "$GAME_WINDOW" "$(rand 1280)" "$(rand 768)"
    done
    x mouseup 1
    drags=$((drags + 1))
  elif [ "$roll" -lt 75 ]; then
    x key --window "$GAME_WINDOW" "${keys[$(rand ${#keys[@]})]}"
    taps=$((taps + 1))
  elif [ "$roll" -lt 85 ]; then
    k=${keys[$(rand 8)]}
    x keydown --window "$GAME_WINDOW" "$k"
    sleep "0.$(rand 9)"
    x keyup --window "$GAME_WINDOW" "$k"
    holds=$((holds + 1))
  elif [ "$roll" -lt 87 ]; then
    x key --window "$GAME_WINDOW" F5
    reloads=$((reloads + 1))
  elif [ "$roll" -lt 92 ]; then
    # Back to the title from a level (Escape there would quit), then start again: the level
    # is loaded afresh from its file.
    if ! on_title; then
      x key --window "$GAME_WINDOW" Escape
      titles=$((titles + 1))
      sleep 0.5
    fi
    x key --window "$GAME_WINDOW" Return
    restarts=$((restarts + 1))
  else
    x mousemove --window "$GAME_WINDOW" "$(rand 1280)" "$(rand 768)"
  fi
  pause
done
echo "$seconds,$(rss_kb)" >>"$csv"

# A normal quit: to the title if in a level, then Escape there.
on_title || { x key --window "$GAME_WINDOW" Escape; sleep 0.5; }
on_title || fail "the title screen did not come back at the end"
x key --window "$GAME_WINDOW" Escape
wait_exit 30
[ "$GAME_STATUS" = 0 ] || fail "exit status $GAME_STATUS after the soak"
# Each level load prints the level's picture: a top row of walls, then rows that start with
# the border wall and hold other tiles.
loads=$(awk 'prev ~ /^#+$/ && /^#/ && !/^#+$/ {n++} {prev = $0} END {print n + 0}' "$GAME_OUT")

# Memory is compared after the warm-up (the GL driver compiles code for each new kind of draw
# during the first minutes): the minute after it against the last minute.
read -r start settled last peak samples warmup < <(awk -F, -v warm="$warmup" 'NR > 1 {
    t[NR] = $1; r[NR] = $2; n = NR }
  END {
    if (t[n] < warm + 120) warm = 0 # a short run has no warm-up to leave out
    for (i = 2; i <= n; i++) {
      if (t[i] >= warm && t[i] <= warm + 60) { a += r[i]; na++ }
      if (t[i] >= t[n] - 60) { b += r[i]; nb++ }
      if (r[i] > p) p = r[i]
    }
    printf "%d %d %d %d %d %d\n", r[2], a / na, b / nb, p, n - 1, warm
  }' "$csv")
echo "soak: $seconds s, $clicks clicks, $drags drags, $taps key taps, $holds held keys," \
  "$reloads reloads, $titles returns to the title, $restarts starts from the title"
echo "soak: $loads level loads (starts, replays after a loss, next levels)"
echo "soak: resident memory at the start $start kB; after the warm-up ($warmup s) $settled kB;" \
  "in the last minute $last kB; peak $peak kB ($samples samples in $csv)"
[ $((last - settled)) -le "$growth_limit" ] ||
  fail "resident memory grew by $((last - settled)) kB after the warm-up (limit $growth_limit kB)"
echo "soak: ok"
