# A player's first minute: the title screen with its three texts, hover colour, Return into
# level 1, a drag box that selects the squad, a click that sends it walking, Escape back to the
# title and Escape again to quit.
source "$(dirname "$0")/lib.sh"

start_game
wait_window

# Title, "Start" and "Mute Music" are drawn in white.
poll 20 "the title text" region_has 440 200 400 110 "$WHITE" 0.02
poll 5 "the Start text" region_has 560 480 160 60 "$WHITE" 0.01
poll 5 "the Mute Music text" region_has 980 0 300 40 "$WHITE" 0.01

# The pointer over "Start" turns it red.
read -r sx sy < <(text_center 520 470 240 80)
[ -n "${sx:-}" ] || fail "could not find the Start text"
mouse_to "$sx" "$sy"
poll 10 "Start turning red" region_has 560 480 160 60 "$RED" 0.01
mouse_to 100 700
poll 10 "Start turning white again" region_lacks 560 480 160 60 "$RED" 0.001

# Return loads level 1: the HUD line and the map appear.
key Return
poll 20 "the HUD line" region_has 300 20 700 35 "$WHITE" 0.02
poll 5 "the map" region_lacks 32 64 300 200 'r < 0.02 && g < 0.02 && b < 0.02' 0.2

# A drag box over the squad selects it: green rings appear beside each unit.
units=$(level_units assets/level1.png)
[ -n "$units" ] || fail "level1.png has no units"
units_box "$units"
GREEN_RING='g > 0.6 && r < 0.5 && b < 0.6'
read -r fx fy <<<"$(head -n 1 <<<"$units")"
ring_x=$((32 * fx + 32 - 9)) ring_y=$((32 * fy + 64 + 6))
snap
before=$(region_fraction $ring_x $ring_y 5 10 "$GREEN_RING")
drag $((minx - 8)) $((miny - 8)) $((maxx + 30)) $((maxy + 30))
poll 10 "the selection ring of the first unit" region_has $ring_x $ring_y 5 10 "$GREEN_RING" "$before"

# A click on a floor tile of the same room sends the squad there: its rings follow.
target_x=$((32 * (fx - 3) + 32 + 16)) target_y=$((32 * (fy - 2) + 64 + 16))
click_at $target_x $target_y
poll 20 "the squad walking to the clicked tile" \
  region_has $((target_x - 60)) $((target_y - 60)) 120 120 "$GREEN_RING" 0.01
poll 20 "the squad leaving its start" region_lacks $ring_x $ring_y 5 10 "$GREEN_RING" 0.01

# Escape goes back to the title; a second Escape quits with status 0.
key Escape
poll 20 "the title after Escape" region_has 440 200 400 110 "$WHITE" 0.02
poll 5 "the HUD line gone" region_lacks 300 20 700 35 "$WHITE" 0.001
key Escape
wait_exit 20
[ "$GAME_STATUS" = 0 ] || fail "exit status after the second Escape is $GAME_STATUS"

# The level picture reached standard output (read after exit: it is not flushed per line).
grep -q "^#.*o.*#$" "$GAME_OUT" || fail "no level picture on standard output"
echo "ok"
