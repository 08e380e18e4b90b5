#!/usr/bin/env bash
# Sets up, builds and starts the game from the project root (where it finds assets/).
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
"$root/scripts/setup.sh"
"$root/scripts/build.sh" build -DVK_TESTS=OFF -DVK_BENCH=OFF
cd "$root"
exec "$root/build/vaultkeep" "$@"
