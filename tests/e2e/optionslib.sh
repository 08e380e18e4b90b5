# Helpers of the options-file tests, sourced after lib.sh: reach the options screen from the
# title, change a slider by one step and leave with Back, find a second game's window.

# The tests name the per-user folder under HOME; a folder chosen through the environment would
# be another one.
unset XDG_CONFIG_HOME

wait_title() {
  poll 20 "the title text" region_has 440 200 400 110 "$WHITE" 0.02
}

# From the title: a click on "Options", then the options heading.
open_options() {
  wait_title
  local ox oy
  read -r ox oy < <(text_center 500 560 280 80)
  [ -n "${ox:-}" ] || fail "could not find the Options text"
  click_at "$ox" "$oy"
  poll 10 "the options heading" region_has 540 80 200 60 "$WHITE" 0.02
}

# On the options screen, whose music slider has the focus: music up by a step of 5, then Back.
music_up_and_back() {
  key Right
  sleep 0.3
  key Escape
}

# The same for the effects slider (Tab moves the focus to it): down by a step of 5, then Back.
effects_down_and_back() {
  key Tab
  sleep 0.2
  key Left
  sleep 0.3
  key Escape
}

# Prints the id of a 1280 x 768 window named Vaultkeep other than $1, waiting up to 30 s.
other_window() {
  for _ in $(seq 1 300); do
    for id in $(xdotool search --name '^Vaultkeep$' 2>/dev/null || true); do
      if [ "$id" != "$1" ] &&
        [ "$(xdotool getwindowgeometry "$id" 2>/dev/null | awk '/Geometry/ {print $2}')" = 1280x768 ]; then
        echo "$id"
        return 0
      fi
    done
    sleep 0.1
  done
  return 1
}

# The file's permission bits in octal, as "600".
mode_of() {
  stat -c %a "$1"
}
