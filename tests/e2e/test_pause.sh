# The tactical pause in the real program: the title's line of controls; Space shows the banner
# and holds the clock and the picture still; a selection and an order given while paused are
# carried out after resuming; a process stalled for seconds loses at most a fraction of a
# second of countdown; losing the focus or being iconified pauses, regaining it does not
# resume, and Game_PauseOnFocusLoss=0 turns that off; the music plays on while paused.
source "$(dirname "$0")/lib.sh"

HUD="300 20 700 35"
LIGHT='r > 0.5 && g > 0.5 && b > 0.5'
GREEN_RING='g > 0.6 && r < 0.5 && b < 0.6'
ROOT_WINDOW=$(xwininfo -root | awk '/Window id/ {print $4}')

# The band above the map right of the HUD line, where the banner goes: nothing else there is
# white. (Its place, and that it leaves the map alone, is the GL tests' business.)
BANNER="800 0 480 62"

# Saves the HUD line of a fresh screenshot as $1.
hud_to() {
  snap
  convert "$SHOT" -crop 700x35+300+20 +repage "$1"
}
# True when two images differ in any pixel.
differ() {
  [ "$(compare -metric AE "$1" "$2" null: 2>&1 || true)" != 0 ]
}
# True when the HUD line of a fresh screenshot differs from the image $1.
hud_changed_from() {
  hud_to "$E2E_TMP/hud-now.png"
  differ "$1" "$E2E_TMP/hud-now.png"
}
# Gives the keyboard focus to the program's window, then to the root window. (Focusing the
# window itself may report a loss and a gain at once, which must not pause.)
take_focus_away() {
  xdotool windowfocus --sync "$GAME_WINDOW"
  sleep 0.5
  xdotool windowfocus "$ROOT_WINDOW"
}
# Escape back to the title, Escape again to quit with status 0.
quit_from_level() {
  key Escape
  poll 20 "the title after Escape" region_has 440 200 400 110 "$WHITE" 0.02
  key Escape
  wait_exit 20
  [ "$GAME_STATUS" = 0 ] || fail "exit status $GAME_STATUS"
}
# True when the fresh screenshot shows the banner: its text above the map.
banner_shown() {
  # shellcheck disable=SC2086
  region_has $BANNER "$WHITE" 0.03
}

start_game
wait_window

# The title's line of controls sits along the bottom edge.
poll 20 "the title text" region_has 440 200 400 110 "$WHITE" 0.02
poll 5 "the line of controls at the bottom" region_has 300 735 680 33 "$LIGHT" 0.02

key Return
# shellcheck disable=SC2086
poll 20 "the HUD line" region_has $HUD "$WHITE" 0.02
# The clock runs before anyone pauses.
hud_to "$E2E_TMP/hud-start.png"
poll 5 "the clock running" hud_changed_from "$E2E_TMP/hud-start.png"
banner_shown && fail "a banner before any pause"

# Space: the banner, and then the whole picture holds still, clock included.
key space
poll 10 "the paused banner" banner_shown
sleep 0.3
snap
cp "$SHOT" "$E2E_TMP/paused-a.png"
sleep 2.5
snap
differ "$E2E_TMP/paused-a.png" "$SHOT" && fail "the picture changed while paused"

# While paused: a drag box selects the squad, a click gives it a walking order. As nothing else
# moves, any change of the picture around the squad is the selection.
units=$(level_units assets/level1.png)
[ -n "$units" ] || fail "level1.png has no units"
units_box "$units"
SQUAD="$((maxx - minx + 52))x$((maxy - miny + 52))+$((minx - 10))+$((miny - 10))"
squad_to() {
  snap
  convert "$SHOT" -crop "$SQUAD" +repage "$1"
}
squad_changed() {
  squad_to "$E2E_TMP/squad-now.png"
  differ "$E2E_TMP/squad-before.png" "$E2E_TMP/squad-now.png"
}
squad_to "$E2E_TMP/squad-before.png"
drag $((minx - 8)) $((miny - 8)) $((maxx + 30)) $((maxy + 30))
poll 10 "the selection rings while paused" squad_changed
read -r fx fy <<<"$(head -n 1 <<<"$units")"
target_x=$((32 * (fx - 3) + 32 + 16)) target_y=$((32 * (fy - 2) + 64 + 16))
click_at $target_x $target_y
mouse_to 5 760
sleep 0.3
snap
cp "$SHOT" "$E2E_TMP/ordered-a.png"
sleep 1.5
snap
differ "$E2E_TMP/ordered-a.png" "$SHOT" && fail "the squad moved while paused"
hud_to "$E2E_TMP/hud-paused.png"
convert "$E2E_TMP/ordered-a.png" -crop 700x35+300+20 +repage "$E2E_TMP/hud-paused-a.png"
differ "$E2E_TMP/hud-paused.png" "$E2E_TMP/hud-paused-a.png" && fail "the clock ran while paused"

