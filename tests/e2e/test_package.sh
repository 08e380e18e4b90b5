# The Debian package: cpack -G DEB builds it with the dependencies worked out from the linked
# libraries, the right fields and files, a program hardened as Debian's own (hardening-check),
# the MIT licence in its copyright file, and a vaultkeep-dbgsym package that holds the debug
# information under the program's build ID; lintian --pedantic reports nothing for either
# (every tag it reports is printed). Two clean builds of the game in folders of other names
# make the same bytes, with no SOURCE_DATE_EPOCH given. As root, and only where no vaultkeep is installed yet, the package is installed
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
for tool in cpack dpkg-deb dpkg-shlibdeps lintian hardening-check readelf git; do
  command -v "$tool" >/dev/null || fail "$tool is not installed (scripts/packages.txt)"
done

out="$E2E_TMP/deb"
(cd "$build" && cpack -G DEB -B "$out") >"$E2E_TMP/cpack.log" 2>&1 ||
  { cat "$E2E_TMP/cpack.log" >&2; fail "cpack -G DEB failed"; }
deb=$(ls "$out"/vaultkeep_*.deb)
[ -f "$deb" ] || fail "cpack made no vaultkeep_*.deb"
ddeb=$(ls "$out"/vaultkeep-dbgsym_*.ddeb)
[ -f "$ddeb" ] || fail "cpack made no vaultkeep-dbgsym_*.ddeb"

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
dpkg-deb --fsys-tarfile "$deb" | tar -xO ./usr/share/doc/vaultkeep/copyright >"$E2E_TMP/copyright"
grep -q '^License: SIL-OFL-1.1$' "$E2E_TMP/copyright" || fail "the copyright file lacks the font licence"
# DEP-5: the project's files under Expat (the MIT licence), with the licence's text.
awk '/^Files: \*$/ {f = 1; next} f && /^License:/ {print; exit}' "$E2E_TMP/copyright" |
  grep -qx 'License: Expat' || fail "Files: * is not under License: Expat"
grep -q '^ Permission is hereby granted, free of charge' "$E2E_TMP/copyright" ||
  fail "the copyright file lacks the text of the Expat licence"
if grep -qi 'LicenseRef\|all rights' "$E2E_TMP/copyright"; then fail "the copyright file still keeps all rights"; fi

# Hardened as Debian's own: PIE, stack protector, fortify, read-only relocations, immediate
# binding. (Control flow protection cannot show: Debian 12's own start files lack the note, so
# the linker leaves it out of every program linked there.)
mkdir -p "$E2E_TMP/unpacked"
dpkg-deb -x "$deb" "$E2E_TMP/unpacked"
program="$E2E_TMP/unpacked/usr/games/vaultkeep"
hardening-check --nocfprotection "$program" >"$E2E_TMP/hardening" 2>&1 ||
  { cat "$E2E_TMP/hardening" >&2; fail "hardening-check finds a protection missing"; }
for feature in "Position Independent Executable" "Stack protected" "Fortify Source functions" \
  "Read-only relocations" "Immediate binding"; do
  grep -q "^ $feature: yes" "$E2E_TMP/hardening" ||
    { cat "$E2E_TMP/hardening" >&2; fail "hardening-check: $feature is not yes"; }
done
if readelf -S "$program" | grep -qE '\.debug_|\.symtab|\.comment'; then
  fail "the packaged program keeps symbols, debug information or the compiler's notes"
fi

# The debug information: one file named after the program's build ID.
build_id=$(readelf -n "$program" | awk '/Build ID:/ {print $3}')
[ -n "$build_id" ] || fail "the packaged program has no build ID"
debug="./usr/lib/debug/.build-id/${build_id:0:2}/${build_id:2}.debug"
dpkg-deb -c "$ddeb" | awk '{print $6}' | grep -qxF "$debug" || fail "the -dbgsym package lacks $debug"
[ "$(dpkg-deb -f "$ddeb" Package)" = vaultkeep-dbgsym ] || fail "dbgsym package name"
[ "$(dpkg-deb -f "$ddeb" Build-Ids)" = "$build_id" ] || fail "the dbgsym package names another build ID"
[ "$(dpkg-deb -f "$ddeb" Depends)" = "vaultkeep (= $(field Version))" ] ||
  fail "the dbgsym package depends on $(dpkg-deb -f "$ddeb" Depends)"
