# The music plays from start-up through the disk audio driver; "Mute Music" silences it and a
# second press brings it back (at volume 70); a click on "Start" starts level 1.
source "$(dirname "$0")/lib.sh"

export SDL_AUDIODRIVER=disk
export SDL_DISKAUDIOFILE="$E2E_TMP/audio.raw"
# Near real time: the driver sleeps this long after each 1024-frame buffer.
export SDL_DISKAUDIODELAY=23

start_game
wait_window
poll 30 "music in the recording" audio_level 0.5 0.01 above

read -r mx my < <(text_center 900 0 380 45)
[ -n "${mx:-}" ] || fail "could not find the Mute Music text"
click_at "$mx" "$my"
poll 30 "silence after Mute Music" audio_level 0.3 0.0005 below
click_at "$mx" "$my"
poll 30 "music again after the second press" audio_level 0.5 0.01 above

read -r sx sy < <(text_center 520 470 240 80)
[ -n "${sx:-}" ] || fail "could not find the Start text"
click_at "$sx" "$sy"
poll 20 "the HUD line after a click on Start" region_has 300 20 700 35 "$WHITE" 0.02
xdotool mousemove --window "$GAME_WINDOW" 5 5
"$VK_XCLOSE" "$GAME_WINDOW"
wait_exit 20
[ "$GAME_STATUS" = 0 ] || fail "exit status $GAME_STATUS"
echo "ok"
