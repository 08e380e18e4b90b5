# The change of music track leaves at most 20 ms of digital silence. The title screen plays the
# playlist; a shortened first track (its first 6 s, from a data folder given by VAULTKEEP_DATA,
# which comes before assets/) makes the change come early, and the shipped second track follows
# it. The recording's longest silence between its first and last sound is the gap.
source "$(dirname "$0")/lib.sh"

export SDL_AUDIODRIVER=disk
export SDL_DISKAUDIOFILE="$E2E_TMP/music.raw"
export SDL_DISKAUDIODELAY=23
export VAULTKEEP_DATA="$E2E_TMP/data"
mkdir -p "$VAULTKEEP_DATA/music"
head -c 120000 assets/music/music.mp3 >"$VAULTKEEP_DATA/music/music.mp3"

start_game
wait_window
poll 30 "music in the recording" audio_level 0.5 0.01 above
# Past the end of the short track and well into the next one.
sleep 9
poll 30 "the second track in the recording" audio_level 0.5 0.01 above
"$VK_XCLOSE" "$GAME_WINDOW"
wait_exit 20
[ "$GAME_STATUS" = 0 ] || fail "exit status $GAME_STATUS"

read -r gap at span < <("$VK_PCMSILENCE" "$SDL_DISKAUDIOFILE")
echo "longest silence between sounds: $gap ms at $at s, in $span s of sound"
awk -v s="$span" 'BEGIN { exit !(s > 7) }' || fail "the music did not reach its second track ($span s of sound)"
awk -v g="$gap" 'BEGIN { exit !(g <= 20) }' || fail "the change of track left $gap ms of silence"
echo "ok"
