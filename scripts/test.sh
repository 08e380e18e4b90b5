#!/usr/bin/env bash
# The test command. Both forms set up first (scripts/setup.sh).
#   scripts/test.sh          the whole suite: builds and runs every test twice, once normally and
#                            once under AddressSanitizer and UndefinedBehaviorSanitizer, then
#                            every fuzzer. Any failure or sanitizer report fails the run. CI
#                            runs this one (.ci/run).
#   scripts/test.sh --quick  the quick tier while changing code: the normal build, then only its
#                            unit tests and checks (ctest -L unit), without a display.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)

usage() {
  echo "usage: $0 [--quick]" >&2
  exit 2
}
quick=false
case $# in
  0) ;;
  1) [ "$1" = --quick ] || usage; quick=true ;;
  *) usage ;;
esac

"$root/scripts/setup.sh"

# Without a sound card the mixer falls back to silence; tests that need to hear the mixer
# choose SDL's disk driver themselves.
export SDL_AUDIODRIVER=${SDL_AUDIODRIVER:-dummy}
source "$root/scripts/sanitizer-env.sh"

build() {
  local dir=$1
  shift
  echo "== build $dir"
  "$root/scripts/build.sh" "$dir" "$@"
}

run_suite() {
  local dir=$1
  shift
  build "$dir" "$@"
  echo "== test $dir"
  (cd "$root/$dir" && "$root/scripts/with-display.sh" ctest --output-on-failure -j "$(nproc)" --timeout 600)
}

if $quick; then
  # The same configuration as the whole suite's normal build, so that the two share build/.
  build build -DCMAKE_BUILD_TYPE=RelWithDebInfo
  echo "== unit tests of build"
  # Unit tests need no display: without one, a test that wrongly wants a window fails here.
  (cd "$root/build" && env -u DISPLAY ctest -L unit --output-on-failure -j "$(nproc)" --timeout 600)
  echo "== unit tests passed (the whole suite is scripts/test.sh)"
  exit 0
fi

run_suite build -DCMAKE_BUILD_TYPE=RelWithDebInfo
run_suite build-asan -DCMAKE_BUILD_TYPE=Debug -DVK_SANITIZE=ON -DVK_BENCH=OFF
"$root/scripts/fuzz.sh"
echo "== all tests passed"
