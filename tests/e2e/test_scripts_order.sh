# The README's two commands share one checkout in either order: the test command's configure
# after play.sh's build finds the whole suite (every end-to-end script, the checks and both
# GoogleTest programs), play.sh after it still builds and starts the game (here without a
# display, so the game says so and ends with status 1), and the test command finds the whole
# suite again afterwards. Run on a copy of this checkout; setup.sh must find every package
# installed (it is not asked to install anything here).
source "$(dirname "$0")/lib.sh"
if ldd "$VK_BINARY" | grep -q libasan; then
  echo "SKIP: the sanitizer build: the scripts are checked once, with the normal build"
  exit 77
fi

tree="$E2E_TMP/checkout"
copy_checkout "$tree"
# The apt-get of setup.sh must not be reached: every package is installed.
mkdir -p "$E2E_TMP/bin"
printf '#!/bin/sh\necho "apt-get was called: $*" >&2\nexit 1\n' >"$E2E_TMP/bin/apt-get"
chmod +x "$E2E_TMP/bin/apt-get"
export PATH="$E2E_TMP/bin:$PATH"

# Every test the suite defines when it is configured: one per end-to-end script, the checks
# and the GoogleTest programs (which stand for their cases until they are built).
expected="$E2E_TMP/expected"
{
  for script in "$VK_SOURCE_DIR"/tests/e2e/test_*.sh; do
    echo "e2e.$(basename "$script" .sh)"
  done
  echo discovery
  echo linkcheck
} | sort >"$expected"

# Lists the tests the test command's configure finds in the copy ($1 names the step).
suite_found() {
  (cd "$tree" && ./scripts/test.sh --list) >"$E2E_TMP/list" 2>&1 ||
    { cat "$E2E_TMP/list" >&2; fail "$1: scripts/test.sh --list failed"; }
  sed -n 's/^ *Test *#[0-9]*: \([^ ]*\).*/\1/p' "$E2E_TMP/list" | sort >"$E2E_TMP/found"
  missing=$(comm -23 "$expected" "$E2E_TMP/found")
  [ -z "$missing" ] || { cat "$E2E_TMP/list" >&2; fail "$1: the suite lacks $missing"; }
  for program in vk_unit_tests vk_gl_tests; do
    grep -q "^$program" "$E2E_TMP/found" || fail "$1: no test of $program"
  done
  for option in VK_TESTS VK_BENCH VK_TOOLS; do
    grep -qx "$option:BOOL=ON" "$tree/build/CMakeCache.txt" || fail "$1: build/ has $option off"
  done
  echo "$1: the test command finds $(wc -l <"$E2E_TMP/found") tests"
}

play() {
  local status=0
  (cd "$tree" && env -u DISPLAY -u SDL_VIDEODRIVER ./scripts/play.sh) \
    >"$E2E_TMP/play.out" 2>"$E2E_TMP/play.err" </dev/null || status=$?
  [ "$status" = 1 ] || { tail -n 30 "$E2E_TMP/play.err" >&2; fail "$1: play.sh ended with status $status"; }
  grep -qxF "no display: set DISPLAY or run on a desktop" "$E2E_TMP/play.err" ||
    { tail -n 30 "$E2E_TMP/play.err" >&2; fail "$1: play.sh did not start the game"; }
  [ -x "$tree/build-play/vaultkeep" ] || fail "$1: play.sh built no build-play/vaultkeep"
  echo "$1: play.sh built and started the game"
}

play "play first"
suite_found "test command after play.sh"
play "play.sh after the test command"
suite_found "test command again"
echo "ok"
