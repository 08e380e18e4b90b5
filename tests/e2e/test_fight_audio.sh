# A fight heard through the disk audio driver, music included at its default volume: shots,
# hits, falls and intruders stepping out, and not one sample of the mix at full scale. The
# level (in the per-user folder, which comes before assets/) puts three entry doors inside the
# squad's room, so three intruders step out beside three units, see them and open fire.
source "$(dirname "$0")/lib.sh"

export SDL_AUDIODRIVER=disk
export SDL_DISKAUDIOFILE="$E2E_TMP/fight.raw"
export SDL_DISKAUDIODELAY=23

rows=(
  "##############"
  "#............#"
  "#.0...1...2..#"
  "#..#E#.#E#.#E#"
  "#............#"
  "#...........X#"
  "##############"
)
write_level "${rows[@]}"
start_level
# Health bars: full ones for the units, more as the intruders step out (after 600 ticks), and
# shorter or fewer ones as the fight costs health and lives.
BAR='r < 0.1 && g > 0.9 && b < 0.1'
bar_pixels() {
  snap
  convert "$SHOT" -crop 448x288+32+64 +repage -fx "($BAR) ? 1 : 0" -format '%[fx:int(mean*448*288+0.5)]' info:
}
most=0 seen=0
for _ in $(seq 1 120); do
  kill -0 "$GAME_PID" 2>/dev/null || fail "the program ended during the fight"
  now=$(bar_pixels)
  [ "$now" -gt "$most" ] && most=$now
  # Four bars or more: intruders are out; then any drop is health lost.
  if [ "$most" -ge 350 ] && [ "$now" -lt $((most - 10)) ]; then
    seen=1
    break
  fi
  sleep 0.3
done
echo "health bar pixels: at most $most, then $now"
[ "$seen" = 1 ] || fail "nobody was hit: there was no fight"
# The rest of the fight.
sleep 8
"$VK_XCLOSE" "$GAME_WINDOW"
wait_exit 20
[ "$GAME_STATUS" = 0 ] || fail "exit status $GAME_STATUS"

read -r peak clipped < <("$VK_PCMPEAK" "$SDL_DISKAUDIOFILE")
echo "peak $peak of full scale, $clipped samples at full scale"
awk -v p="$peak" 'BEGIN { exit !(p > 0.3) }' || fail "the fight was not heard (peak $peak)"
[ "$clipped" = 0 ] || fail "$clipped samples of the fight sat at full scale"
echo "ok"
