#!/usr/bin/env bash
# Builds the normal tree and runs the benchmarks under an X display with Mesa's software GL:
#   scripts/bench.sh [benchmark options]   e.g. --benchmark_filter=BM_Update
#   scripts/bench.sh --callgrind [names]   instruction counts per operation under callgrind,
#                                          for every counting workload or the names given
#   scripts/bench.sh --reference [rounds]  the game against the SFML reference renderer on the
#                                          same scenes, interleaved, on two processors and on
#                                          all; prints the game/reference ratios against its naive
#                                          and its strong form, and the start-up against a minimal
#                                          SFML program (3 rounds)
# VK_BENCH_CORES=N (default 2) models a modest machine: the benchmarks, the program they start
# and the software rasteriser's threads all run on the first N processors; "all" uses them all.
# Wall times on a shared machine are noisy; the instruction counts are not.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${VK_BENCH_BUILD:-build}
"$root/scripts/build.sh" "$build" -DVK_BENCH=ON >/dev/null
bench="$root/$build/vk_bench"
cd "$root" # the program finds its data under assets/
export SDL_AUDIODRIVER=${SDL_AUDIODRIVER:-dummy}

cores=${VK_BENCH_CORES:-2}
pin=()
if [ "$cores" != all ]; then
  pin=(taskset -c "0-$((cores - 1))")
  export LP_NUM_THREADS=$cores
fi

if [ "${1:-}" = "--reference" ]; then
  reference="$root/$build/vk_sfml_reference"
  [ -x "$reference" ] || { echo "vk_sfml_reference is not built: install libsfml-dev (scripts/setup.sh)" >&2; exit 1; }
  exec "$root/scripts/with-display.sh" bash "$root/scripts/bench-reference.sh" "$bench" "$reference" "${2:-3}"
fi

if [ "${1:-}" != "--callgrind" ]; then
  echo "vk_bench on ${cores} processor(s) of $(nproc)" >&2
  exec "$root/scripts/with-display.sh" "${pin[@]}" "$bench" "$@"
fi

shift
command -v valgrind >/dev/null || { echo "valgrind is not installed (scripts/setup.sh)" >&2; exit 1; }
names=("$@")
if [ ${#names[@]} -eq 0 ]; then
  mapfile -t names < <("$bench" --vk_list_counts)
fi
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
count_one() {
  local name=$1 file="$out/callgrind.out" log="$out/stderr"
  rm -f "$file"
  valgrind --tool=callgrind --instr-atstart=no --collect-atstart=no --callgrind-out-file="$file" \
    "$bench" "--vk_count=$name" 2>"$log" || { cat "$log" >&2; return 1; }
  local ops ir
  ops=$(sed -n 's/^operations: //p' "$log")
  ir=$(sed -n "s/^totals: //p" "$file")
  awk -v n="$name" -v ir="$ir" -v ops="$ops" \
    'BEGIN { printf "%-46s %12.0f instructions per operation (%d operations)\n", n, ir / ops, ops }'
}
export -f count_one
export bench out
"$root/scripts/with-display.sh" bash -c 'for n in "$@"; do count_one "$n"; done' _ "${names[@]}"