# Space again: the banner goes, the clock runs on and the order is carried out.
key space
poll 10 "the banner gone" region_lacks $BANNER "$WHITE" 0.01
poll 5 "the clock running after resuming" hud_changed_from "$E2E_TMP/hud-paused.png"
poll 20 "the squad walking to the clicked tile after resuming" \
  region_has $((target_x - 60)) $((target_y - 60)) 120 120 "$GREEN_RING" 0.01

# A stall: right after the clock turns to a new second, the process stops for 4 s. Counted in
# full, the stall would turn the clock at once; counted as one short step, the clock shows the
# same second and turns a little under a second of running time later. Slow screenshots on a
# loaded machine can miss the moment of the turn, so a trial may be repeated.
hud_sum() {
  import -window root -crop 700x35+300+20 +repage rgb:- 2>/dev/null | md5sum | cut -d' ' -f1
}
# Waits (at most 3 s) for the clock to show something other than $1; prints what it shows.
next_turn() {
  local now
  for _ in $(seq 1 60); do
    now=$(hud_sum)
    if [ "$now" != "$1" ]; then
      echo "$now"
      return 0
    fi
  done
  fail "the clock did not turn"
}
stall_trial() {
  local turned after t1 ts tc t2
  turned=$(next_turn "$(hud_sum)")
  t1=$(date +%s.%N)
  [ -n "$turned" ] || fail "the clock did not turn"
  kill -STOP "$GAME_PID"
  ts=$(date +%s.%N)
  sleep 4
  kill -CONT "$GAME_PID"
  tc=$(date +%s.%N)
  # Long enough for a good number of frames after the stall.
  sleep 0.4
  after=$(hud_sum)
  [ "$after" = "$turned" ] || return 1
  next_turn "$turned" >/dev/null
  t2=$(date +%s.%N)
  # Between the two turns the countdown ran exactly one second; what the running time between
  # them falls short of that is what the stall cost (give or take a screenshot's time).
  STALL_COST=$(awk -v t1="$t1" -v t2="$t2" -v s="$(awk -v a="$ts" -v b="$tc" 'BEGIN { print b - a }')" \
    'BEGIN { printf "%.2f", 1 - ((t2 - t1) - s) }')
  echo "stall of $(awk -v a="$ts" -v b="$tc" 'BEGIN { printf "%.2f", b - a }') s cost the countdown about $STALL_COST s"
}
STALL_COST=
for trial in 1 2 3; do
  stall_trial && break
  echo "stall trial $trial: the clock had turned after the stall"
done
[ -n "$STALL_COST" ] || fail "a 4 s stall cost the countdown a second or more, three times"
awk -v c="$STALL_COST" 'BEGIN { exit !(c < 0.5) }' || fail "a 4 s stall cost $STALL_COST s of countdown"
hud_sum_is_not() {
  [ "$(hud_sum)" != "$1" ]
}
poll 5 "the clock running after the stall" hud_sum_is_not "$(hud_sum)"

# Losing the keyboard focus pauses; getting it back does not resume.
take_focus_away
poll 10 "the banner after losing the focus" banner_shown
xdotool windowfocus "$GAME_WINDOW"
sleep 1
banner_shown || fail "regaining the focus resumed the level"
key space
poll 10 "the banner gone after Space" region_lacks $BANNER "$WHITE" 0.01

# Iconified and shown again: paused.
xdotool windowunmap "$GAME_WINDOW"
sleep 0.5
xdotool windowmap "$GAME_WINDOW"
poll 10 "the banner after iconifying" banner_shown
quit_from_level

# With Game_PauseOnFocusLoss=0 the level plays on without the focus.
# This run records its sound, to hear that the music goes on while paused.
mkdir -p "$HOME/.config/quillmoss"
printf 'Game_PauseOnFocusLoss=0\n' >"$HOME/.config/quillmoss/options"
export SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE="$E2E_TMP/audio.raw" SDL_DISKAUDIODELAY=23
start_game
wait_window
poll 20 "the title text" region_has 440 200 400 110 "$WHITE" 0.02
key Return
# shellcheck disable=SC2086
poll 20 "the HUD line" region_has $HUD "$WHITE" 0.02
take_focus_away
sleep 1
hud_to "$E2E_TMP/hud-unfocused.png"
poll 5 "the clock running without the focus" hud_changed_from "$E2E_TMP/hud-unfocused.png"
banner_shown && fail "a banner although the option turns the focus pause off"
# Space still pauses, and the music plays on.
key space
poll 10 "the paused banner by Space" banner_shown
sleep 1
poll 20 "music while paused" audio_level 0.5 0.01 above
quit_from_level
echo "ok"