dpkg-deb --fsys-tarfile "$ddeb" | tar -xO "$debug" >"$E2E_TMP/debug"
readelf -S "$E2E_TMP/debug" | grep -q '\.debug_info' || fail "the dbgsym file holds no debug information"
# Its paths are the sources' own, without the folder they were built in.
if strings "$E2E_TMP/debug" | grep -qF "$VK_SOURCE_DIR"; then
  fail "the debug information names the build's folder $VK_SOURCE_DIR"
fi

# lintian --pedantic: every tag is shown; an error or a warning fails the test, and so does
# any other tag but these two, which the package cannot avoid:
# - the designed message "Enviroment variable HOME not set!" is spelled as designed;
# - lintian cannot tell, from the packages alone, that the -dbgsym package's documentation link
#   points into a package of the same source (Debian's own debug packages link it the same way).
lintian --pedantic --info --display-info --fail-on error,warning "$deb" "$ddeb" \
  >"$E2E_TMP/lintian" 2>&1 || {
  cat "$E2E_TMP/lintian" >&2
  fail "lintian reports errors or warnings"
}
echo "lintian tags:"
grep -E '^[EWIPX]: ' "$E2E_TMP/lintian" || echo "(none)"
unexpected=$(grep -E '^[EWIPX]: ' "$E2E_TMP/lintian" |
  grep -vxF 'I: vaultkeep: spelling-error-in-binary Enviroment Environment [usr/games/vaultkeep]' |
  grep -vxF 'I: vaultkeep-dbgsym: cannot-check-whether-usr-share-doc-symlink-points-to-foreign-package' || true)
[ -z "$unexpected" ] || fail "lintian reports new tags: $unexpected"

# Reproducible: two clean builds of the game alone from copies of this tree in folders of
# other names (and build folders of other names), packaged with no SOURCE_DATE_EPOCH given,
# make the same bytes. The copies share this checkout's history, whose last commit dates them.
package_copy() {
  local tree=$1 build=$2
  copy_checkout "$tree"
  (env -u SOURCE_DATE_EPOCH cmake -S "$tree" -B "$tree/$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DVK_TESTS=OFF -DVK_BENCH=OFF -DVK_TOOLS=OFF &&
    cmake --build "$tree/$build" -j "$(nproc)" &&
    cd "$tree/$build" && env -u SOURCE_DATE_EPOCH cpack -G DEB -B "$tree/out") \
    >"$tree.log" 2>&1 || { tail -n 30 "$tree.log" >&2; fail "the build in $tree failed"; }
}
unset SOURCE_DATE_EPOCH
package_copy "$E2E_TMP/one/vaultkeep" build
package_copy "$E2E_TMP/a-second-folder/with-another-name" build-elsewhere
for name in "$(basename "$deb")" "$(basename "$ddeb")"; do
  cmp "$E2E_TMP/one/vaultkeep/out/$name" "$E2E_TMP/a-second-folder/with-another-name/out/$name" ||
    fail "$name differs between two clean builds in folders of other names"
done
# Dated by the last commit.
commit_day=$(TZ=UTC0 git -C "$VK_SOURCE_DIR" log -1 --format=%cd --date=format-local:%Y-%m-%d)
days=$(TZ=UTC0 dpkg-deb -c "$E2E_TMP/one/vaultkeep/out/$(basename "$deb")" | awk '{print $4}' | sort -u)
[ "$days" = "$commit_day" ] || fail "the package's files are dated $days, not by the last commit ($commit_day)"
echo "two clean builds in other folders: the same $(basename "$deb") and $(basename "$ddeb")"
rm -rf "$E2E_TMP/one" "$E2E_TMP/a-second-folder"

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
