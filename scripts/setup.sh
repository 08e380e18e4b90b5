#!/usr/bin/env bash
# Installs the Debian packages listed in scripts/packages.txt that are not installed yet:
#   scripts/setup.sh          every list (testing)
#   scripts/setup.sh play     only the [play] list (building and playing)
# A machine that has them all needs neither root nor the network.
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
want=${1:-all}
case "$want" in
  all | play) ;;
  *) echo "usage: $0 [play]" >&2; exit 2 ;;
esac

missing=()
list=play
while read -r pkg; do
  pkg=${pkg%%#*}
  pkg=$(echo "$pkg" | tr -d '[:space:]')
  [ -n "$pkg" ] || continue
  if [[ "$pkg" =~ ^\[(.*)\]$ ]]; then
    list=${BASH_REMATCH[1]}
    continue
  fi
  [ "$want" = all ] || [ "$list" = "$want" ] || continue
  if ! dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$pkg")
  fi
done < "$here/packages.txt"

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

echo "Installing missing packages: ${missing[*]}"
if [ "$(id -u)" -eq 0 ]; then
  sudo=()
else
  sudo=(sudo)
fi
"${sudo[@]}" apt-get update
DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y --no-install-recommends "${missing[@]}"
