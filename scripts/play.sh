#!/usr/bin/env bash
# Sets up what playing needs, builds the game and starts it from the project root (where it
# finds assets/). The build has its own folder, build-play/, so that it never changes the
# configuration of build/, where the test command builds everything.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
"$root/scripts/setup.sh" play
# Only the game: the tests, benchmarks and data generator need the packages of the test list.
"$root/scripts/build.sh" build-play -DVK_TESTS=OFF -DVK_BENCH=OFF -DVK_TOOLS=OFF
cd "$root"
exec "$root/build-play/vaultkeep" "$@"
