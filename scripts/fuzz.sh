#!/usr/bin/env bash
# Builds the fuzzers (clang, libFuzzer, AddressSanitizer, UndefinedBehaviorSanitizer) into
# build-fuzz/ and runs each one on its seeds and its kept corpus. Any finding (crash, sanitizer
# report, unexpected assertion report, leak, timeout, memory blow-up) fails the run and leaves
# the input under build-fuzz/findings/.
#
#   scripts/fuzz.sh                 every fuzzer, VK_FUZZ_SECONDS (default 60) seconds each
#   scripts/fuzz.sh level png       only these (names without the fuzz_ prefix)
#   scripts/fuzz.sh --long [NAMES]  each to VK_FUZZ_RUNS (default 1,000,000) inputs, no time limit
#   scripts/fuzz.sh --merge [NAMES] after the runs, fold what they found into fuzz/corpus/NAME/
#   build-fuzz/fuzz_level FILE      replays one input (run from the project root)
#
# VK_FUZZ_PARALLEL (default: the processors, at most 4) fuzzers run side by side, each in one
# process; their reports are printed in order when all have ended. VK_FUZZ_FORK=N runs each
# fuzzer as N processes (libFuzzer's -fork), whose inputs add up to the limit: for the long run
# of a slow fuzzer.
#
# Every fuzz/fuzz_NAME.cpp is a fuzzer NAME. Its inputs: the files of fuzz/seeds/NAME/ (plus
# the shipped and third-party files listed below for some), and the minimised corpus of
# fuzz/corpus/NAME/, which holds what earlier runs found beyond the seeds, so that a run starts
# where the kept ones ended. A run never changes the kept corpus; what it finds goes to
# build-fuzz/corpus/NAME/, and --merge keeps the inputs of it that add coverage.
# VK_FUZZ_NO_BUILD=1 skips the build (for several runs started side by side on one build).
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
seconds=${VK_FUZZ_SECONDS:-60}
runs=${VK_FUZZ_RUNS:-1000000}
processors=$(nproc)
parallel=${VK_FUZZ_PARALLEL:-$((processors < 4 ? processors : 4))}
forks=${VK_FUZZ_FORK:-1}
build="$root/build-fuzz"
cd "$root"
source "$root/scripts/sanitizer-env.sh"
# The fuzzers write every input as a file into a private folder under TMPDIR: in memory, that
# costs a fraction of what the disk costs.
if [ -z "${TMPDIR:-}" ] && [ -d /dev/shm ] && [ -w /dev/shm ]; then
  export TMPDIR=/dev/shm
fi

long=0
merge=0
targets=()
for arg in "$@"; do
  case "$arg" in
  --long) long=1 ;;
  --merge) merge=1 ;;
  -*)
    echo "unknown option $arg" >&2
    exit 2
    ;;
  *) targets+=("$arg") ;;
  esac
done

if [ "${VK_FUZZ_NO_BUILD:-0}" != 1 ]; then
  echo "== build fuzzers"
  cmake -S "$root/fuzz" -B "$build" -DCMAKE_C_COMPILER=clang-14 -DCMAKE_CXX_COMPILER=clang++-14 \
    -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
  cmake --build "$build" -j "$(nproc)"
fi

