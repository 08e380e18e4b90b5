#!/usr/bin/env bash
# Builds the fuzzers (clang, libFuzzer, AddressSanitizer, UndefinedBehaviorSanitizer) into
# build-fuzz/ and runs each one for a bounded time on seeds from our own data and from the
# third-party test files. Any finding (crash, sanitizer report, unexpected assertion report,
# leak, timeout, memory blow-up) fails the run and leaves the input under build-fuzz/findings/.
#
#   scripts/fuzz.sh                 every fuzzer, VK_FUZZ_SECONDS (default 60) seconds each
#   scripts/fuzz.sh level png       only these (names without the fuzz_ prefix)
#   build-fuzz/fuzz_level FILE      replays one input (run from the project root)
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
seconds=${VK_FUZZ_SECONDS:-60}
build="$root/build-fuzz"
cd "$root"
source "$root/scripts/sanitizer-env.sh"

echo "== build fuzzers"
cmake -S "$root/fuzz" -B "$build" -DCMAKE_C_COMPILER=clang-14 -DCMAKE_CXX_COMPILER=clang++-14 \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" -j "$(nproc)"

# Seeds: a directory per fuzzer filled with copies, because libFuzzer takes directories as
# corpora (a file given by itself is only replayed).
seed() {
  local name=$1
  shift
  local dir="$build/seeds/$name"
  rm -rf "$dir"
  mkdir -p "$dir"
  local file
  for file in "$@"; do
    [ -f "$file" ] && cp "$file" "$dir/$(echo "$file" | tr '/' '_')"
  done
  return 0
}
seed options fuzz/seeds/options/* assets/options
seed properties fuzz/seeds/properties/*
seed bmfont assets/*.fnt tests/thirdparty/bmfont/*/*.fnt tests/thirdparty/bmfont/*/*.txt \
  fuzz/seeds/bmfont/*
seed png assets/*.png tests/thirdparty/pngsuite/*.png
seed level assets/level*.png fuzz/seeds/level/* tests/thirdparty/pngsuite/basn6a08.png \
  tests/thirdparty/pngsuite/basi6a08.png tests/thirdparty/pngsuite/tbrn2c08.png

# Per fuzzer: the longest input it makes (longer seeds are still read whole).
declare -A max_len=([options]=4096 [properties]=1024 [bmfont]=16384 [png]=65536 [level]=8192)

targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
  targets=(options properties bmfont png level)
fi

failed=()
mkdir -p "$build/findings"
for name in "${targets[@]}"; do
  binary="$build/fuzz_$name"
  [ -x "$binary" ] || { echo "no fuzzer named $name" >&2; exit 2; }
  rm -f "$build/findings/$name-"*
  corpus="$build/corpus/$name"
  mkdir -p "$corpus"
  echo "== fuzz $name for $seconds s"
  status=0
  # stdin from /dev/null: a font may name any file as its page, a terminal included.
  # -close_fd_mask=3 keeps the program's own log lines out of the output; sanitizer reports
  # and the fuzzer's lines still appear.
  "$binary" -max_total_time="$seconds" -timeout=30 -rss_limit_mb=2048 \
    -max_len="${max_len[$name]}" -close_fd_mask=3 -print_final_stats=1 \
    -artifact_prefix="$build/findings/$name-" "$corpus" "$build/seeds/$name" \
    </dev/null >"$build/fuzz_$name.log" 2>&1 || status=$?
  grep -E '^(#[0-9]+ *DONE|stat::number_of_executed_units|stat::peak_rss_mb)' \
    "$build/fuzz_$name.log" || true
  if [ "$status" != 0 ] || compgen -G "$build/findings/$name-*" >/dev/null; then
    echo "FINDING in fuzz_$name (status $status); log: $build/fuzz_$name.log" >&2
    tail -n 60 "$build/fuzz_$name.log" >&2
    ls "$build/findings/$name-"* >&2 2>/dev/null || true
    failed+=("$name")
  fi
done

if [ ${#failed[@]} -ne 0 ]; then
  echo "== fuzzing found problems in: ${failed[*]}" >&2
  exit 1
fi
echo "== fuzzing found nothing"
