# The final mix never clips, and leaves a lone sound as it is. First a crowded fight with music
# and effects at 100: six entry doors inside the squad's room, so six intruders at a time step
# out beside six units and open fire over the music; not one sample of the recording may sit
# at full scale, and its peak shows that the sum reached the top of the range. Then a single
# sound at the default effects volume, the music silenced: the recording must be the WAV file
# scaled by the mixer volume (75 % is 96 of 128), sample for sample.
source "$(dirname "$0")/lib.sh"

export SDL_AUDIODRIVER=disk
export SDL_DISKAUDIODELAY=23
config="$HOME/.config/quillmoss"

# Starts the game recording into $1, and opens level 1 from the title.
start_recording() {
  export SDL_DISKAUDIOFILE=$1
  start_level
}

stop_game() {
  "$VK_XCLOSE" "$GAME_WINDOW"
  wait_exit 20
  [ "$GAME_STATUS" = 0 ] || fail "exit status $GAME_STATUS"
}

# --- A crowded fight at full volumes.
mkdir -p "$config"
printf 'Sound_MusicVolume=100\nSound_SampleVolume=100\n' >"$config/options"
write_level \
  "##########################" \
  "#........................#" \
  "#.0...1...0...1...0...1..#" \
  "#..#E#.#E#.#E#.#E#.#E#.#E#" \
  "#........................#" \
  "#.......................X#" \
  "##########################"
start_recording "$E2E_TMP/fight.raw"
# Intruders step out after ten seconds; then the fight, and a second wave ten seconds later.
sleep 24
kill -0 "$GAME_PID" 2>/dev/null || fail "the program ended during the fight"
stop_game
read -r peak clipped < <("$VK_PCMPEAK" "$E2E_TMP/fight.raw")
echo "crowded fight at 100/100: peak $peak of full scale, $clipped samples at full scale"
# The music alone peaks at 0.86 of full scale; the shots on top of it must reach the limiter.
awk -v p="$peak" 'BEGIN { exit !(p > 0.9) }' || fail "the fight never reached the top of the range (peak $peak)"
[ "$clipped" = 0 ] || fail "$clipped samples of the fight sat at full scale"

# --- One sound alone at the default effects volume: an intruder steps out, far from the unit.
printf 'Sound_MusicVolume=0\n' >"$config/options"
write_level \
  "#################" \
  "#.......#.......#" \
  "#.......#E#.....#" \
  "#.......#.......#" \
  "#0......#......X#" \
  "#################"
start_recording "$E2E_TMP/single.raw"
sleep 12
stop_game
read -r frames difference differing < <("$VK_PCMMATCH" "$E2E_TMP/single.raw" assets/intruder.wav 96)
echo "one sound at 75: $frames frames compared, largest difference $difference, $differing frames differ"
[ "$frames" -gt 10000 ] || fail "the intruder's sound was not heard ($frames frames)"
[ "$differing" = 0 ] || fail "the lone sound was changed: $differing frames differ, by up to $difference"
echo "ok"
