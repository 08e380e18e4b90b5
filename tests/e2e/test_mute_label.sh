# "Mute Music" on the title screen shows its state: white while the music plays, red under the
# pointer as designed, grey once a click has muted the music and the pointer has left it, white
# again after the second click; its text keeps its place throughout.
source "$(dirname "$0")/lib.sh"

# The label's corner of the window (nothing else is drawn there).
LABEL="900 0 380 45"

# The brightest red, green and blue in the label's corner of a fresh screenshot, 0 to 255.
label_maxima() {
  snap
  # shellcheck disable=SC2086
  set -- $LABEL
  convert "$SHOT" -crop "${3}x${4}+${1}+${2}" +repage \
    -format '%[fx:int(255*maxima.r+0.5)] %[fx:int(255*maxima.g+0.5)] %[fx:int(255*maxima.b+0.5)]' info:
}
label_is() {
  local r g b
  read -r r g b <<<"$(label_maxima)"
  case $1 in
    white) [ "$r" -ge 250 ] && [ "$g" -ge 250 ] && [ "$b" -ge 250 ] ;;
    red) [ "$r" -ge 250 ] && [ "$g" -le 30 ] && [ "$b" -le 30 ] ;;
    # Dimmed: grey, well below white and well above the black around it.
    grey) [ "$r" = "$g" ] && [ "$g" = "$b" ] && [ "$r" -ge 80 ] && [ "$r" -le 170 ] ;;
  esac
}
# The box of the label's visible ink (any channel above a tenth), as WxH+X+Y, in the last
# screenshot.
label_ink() {
  # shellcheck disable=SC2086
  set -- $LABEL
  convert "$SHOT" -crop "${3}x${4}+${1}+${2}" +repage -fx '(r > 0.1 || g > 0.1 || b > 0.1) ? 1 : 0' \
    -format '%@' info:
}

start_game
wait_window
poll 20 "the title text" region_has 440 200 400 110 "$WHITE" 0.02
mouse_to 640 700
poll 10 "Mute Music in white" label_is white
ink_playing=$(label_ink)
# shellcheck disable=SC2086
read -r mx my < <(text_center $LABEL)
[ -n "${mx:-}" ] || fail "could not find the Mute Music text"

# The click mutes; under the pointer the label keeps its hover colour.
click_at "$mx" "$my"
poll 10 "Mute Music red under the pointer after the click" label_is red
mouse_to 640 700
poll 10 "Mute Music grey while the music is muted" label_is grey
[ "$(label_ink)" = "$ink_playing" ] || fail "the muted label moved: $(label_ink), was $ink_playing"
mouse_to "$mx" "$my"
poll 10 "Mute Music red under the pointer while muted" label_is red

# The second click brings the music back, and with it the white label.
xdotool click 1
mouse_to 640 700
poll 10 "Mute Music white again after the second click" label_is white
[ "$(label_ink)" = "$ink_playing" ] || fail "the label moved: $(label_ink), was $ink_playing"

key Escape
wait_exit 20
[ "$GAME_STATUS" = 0 ] || fail "exit status $GAME_STATUS"
echo "ok"
