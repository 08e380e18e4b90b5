# scripts/setup.sh installs the [play] list alone for "play" and both lists otherwise, asking
# apt-get only for what is missing; the real list keeps the test tools out of [play].
set -euo pipefail
root=${VK_SOURCE_DIR:-$(cd "$(dirname "$0")/../.." && pwd)}
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
fail() {
  echo "FAIL: $*" >&2
  exit 1
}

# A copy of the script beside a list of its own, and an apt-get (and sudo) on the PATH that
# only records what it was asked for.
mkdir -p "$tmp/scripts" "$tmp/bin"
cp "$root/scripts/setup.sh" "$tmp/scripts/"
cat >"$tmp/bin/apt-get" <<'STUB'
#!/bin/sh
echo "$*" >>"$APT_LOG"
STUB
printf '#!/bin/sh\nexec "$@"\n' >"$tmp/bin/sudo"
chmod +x "$tmp/bin/apt-get" "$tmp/bin/sudo"
# bash runs this script, so it is installed.
installed=bash
cat >"$tmp/scripts/packages.txt" <<LIST
# comment line
[play]
vk-missing-play-one   # a comment after a name
$installed
  vk-missing-play-two
[test]
vk-missing-test
LIST
export APT_LOG="$tmp/apt.log"

ask() {
  rm -f "$APT_LOG"
  PATH="$tmp/bin:$PATH" "$tmp/scripts/setup.sh" "$@" >/dev/null
  sed -n 's/^install -y --no-install-recommends //p' "$APT_LOG" 2>/dev/null || true
}
[ "$(ask play)" = "vk-missing-play-one vk-missing-play-two" ] ||
  fail "setup.sh play asked for: $(ask play)"
[ "$(ask)" = "vk-missing-play-one vk-missing-play-two vk-missing-test" ] ||
  fail "setup.sh asked for: $(ask)"
if PATH="$tmp/bin:$PATH" "$tmp/scripts/setup.sh" tset >/dev/null 2>&1; then
  fail "setup.sh accepted an unknown list name"
fi

# With nothing missing, apt-get is not called at all.
printf '[play]\n%s\n[test]\n%s\n' "$installed" "$installed" >"$tmp/scripts/packages.txt"
rm -f "$APT_LOG"
PATH="$tmp/bin:$PATH" "$tmp/scripts/setup.sh" >/dev/null
[ ! -e "$APT_LOG" ] || fail "apt-get was called although every package is installed"

# The real list: what building the game needs is in [play], the test tools are not.
play=$(awk '/^\[play\]/ {on = 1; next} /^\[/ {on = 0} on {sub(/#.*/, ""); if (NF) print $1}' \
  "$root/scripts/packages.txt")
for pkg in build-essential cmake pkg-config libsdl1.2-dev libsdl-mixer1.2-dev libpng-dev libgl-dev; do
  grep -qx "$pkg" <<<"$play" || fail "$pkg is missing from the [play] list"
done
for pkg in googletest xvfb xdotool lintian valgrind libfreetype-dev; do
  if grep -qx "$pkg" <<<"$play"; then fail "$pkg is in the [play] list"; fi
  grep -qx "$pkg" "$root/scripts/packages.txt" || fail "$pkg is in no list"
done
echo "ok"
