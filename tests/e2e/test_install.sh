# cmake --install --strip into a temporary prefix: every file in its place, the program without
# its debug information, the desktop entry and the AppStream metadata pass their validators
# (pedantic), the man page renders cleanly and passes mandoc's lint with the build's version and
# date, and the installed program, started from a folder without assets/ and a fresh HOME,
# draws the title with its music from the installed data, shows the icon of the desktop's icon
# theme and quits with Escape (status 0). With a data file or a music track removed, the
# message names every place that was looked in.
source "$(dirname "$0")/lib.sh"
# Only the installed data, whatever the caller's environment names.
unset VAULTKEEP_DATA

build=$(dirname "$VK_BINARY")
prefix="$E2E_TMP/prefix"
id=io.github.vaultkeep.vaultkeep
cmake --install "$build" --prefix "$prefix" --strip >"$E2E_TMP/install.log" 2>&1 ||
  { cat "$E2E_TMP/install.log" >&2; fail "cmake --install failed"; }

for file in bin/vaultkeep share/vaultkeep/tiles.png share/vaultkeep/level1.png \
  share/vaultkeep/level2.png share/vaultkeep/stardos_stencil_bold_314.fnt \
  share/vaultkeep/music/music.mp3 share/vaultkeep/shoot2.wav share/vaultkeep/door.wav \
  share/applications/$id.desktop share/metainfo/$id.metainfo.xml share/man/man6/vaultkeep.6 \
  share/doc/vaultkeep/copyright; do
  [ -f "$prefix/$file" ] || fail "cmake --install did not install $file"
done
[ -x "$prefix/bin/vaultkeep" ] || fail "the installed program is not executable"
if readelf -S "$prefix/bin/vaultkeep" | grep -qE '\.debug_|\.symtab'; then
  fail "cmake --install --strip left debug information or symbols in the program"
