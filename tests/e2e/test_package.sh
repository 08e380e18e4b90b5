# The Debian package: cpack -G DEB builds it with the dependencies worked out from the linked
# libraries, the right fields and files, and lintian finds no error (every tag it reports is
# printed). As root, and only where no vaultkeep is installed yet, the package is installed
# with dpkg -i, the game started from another folder with a fresh HOME draws its title and
# quits with Escape, and dpkg -r leaves none of its files behind. Exit status 77 (skipped)
# for a sanitizer build, whose program is no release.
source "$(dirname "$0")/lib.sh"
# Only the installed data, whatever the caller's environment names.
unset VAULTKEEP_DATA

build=$(dirname "$VK_BINARY")
if ldd "$VK_BINARY" | grep -q libasan; then
  echo "SKIP: the program is a sanitizer build; the package is built from the normal build"
  exit 77
fi
for tool in cpack dpkg-deb dpkg-shlibdeps lintian; do
  command -v "$tool" >/dev/null || fail "$tool is not installed (scripts/packages.txt)"
done

out="$E2E_TMP/deb"
(cd "$build" && cpack -G DEB -B "$out") >"$E2E_TMP/cpack.log" 2>&1 ||
  { cat "$E2E_TMP/cpack.log" >&2; fail "cpack -G DEB failed"; }
deb=$(ls "$out"/vaultkeep_*.deb)
[ -f "$deb" ] || fail "cpack made no vaultkeep_*.deb"

field() { dpkg-deb -f "$deb" "$1"; }
[ "$(field Package)" = vaultkeep ] || fail "package name $(field Package)"
[ "$(field Section)" = games ] || fail "section $(field Section)"
[ "$(field Architecture)" = "$(dpkg --print-architecture)" ] || fail "architecture $(field Architecture)"
depends=$(field Depends)
for lib in libsdl1.2debian libsdl-mixer1.2 libpng16-16 libgl1 libc6 libstdc++6; do
  [[ ", $depends," == *", $lib"[\ ,]* ]] || fail "Depends lacks $lib: $depends"
done
[ "$(field Description | head -n 1)" = "real-time tactics game: guard the secret of your base" ] ||
  fail "description synopsis: $(field Description | head -n 1)"
field Description | grep -q 'Intruders come in through the entry' || fail "no extended description"

dpkg-deb -c "$deb" | awk '{print $6}' | sed 's|^\./|/|' >"$E2E_TMP/contents"
for file in /usr/games/vaultkeep /usr/share/vaultkeep/music/music.mp3 \
  /usr/share/vaultkeep/shaders/map.frag /usr/share/vaultkeep/level1.png \
  /usr/share/applications/io.github.vaultkeep.vaultkeep.desktop \
  /usr/share/metainfo/io.github.vaultkeep.vaultkeep.metainfo.xml \
  /usr/share/icons/hicolor/16x16/apps/io.github.vaultkeep.vaultkeep.png \
  /usr/share/icons/hicolor/256x256/apps/io.github.vaultkeep.vaultkeep.png \
  /usr/share/man/man6/vaultkeep.6.gz /usr/share/doc/vaultkeep/copyright \
  /usr/share/doc/vaultkeep/changelog.gz; do
  grep -qx "$file" "$E2E_TMP/contents" || fail "the package lacks $file"
done
dpkg-deb --fsys-tarfile "$deb" | tar -xO ./usr/share/doc/vaultkeep/copyright |
  grep -q '^License: SIL-OFL-1.1$' || fail "the copyright file lacks the font licence"

# lintian: every tag is shown; an error fails the test.
lintian --info --display-info --fail-on error "$deb" >"$E2E_TMP/lintian" 2>&1 || {
  cat "$E2E_TMP/lintian" >&2
  fail "lintian reports errors"
}
echo "lintian tags:"
grep -E '^[EWIP]: ' "$E2E_TMP/lintian" || echo "(none)"

if [ "$(id -u)" -ne 0 ]; then
  echo "SKIP (install part): dpkg -i needs root; CI runs as root and installs the package"
  echo "ok"
  exit 0
fi
if dpkg-query -W -f='${Status}' vaultkeep 2>/dev/null | grep -q installed || [ -e /usr/games/vaultkeep ]; then
  echo "SKIP (install part): a vaultkeep is installed on this machine already; it is left alone"
  echo "ok"
  exit 0
fi

# One package test at a time on a machine: both install the same package.
exec 9>/tmp/vaultkeep-package-test.lock
flock 9
installed=0
remove_package() {
  if [ "$installed" = 1 ]; then
    dpkg -r vaultkeep >/dev/null 2>&1 || true
  fi
  cleanup
}
trap remove_package EXIT
# dpkg takes a lock of its own, which another package tool may hold for a while.
for attempt in $(seq 1 30); do
  if dpkg -i "$deb" >"$E2E_TMP/dpkg.log" 2>&1; then
    installed=1
    break
  fi
  grep -q 'lock' "$E2E_TMP/dpkg.log" || { cat "$E2E_TMP/dpkg.log" >&2; fail "dpkg -i failed"; }
  sleep 2
done
[ "$installed" = 1 ] || fail "dpkg -i could not take the dpkg lock in 60 s"
dpkg -L vaultkeep >"$E2E_TMP/files"

# Started by its name from another folder, as a desktop would (Debian puts /usr/games on the
# users' PATH).
elsewhere="$E2E_TMP/elsewhere"
mkdir -p "$elsewhere"
cd "$elsewhere"
export PATH="$PATH:/usr/games"
[ "$(command -v vaultkeep)" = /usr/games/vaultkeep ] || fail "vaultkeep is not found on the PATH"
VK_BINARY=vaultkeep
start_game
wait_window
poll 20 "the title drawn by the installed package" region_has 440 200 400 110 "$WHITE" 0.02
key Escape
wait_exit 20
[ "$GAME_STATUS" = 0 ] || fail "exit status $GAME_STATUS after Escape"
if grep -E 'Failed to load|Could not|Looked for' "$GAME_ERR"; then
  fail "the installed package missed data files"
fi

dpkg -r vaultkeep >"$E2E_TMP/dpkg.log" 2>&1 || { cat "$E2E_TMP/dpkg.log" >&2; fail "dpkg -r failed"; }
installed=0
while read -r path; do
  [ -d "$path" ] && continue
  [ ! -e "$path" ] && [ ! -L "$path" ] || fail "dpkg -r left $path behind"
done <"$E2E_TMP/files"
for folder in /usr/share/vaultkeep /usr/share/doc/vaultkeep; do
  [ ! -e "$folder" ] || fail "dpkg -r left $folder behind"
done
echo "installed, started from $elsewhere and removed without leftovers"
echo "ok"
