#!/usr/bin/env bash
# The whole test suite: sets up, then builds and runs every test twice, once normally and
# once under AddressSanitizer and UndefinedBehaviorSanitizer. Any failure or sanitizer
# report fails the run.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
"$root/scripts/setup.sh"

# Without a sound card the mixer falls back to silence; tests that need to hear the mixer
# choose SDL's disk driver themselves.
export SDL_AUDIODRIVER=${SDL_AUDIODRIVER:-dummy}
source "$root/scripts/sanitizer-env.sh"

run_suite() {
  local dir=$1
  shift
  echo "== build $dir"
  "$root/scripts/build.sh" "$dir" "$@"
  echo "== test $dir"
  (cd "$root/$dir" && "$root/scripts/with-display.sh" ctest --output-on-failure -j "$(nproc)" --timeout 600)
}

run_suite build -DCMAKE_BUILD_TYPE=RelWithDebInfo
run_suite build-asan -DCMAKE_BUILD_TYPE=Debug -DVK_SANITIZE=ON -DVK_BENCH=OFF
"$root/scripts/fuzz.sh"
echo "== all tests passed"