if [ ${#targets[@]} -eq 0 ]; then
  for src in fuzz/fuzz_*.cpp; do
    name=$(basename "$src" .cpp)
    targets+=("${name#fuzz_}")
  done
fi

# Seeds beyond fuzz/seeds/NAME/: the shipped files and the third-party test files of a kind.
declare -A extra_seeds=(
  [options]="assets/options"
  [bmfont]="assets/*.fnt tests/thirdparty/bmfont/*/*.fnt tests/thirdparty/bmfont/*/*.txt"
  [png]="assets/*.png tests/thirdparty/pngsuite/*.png"
  [levelplay]="fuzz/seeds/level/*"
  [levelcheck]="fuzz/seeds/level/* assets/level*.png"
  [recordreplay]="assets/options"
)
# Per fuzzer: the longest input it makes; 4096 otherwise. libFuzzer cuts every seed and corpus
# file to this length when it reads them, so a longer seed is fuzzed by its beginning only.
declare -A max_len=([options]=4096 [properties]=1024 [bmfont]=16384 [png]=65536 [level]=2048 [levelplay]=2048
  [levelcheck]=2048 [replay]=8192 [recordreplay]=2048)

# Seeds: a directory per fuzzer filled with copies, because libFuzzer takes directories as
# corpora (a file given by itself is only replayed). The copies' names start with "seed-", so
# that a merge can tell them from what the fuzzer found.
seed() {
  local name=$1
  local dir="$build/seeds/$name"
  rm -rf "$dir"
  mkdir -p "$dir"
  local file
  # shellcheck disable=SC2086 # the extra seeds are globs
  for file in fuzz/seeds/"$name"/* ${extra_seeds[$name]:-}; do
    [ -f "$file" ] && cp "$file" "$dir/seed-$(echo "$file" | tr '/' '_')"
  done
  return 0
}

# Folds the inputs of this run and of the kept corpus that add coverage beyond the seeds into
# a fresh minimised fuzz/corpus/NAME/: libFuzzer's merge keeps what is in its first folder (the
# seeds) and adds from the others only inputs with new coverage; the seeds are then taken out.
merge_corpus() {
  local name=$1 binary=$2
  local work="$build/merge/$name"
  rm -rf "$work"
  mkdir -p "$work"
  cp "$build/seeds/$name"/* "$work"/ 2>/dev/null || true
  mkdir -p "fuzz/corpus/$name"
  "$binary" -merge=1 -timeout=30 -rss_limit_mb=2048 -max_len="${max_len[$name]:-4096}" \
    -close_fd_mask=3 "$work" "fuzz/corpus/$name" "$build/corpus/$name" \
    </dev/null >"$build/merge_$name.log" 2>&1 || {
    echo "merge of $name failed; log: $build/merge_$name.log" >&2
    return 1
  }
  rm -f "$work"/seed-*
  rm -rf "fuzz/corpus/$name"
  mkdir -p "fuzz/corpus/$name"
  cp "$work"/* "fuzz/corpus/$name"/ 2>/dev/null || true
  echo "   fuzz/corpus/$name: $(find "fuzz/corpus/$name" -type f | wc -l) inputs," \
    "$(du -sk --apparent-size "fuzz/corpus/$name" | cut -f1) kB"
}

# Runs one fuzzer and writes its report to $build/report_NAME; returns non-zero on a finding
# or a failed merge. Runs in a subshell of its own when fuzzers run side by side.
fuzz_one() {
  local name=$1
  local binary="$build/fuzz_$name"
  local report="$build/report_$name"
  local log="$build/fuzz_$name.log"
  rm -f "$build/findings/$name-"*
  local corpus="$build/corpus/$name"
  mkdir -p "$corpus" "fuzz/corpus/$name"
  local limit
  if [ "$long" = 1 ]; then
    limit=(-runs="$runs")
    echo "== fuzz $name for $runs inputs" >"$report"
  else
    limit=(-max_total_time="$seconds")
    echo "== fuzz $name for $seconds s" >"$report"
  fi
  # In fork mode libFuzzer by default goes on after a timeout or a memory blow-up of one of its
  # processes; here those are findings as in a single process.
  if [ "$forks" -gt 1 ]; then
    limit+=(-fork="$forks" -ignore_crashes=0 -ignore_timeouts=0 -ignore_ooms=0)
    echo "   in $forks processes" >>"$report"
  fi
  local status=0
  local start
  start=$(date +%s)
  # stdin from /dev/null: a font may name any file as its page, a terminal included.
  # -close_fd_mask=3 keeps the program's own log lines out of the output; sanitizer reports
  # and the fuzzer's lines still appear. New inputs go to the first folder only.
  # The processor time (user and system, of every process of the fuzzer) goes to a file of its
  # own: on a shared machine it, not the time passed, is what an input costs.
  local TIMEFORMAT='%U %S'
  {
    time "$binary" "${limit[@]}" -timeout=30 -rss_limit_mb=2048 \
      -max_len="${max_len[$name]:-4096}" -close_fd_mask=3 -print_final_stats=1 \
      -artifact_prefix="$build/findings/$name-" "$corpus" "fuzz/corpus/$name" "$build/seeds/$name" \
      </dev/null >"$log" 2>&1 || status=$?
  } 2>"$build/cpu_$name"
  local elapsed=$(($(date +%s) - start))
  local cpu
  cpu=$(awk '{printf "%.0f", $1 + $2}' "$build/cpu_$name" 2>/dev/null || true)
  local executed
  if [ "$forks" -gt 1 ]; then
    # The main process's last status line sums the inputs of all its processes.
    grep -E '^#[0-9]+: cov:' "$log" | tail -n 1 >>"$report" || true
    executed=$(grep -E '^#[0-9]+: cov:' "$log" | tail -n 1 | sed 's/^#\([0-9]*\):.*/\1/')
  else
    grep -E '^(#[0-9]+ *DONE|stat::number_of_executed_units|stat::peak_rss_mb)' "$log" \
      >>"$report" || true
    executed=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log")
  fi
  echo "   $name: ${executed:-?} inputs in $elapsed s (processor time ${cpu:-?} s)" >>"$report"
  if [ "$status" != 0 ] || compgen -G "$build/findings/$name-*" >/dev/null; then
    {
      echo "FINDING in fuzz_$name (status $status); log: $log"
      tail -n 60 "$log"
      ls "$build/findings/$name-"* 2>/dev/null || true
    } >>"$report"
    return 1
  fi
  if [ "$merge" = 1 ]; then
    merge_corpus "$name" "$binary" >>"$report" 2>&1 || return 1
  fi
  return 0
}

mkdir -p "$build/findings"
for name in "${targets[@]}"; do
  [ -x "$build/fuzz_$name" ] || { echo "no fuzzer named $name" >&2; exit 2; }
  seed "$name"
done
if [ "$parallel" -gt 1 ] && [ ${#targets[@]} -gt 1 ]; then
  echo "== $parallel fuzzers at a time"
fi

# Up to $parallel fuzzers at a time; each one's status is kept in a file, because a finished
# job's status cannot be told apart from another's by wait -n alone.
running=0
for name in "${targets[@]}"; do
  if [ "$running" -ge "$parallel" ]; then
    wait -n || true
    running=$((running - 1))
  fi
  rm -f "$build/status_$name"
  echo "-- $name started (log: build-fuzz/fuzz_$name.log)"
  (
    status=0
    fuzz_one "$name" || status=1
    echo "$status" >"$build/status_$name"
  ) &
  running=$((running + 1))
done
wait

failed=()
for name in "${targets[@]}"; do
  if [ "$(cat "$build/status_$name" 2>/dev/null)" = 0 ]; then
    cat "$build/report_$name"
  else
    cat "$build/report_$name" >&2 2>/dev/null || echo "== fuzz $name: no report" >&2
    failed+=("$name")
  fi
done

if [ ${#failed[@]} -ne 0 ]; then
  echo "== fuzzing found problems in: ${failed[*]}" >&2
  exit 1
fi
echo "== fuzzing found nothing"
