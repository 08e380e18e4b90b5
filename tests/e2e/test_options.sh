# The options screen as a player uses it: "Options" on the title opens it; the music slider
# moves by a click and by the arrow keys, the effects slider too, Space clears the pause
# switch, Back saves and returns. After a restart the options file holds the new values and
# the music, recorded with the disk audio driver, is as much quieter as was set.
source "$(dirname "$0")/lib.sh"

export SDL_AUDIODRIVER=disk
export SDL_DISKAUDIODELAY=23
OPTIONS="$HOME/.config/quillmoss/options"

# The music's level over 4 to 6 s after start, the same stretch of the tune in every run.
music_level_at_six() {
  local started=$1
  while [ $((SECONDS - started)) -lt 6 ]; do sleep 0.1; done
  "$VK_PCMLEVEL" "$SDL_DISKAUDIOFILE" 2
}

export SDL_DISKAUDIOFILE="$E2E_TMP/first.raw"
started=$SECONDS
start_game
wait_window
poll 20 "the title text" region_has 440 200 400 110 "$WHITE" 0.02
first=$(music_level_at_six $started)

# "Options" sits below "Start", turns red under the pointer and opens on a press.
read -r ox oy < <(text_center 500 560 280 80)
[ -n "${ox:-}" ] || fail "could not find the Options text"
mouse_to "$ox" "$oy"
poll 10 "Options turning red" region_has 500 560 280 80 "$RED" 0.01
xdotool click 1
poll 10 "the options heading" region_has 540 80 200 60 "$WHITE" 0.02
GREEN_LINE='g > 0.7 && r < 0.3 && b < 0.3'
poll 5 "the slider outlines" region_has 320 240 640 170 "$GREEN_LINE" 0.005

# Sliders span x 320 to 960 (the knob's travel 328 to 952); music at y 246, effects 96 below.
click_at $((328 + 624 * 30 / 100)) 278 # music to 30 %
sleep 0.3
key Right # and up by 5 with the keyboard (the click gave it the focus)
sleep 0.3
click_at $((328 + 624 * 50 / 100)) 374 # effects to 50 %
sleep 0.3
key Left
sleep 0.2
key Left # down by 10
sleep 0.2
key Tab # the pause switch
sleep 0.2
key space
sleep 0.3
# The first assist, "Squad returns fire", under the "Assists" heading below the switch.
click_at 340 550
sleep 0.3
# Back, the metal plate below the assists.
click_at 640 710
poll 10 "the title after Back" region_has 440 200 400 110 "$WHITE" 0.02
[ -f "$OPTIONS" ] || fail "Back wrote no options file"
grep -qx "Sound_MusicVolume=35" "$OPTIONS" || fail "music volume not saved: $(cat "$OPTIONS")"
grep -qx "Sound_SampleVolume=40" "$OPTIONS" || fail "effects volume not saved: $(cat "$OPTIONS")"
grep -qx "Game_PauseOnFocusLoss=0" "$OPTIONS" || fail "pause switch not saved: $(cat "$OPTIONS")"
grep -qx "Game_SquadReturnsFire=1" "$OPTIONS" || fail "assist not saved: $(cat "$OPTIONS")"
# The assists left as shown are not stored: only what the player changed is.
! grep -q "Game_AttackFollowsTarget" "$OPTIONS" || fail "an unchanged assist was stored: $(cat "$OPTIONS")"
! grep -q "Game_SpreadOnMove" "$OPTIONS" || fail "an unchanged assist was stored: $(cat "$OPTIONS")"
key Escape
wait_exit 20
[ "$GAME_STATUS" = 0 ] || fail "exit status $GAME_STATUS"

# A restart reads the values back: the music plays at 35 instead of 75.
export SDL_DISKAUDIOFILE="$E2E_TMP/second.raw"
started=$SECONDS
start_game
wait_window
second=$(music_level_at_six $started)
echo "music level: $first at the default 75, $second at 35 (mixer volumes 96 and 44)"
awk -v a="$first" -v b="$second" 'BEGIN { r = b / a; exit !(a > 0.01 && r > 0.33 && r < 0.6) }' ||
  fail "the music after the restart is not as loud as set ($second against $first)"

# Escape on the options screen is Back too, and keeps what is shown.
poll 20 "the title text" region_has 440 200 400 110 "$WHITE" 0.02
read -r ox oy < <(text_center 500 560 280 80)
click_at "$ox" "$oy"
poll 10 "the options heading" region_has 540 80 200 60 "$WHITE" 0.02
key Escape
poll 10 "the title after Escape" region_has 440 200 400 110 "$WHITE" 0.02
grep -qx "Sound_MusicVolume=35" "$OPTIONS" || fail "Escape changed the saved music volume"
key Escape
wait_exit 20
[ "$GAME_STATUS" = 0 ] || fail "exit status $GAME_STATUS"
echo "ok"
