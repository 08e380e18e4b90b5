#!/usr/bin/env bash
# The game against the SFML reference renderer, run by scripts/bench.sh --reference under an X
# display: bench-reference.sh <vk_bench> <vk_sfml_reference> <rounds>.
# Both draw the same scenes, dumped once from the game (vk_bench --vk_dump_scene): the busy
# level at 10, 100 and 200 units, and the title screen. The reference runs in two forms: the
# naive one (one draw per shape, everything redrawn every frame) and the strong one (--strong:
# the bottom layers kept and copied with one blit, the rest merged into a few vertex arrays).
# Each round runs the game's benchmark and then both references, so that the machine's load
# falls on all alike; each line gives one round's figures and both ratios, and the last line of
# each block the median ratios. The start-up block sets the game's time from launch to the first
# drawn frame against the least SFML program that opens a window and shows the game's font page
# (vk_sfml_startup, timed by the same probe through vk_bench).
# VK_BENCH_DUMPER=<vk_bench> dumps the scenes with another build's benchmark program (to measure
# a build that cannot dump, such as an older one, against the same scenes).
# VK_BENCH_FIRST_CORE=K (default 0) pins to processors K and K+1 instead of 0 and 1;
# VK_BENCH_SETS="2" (default "2 all") leaves out the unpinned block.
set -euo pipefail
bench=$1 reference=$2 rounds=$3
scenes=$(mktemp -d)
trap 'rm -rf "$scenes"' EXIT
for what in 10 100 200 title level1; do
  "${VK_BENCH_DUMPER:-$bench}" "--vk_dump_scene=$what,$scenes/$what.txt" 2>/dev/null
done

# g / r to two decimals.
ratio() { awk -v g="$1" -v r="$2" 'BEGIN { printf "%.2f", g / r }'; }

median() { sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

# One figure of the first run of a benchmark, from Google Benchmark's JSON: "real_time" (in the
# benchmark's unit, ms here) or a counter's name.
game_figure() {
  local filter=$1 field=$2
  "${pin[@]}" "$bench" "--benchmark_filter=$filter" --benchmark_min_time=0.5 --benchmark_format=json 2>/dev/null |
    awk -v f="\"$field\":" '$1 == f { v = $2; sub(",", "", v); print v; exit }'
}

first=${VK_BENCH_FIRST_CORE:-0}
for cores in ${VK_BENCH_SETS:-2 all}; do
  if [ "$cores" = all ]; then
    pin=()
    unset LP_NUM_THREADS
  else
    pin=(taskset -c "$first-$((first + cores - 1))")
    export LP_NUM_THREADS=$cores
  fi
  echo "== ${cores} processor(s) of $(nproc)"
  for units in 10 100 200; do
    ratios=() strongRatios=()
    for round in $(seq 1 "$rounds"); do
      game=$(game_figure "^BM_Frame/$units/" real_time)
      ref=$("${pin[@]}" "$reference" --frames 200 "$scenes/$units.txt" | awk '{ print $4 }')
      strong=$("${pin[@]}" "$reference" --strong --frames 200 "$scenes/$units.txt" | awk '{ print $4 }')
      ratio=$(ratio "$game" "$ref")
      strongRatio=$(ratio "$game" "$strong")
      ratios+=("$ratio")
      strongRatios+=("$strongRatio")
      printf "busy frame, %3d units, round %d: game %6.2f ms, naive %6.2f ms, strong %6.2f ms, game/naive %s, game/strong %s\n" \
        "$units" "$round" "$game" "$ref" "$strong" "$ratio" "$strongRatio"
    done
    printf "busy frame, %3d units: median game/naive %s, game/strong %s\n" "$units" \
      "$(printf '%s\n' "${ratios[@]}" | median)" "$(printf '%s\n' "${strongRatios[@]}" | median)"
  done
  ratios=()
  for round in $(seq 1 "$rounds"); do
    game=$(game_figure "^BM_IdleCpu/title/" cpu_ms_per_s)
    ref=$("${pin[@]}" "$reference" --idle 5 "$scenes/title.txt" | awk '{ print $4 }')
    ratio=$(ratio "$game" "$ref")
    ratios+=("$ratio")
    printf "title, limited, round %d: game %6.1f, reference %6.1f ms of processor time per second, game/reference %s\n" \
      "$round" "$game" "$ref" "$ratio"
  done
  printf "title, limited: median game/reference %s\n" "$(printf '%s\n' "${ratios[@]}" | median)"
  ratios=() strongRatios=()
  for round in $(seq 1 "$rounds"); do
    game=$(game_figure "^BM_IdleCpu/playing/" cpu_ms_per_s)
    ref=$("${pin[@]}" "$reference" --idle 5 "$scenes/level1.txt" | awk '{ print $4 }')
    strong=$("${pin[@]}" "$reference" --strong --idle 5 "$scenes/level1.txt" | awk '{ print $4 }')
    ratio=$(ratio "$game" "$ref")
    strongRatio=$(ratio "$game" "$strong")
    ratios+=("$ratio")
    strongRatios+=("$strongRatio")
    printf "level 1 playing, limited, round %d: game %6.1f, naive %6.1f, strong %6.1f ms of processor time per second, game/naive %s, game/strong %s\n" \
      "$round" "$game" "$ref" "$strong" "$ratio" "$strongRatio"
  done
  printf "level 1 playing, limited: median game/naive %s, game/strong %s\n" \
    "$(printf '%s\n' "${ratios[@]}" | median)" "$(printf '%s\n' "${strongRatios[@]}" | median)"
  ratios=()
  for round in $(seq 1 "$rounds"); do
    game=$(game_figure "^BM_StartupToFirstFrame/" real_time)
    ref=$(game_figure "^BM_SfmlStartupToFirstFrame/" real_time || true)
    [ -n "$ref" ] || { echo "start-up: vk_bench was built without vk_sfml_startup" >&2; break; }
    ratio=$(ratio "$game" "$ref")
    ratios+=("$ratio")
    printf "start-up to the first frame, round %d: game %6.1f ms, minimal SFML %6.1f ms, game/SFML %s\n" \
      "$round" "$game" "$ref" "$ratio"
  done
  [ ${#ratios[@]} -eq 0 ] ||
    printf "start-up to the first frame: median game/SFML %s\n" "$(printf '%s\n' "${ratios[@]}" | median)"
done
