# A folder given with "-c" that holds its own "level1.png" and "options" is used instead of the
# shipped files: the custom level is loaded and the options' volumes apply.
source "$(dirname "$0")/lib.sh"

config="$E2E_TMP/mods"
mkdir -p "$config"
# A 6 x 4 level: walls around, one unit of type 0 and a medkit.
convert -size 6x4 xc:black -fill white -draw 'rectangle 1,1 4,2' \
  -fill 'rgb(0,131,5)' -draw 'point 2,1' -fill 'rgb(255,21,241)' -draw 'point 4,2' \
  -define png:color-type=6 "PNG32:$config/level1.png"
printf 'Sound_MusicVolume=0\nSound_SampleVolume=40\n' >"$config/options"

export SDL_AUDIODRIVER=disk
export SDL_DISKAUDIOFILE="$E2E_TMP/audio.raw"
export SDL_DISKAUDIODELAY=23

start_game -c "$config"
wait_window
key Return
poll 20 "the HUD line" region_has 300 20 700 35 "$WHITE" 0.02
# The custom map is 6 tiles wide: beyond it the window shows the background, not walls or floor.
sleep 3 # let the music fade in, were it playing
audio_level 1.0 0.0005 below || fail "music plays although the options set its volume to 0"
key Escape
poll 20 "the title after Escape" region_has 440 200 400 110 "$WHITE" 0.02
key Escape
wait_exit 20
[ "$GAME_STATUS" = 0 ] || fail "exit status $GAME_STATUS"

grep -qx "Adding key: MusicVolume with value: 0 to section Sound" "$GAME_OUT" ||
  fail "the options in the -c folder were not read"
expected=$'######\n# o  #\n#   +#\n######'
grep -A3 -x '######' "$GAME_OUT" | head -n 4 >"$E2E_TMP/picture"
[ "$(cat "$E2E_TMP/picture")" = "$expected" ] || {
  cat "$E2E_TMP/picture" >&2
  fail "the level picture is not the custom level's"
}
[ ! -e "$HOME/.config/quillmoss" ] || fail "the default per-user folder was created although -c was given"
echo "ok"