fi
[ ! -e "$prefix/bin/vaultkeep-source-assets" ] || fail "the build tree's source path was installed"
# Every shader and every shipped data file; the icons only in the icon theme.
for shader in "$VK_SOURCE_DIR"/assets/shaders/*; do
  cmp -s "$shader" "$prefix/share/vaultkeep/shaders/$(basename "$shader")" ||
    fail "shader $(basename "$shader") is not installed as shipped"
done
[ ! -e "$prefix/share/vaultkeep/icons" ] || fail "the icons were installed with the data"
for n in 16 24 32 48 64 128 256; do
  icon="$prefix/share/icons/hicolor/${n}x${n}/apps/$id.png"
  [ -f "$icon" ] || fail "no $n px icon"
  [ "$(identify -format '%wx%h' "$icon")" = "${n}x${n}" ] || fail "the $n px icon is not $n x $n"
done
grep -qx 'Categories=Game;StrategyGame;' "$prefix/share/applications/$id.desktop" ||
  fail "the desktop entry lacks Categories=Game;StrategyGame;"
grep -qx "Icon=$id" "$prefix/share/applications/$id.desktop" || fail "the desktop entry names another icon"
desktop-file-validate "$prefix/share/applications/$id.desktop" ||
  fail "desktop-file-validate rejects the desktop entry"
appstreamcli validate --pedantic --no-net "$prefix/share/metainfo/$id.metainfo.xml" ||
  fail "appstreamcli rejects the AppStream metadata"
for tag in "<id>$id</id>" "<launchable type=\"desktop-id\">$id.desktop</launchable>" \
  "<binary>vaultkeep</binary>" "<content_rating type=\"oars-1.1\">" "<release version=" \
  "<project_license>MIT" "<metadata_license>" "/play.png</image>" "/title.png</image>"; do
  grep -qF "$tag" "$prefix/share/metainfo/$id.metainfo.xml" || fail "the metadata lacks $tag"
done
warnings=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -l "$prefix/share/man/man6/vaultkeep.6" 2>&1 >/dev/null)
[ -z "$warnings" ] || fail "the man page renders with warnings: $warnings"
lint=$(mandoc -Tlint "$prefix/share/man/man6/vaultkeep.6" 2>&1 || true)
[ -z "$lint" ] || fail "mandoc -Tlint reports: $lint"
# The version of the build and a date of the sources, in the form mandoc reads.
grep -qE "^\.TH VAULTKEEP 6 [0-9]{4}-[0-9]{2}-[0-9]{2} \"Vaultkeep $VK_VERSION\" " \
  "$prefix/share/man/man6/vaultkeep.6" || fail "the man page's title line lacks the version or date"
for word in music2.mp3 doorbroken.wav doorfixed.wav intruder.wav won.wav lost.wav hit.wav \
  down.wav /usr/games/vaultkeep XDG_CONFIG_HOME "Game_SpreadOnMove" "shift+Tab" "\-h"; do
  grep -qF -- "$word" "$prefix/share/man/man6/vaultkeep.6" || fail "the man page does not mention $word"
done
# The project's licence, in full, beside the data licences.
grep -q '^License: Expat$' "$prefix/share/doc/vaultkeep/copyright" &&
  grep -q 'Permission is hereby granted, free of charge' "$prefix/share/doc/vaultkeep/copyright" ||
  fail "the copyright file lacks the MIT licence"
grep -q 'SIL OPEN FONT LICENSE Version 1.1' "$prefix/share/doc/vaultkeep/copyright" ||
  fail "the copyright file lacks the font licence text"

# From another folder, with a fresh HOME: the data, the music included, comes from the prefix.
elsewhere="$E2E_TMP/elsewhere"
mkdir -p "$elsewhere"
export SDL_AUDIODRIVER=disk
export SDL_DISKAUDIOFILE="$E2E_TMP/audio.raw"
export SDL_DISKAUDIODELAY=23
VK_BINARY="$prefix/bin/vaultkeep"
cd "$elsewhere"
start_game
wait_window
poll 20 "the title drawn" region_has 440 200 400 110 "$WHITE" 0.02
poll 30 "the music from the installed data" audio_level 0.5 0.01 above
hints=$(xprop -id "$GAME_WINDOW" WM_HINTS _NET_WM_ICON 2>&1 || true)
grep -qE 'bitmap id|_NET_WM_ICON\(CARDINAL\)' <<<"$hints" || fail "the window has no icon: $hints"
key Escape
wait_exit 20
[ "$GAME_STATUS" = 0 ] || fail "exit status $GAME_STATUS after Escape"
[ -d "$HOME/.config/quillmoss" ] || fail "the per-user folder was not created"
if grep -E 'Failed to load|Could not|Looked for' "$GAME_ERR"; then
  fail "the installed program missed data files"
fi
[ ! -e "$elsewhere/assets" ] || fail "the program wrote into the working directory"

# A data file that no place holds: the designed message, then every place that was tried; the
# same for a music track, which is never read from the per-user folder.
rm "$prefix/share/vaultkeep/tiles.png" "$prefix/share/vaultkeep/music/music.mp3"
unset SDL_DISKAUDIOFILE
export SDL_AUDIODRIVER=dummy
start_game
wait_window
poll 20 "the title drawn without tiles.png" region_has 440 200 400 110 "$WHITE" 0.02
key Return
sleep 1
key Escape
sleep 0.5
key Escape
wait_exit 20
[ "$GAME_STATUS" = 0 ] || fail "exit status $GAME_STATUS without tiles.png"
grep -qx "Failed to load image: tiles.png, using placeholder" "$GAME_ERR" ||
  fail "no message for the missing tiles.png"
places="$HOME/.config/quillmoss/tiles.png, assets/tiles.png, $prefix/share/vaultkeep/tiles.png"
grep -qxF "Looked for tiles.png in: $places" "$GAME_ERR" ||
  fail "the message does not list the places tried: expected '$places'"
grep -qxF "Music music/music.mp3 is missing; it stays silent" "$GAME_ERR" ||
  fail "no message for the missing music track"
places="assets/music/music.mp3, $prefix/share/vaultkeep/music/music.mp3"
grep -qxF "Looked for music/music.mp3 in: $places" "$GAME_ERR" ||
  fail "the music message does not list the places tried: expected '$places'"
echo "ok"
