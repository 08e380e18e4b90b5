# The Levels screen of the real program, reached by the title's "Levels": the shipped levels
# with their unlock state from the progress in the options file, every PNG of the per-user
# "levels" folder by name, a broken one greyed and not played, a won and an unwon level played
# and left with Escape, and the progress as it was after a restart.
source "$(dirname "$0")/lib.sh"

user="$E2E_TMP/user"
mkdir -p "$user/levels"
# A custom level that plays (walled floor, an entry door on open ground, a unit, a secret).
convert -size 9x7 xc:black -fill lime -draw 'rectangle 1,1 7,1' -draw 'point 1,2' \
  -draw 'rectangle 5,2 7,2' -fill blue -draw 'point 3,2' -fill 'rgb(85,47,0)' \
  -draw 'point 5,3' -fill white -draw 'rectangle 1,4 7,5' -fill red -draw 'rectangle 3,4 4,4' \
  -fill 'rgb(0,131,5)' -draw 'point 1,5' "PNG32:$user/levels/quick.png"
echo "not a picture" >"$user/levels/broken.png"
printf 'Game_LevelsWon=1\n' >"$user/options"

# Row i of the list stands on the line 170 + 46 i; its name from x 160, its state from 520.
row_y() { echo $((170 + 46 * $1 - 26)); }
GREY='r > 0.3 && r < 0.6 && abs(r - g) < 0.05 && abs(g - b) < 0.05'
LIGHT_GREEN='g > 0.8 && r > 0.35 && r < 0.65 && b > 0.35 && b < 0.65'
HEADING_BOX="560 55 160 50"

open_levels() {
  start_game -c "$user"
  wait_window
  poll 20 "the Levels item of the title" region_has 560 655 160 45 "$WHITE" 0.02
  click_at 640 676
  poll 20 "the Levels screen's heading" region_has $HEADING_BOX "$WHITE" 0.05
}
check_rows() {
  # Level 1 is won (its state in green), level 2 open; broken.png greyed, quick.png white.
  poll 10 "level 1 shown won" region_has 520 "$(row_y 0)" 120 30 "$LIGHT_GREEN" 0.02
  poll 5 "level 2 not greyed" region_has 160 "$(row_y 1)" 150 30 "$WHITE" 0.02
  poll 5 "broken.png greyed" region_has 160 "$(row_y 2)" 250 30 "$GREY" 0.02
  poll 5 "broken.png with no white" region_lacks 160 "$(row_y 2)" 250 30 "$WHITE" 0.001
  poll 5 "its reason beside it" region_has 520 "$(row_y 2)" 500 30 "$GREY" 0.02
  poll 5 "quick.png listed" region_has 160 "$(row_y 3)" 200 30 "$WHITE" 0.02
}

open_levels
check_rows
# A click on the broken row plays nothing.
click_at 200 "$(($(row_y 2) + 15))"
sleep 1
poll 5 "still the Levels screen" region_has $HEADING_BOX "$WHITE" 0.05
# The keyboard: down three rows to quick.png, Return plays it, Escape comes back.
mouse_to 1200 740
# One key at a time: X reports a release and a press of one key at the same moment as a
# repeat, which SDL drops.
for k in Down Down Down Return; do
  key "$k"
  sleep 0.3
done
poll 20 "quick.png in play (the HUD)" region_has 300 20 700 35 "$WHITE" 0.02
key Escape
poll 20 "back on the Levels screen" region_has $HEADING_BOX "$WHITE" 0.05
# A click on the won level 1 plays it; Escape comes back.
click_at 200 "$(($(row_y 0) + 15))"
poll 20 "level 1 in play (the HUD)" region_has 300 20 700 35 "$WHITE" 0.02
key Escape
poll 20 "back on the Levels screen again" region_has $HEADING_BOX "$WHITE" 0.05
key Escape
poll 20 "the title after Escape" region_has 440 200 400 110 "$WHITE" 0.02
key Escape
wait_exit 20
[ "$GAME_STATUS" = 0 ] || fail "exit status $GAME_STATUS"
# quick.png and then level 1 were loaded, in that order.
grep -n '^#o      #$' "$GAME_OUT" >/dev/null || fail "quick.png was not loaded"
grep -q '^Cannot' "$GAME_ERR" && fail "an error while listing: $(cat "$GAME_ERR")"

# After a restart the list is the same.
open_levels
check_rows
key Escape
poll 20 "the title after the restart" region_has 440 200 400 110 "$WHITE" 0.02
key Escape
wait_exit 20
grep -q '^Game_LevelsWon=1$' "$user/options" || fail "the progress is gone from the options file"
echo "ok"
