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
)
# Per fuzzer: the longest input it makes (longer seeds are still read whole); 4096 otherwise.
declare -A max_len=([options]=4096 [properties]=1024 [bmfont]=16384 [png]=65536 [level]=2048 [levelplay]=2048)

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
    "$(du -sk "fuzz/corpus/$name" | cut -f1) kB"
}

failed=()
mkdir -p "$build/findings"
for name in "${targets[@]}"; do
  binary="$build/fuzz_$name"
  [ -x "$binary" ] || { echo "no fuzzer named $name" >&2; exit 2; }
  seed "$name"
  rm -f "$build/findings/$name-"*
  corpus="$build/corpus/$name"
  mkdir -p "$corpus" "fuzz/corpus/$name"
  if [ "$long" = 1 ]; then
    limit=(-runs="$runs")
    echo "== fuzz $name for $runs inputs"
  else
    limit=(-max_total_time="$seconds")
    echo "== fuzz $name for $seconds s"
  fi
  status=0
  start=$(date +%s)
  # stdin from /dev/null: a font may name any file as its page, a terminal included.
  # -close_fd_mask=3 keeps the program's own log lines out of the output; sanitizer reports
  # and the fuzzer's lines still appear. New inputs go to the first folder only.
  "$binary" "${limit[@]}" -timeout=30 -rss_limit_mb=2048 \
    -max_len="${max_len[$name]:-4096}" -close_fd_mask=3 -print_final_stats=1 \
    -artifact_prefix="$build/findings/$name-" "$corpus" "fuzz/corpus/$name" "$build/seeds/$name" \
    </dev/null >"$build/fuzz_$name.log" 2>&1 || status=$?
  elapsed=$(($(date +%s) - start))
  grep -E '^(#[0-9]+ *DONE|stat::number_of_executed_units|stat::peak_rss_mb)' \
    "$build/fuzz_$name.log" || true
  executed=$(sed -n 's/^stat::number_of_executed_units: *//p' "$build/fuzz_$name.log")
  echo "   $name: ${executed:-?} inputs in $elapsed s"
  if [ "$status" != 0 ] || compgen -G "$build/findings/$name-*" >/dev/null; then
    echo "FINDING in fuzz_$name (status $status); log: $build/fuzz_$name.log" >&2
    tail -n 60 "$build/fuzz_$name.log" >&2
    ls "$build/findings/$name-"* >&2 2>/dev/null || true
    failed+=("$name")
    continue
  fi
  if [ "$merge" = 1 ]; then
    merge_corpus "$name" "$binary" || failed+=("$name")
  fi
done

if [ ${#failed[@]} -ne 0 ]; then
  echo "== fuzzing found problems in: ${failed[*]}" >&2
  exit 1
fi
echo "== fuzzing found nothing"
