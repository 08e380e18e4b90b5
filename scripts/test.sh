#!/usr/bin/env bash
# The test command. Both forms set up first (scripts/setup.sh).
#   scripts/test.sh          the whole suite: builds and runs every test twice, once normally and
#                            once under AddressSanitizer and UndefinedBehaviorSanitizer, then
#                            every fuzzer. Any failure or sanitizer report fails the run. CI
#                            runs this one (.ci/run).
#   scripts/test.sh --quick  the quick tier while changing code: the normal build, then only its
#                            unit tests and checks (ctest -L unit), without a display.
#   scripts/test.sh --list   configures the normal build as the whole suite does, without
#                            building, and lists what CTest finds in it (each GoogleTest
#                            program stands for its cases until it is built).
# Every option the suite needs is given on each configure, so a build/ that another command
# configured otherwise (one without tests, say) is set right again.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)

usage() {
  echo "usage: $0 [--quick | --list]" >&2
  exit 2
}
mode=all
case $# in
  0) ;;
  1)
    case "$1" in
      --quick) mode=quick ;;
      --list) mode=list ;;
      *) usage ;;
    esac
    ;;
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

# The normal build's configuration, shared by every form so that they share build/.
normal=(-DCMAKE_BUILD_TYPE=RelWithDebInfo -DVK_SANITIZE=OFF -DVK_TESTS=ON -DVK_BENCH=ON -DVK_TOOLS=ON)

if [ "$mode" = list ]; then
  cmake -S "$root" -B "$root/build" "${normal[@]}" >/dev/null
  (cd "$root/build" && ctest -N)
  exit 0
fi

if [ "$mode" = quick ]; then
  build build "${normal[@]}"
  echo "== unit tests of build"
  # Unit tests need no display: without one, a test that wrongly wants a window fails here.
  (cd "$root/build" && env -u DISPLAY ctest -L unit --output-on-failure -j "$(nproc)" --timeout 600)
  echo "== unit tests passed (the whole suite is scripts/test.sh)"
  exit 0
fi

run_suite build "${normal[@]}"
run_suite build-asan -DCMAKE_BUILD_TYPE=Debug -DVK_SANITIZE=ON -DVK_TESTS=ON -DVK_BENCH=OFF -DVK_TOOLS=ON
"$root/scripts/fuzz.sh"
echo "== all tests passed"
