# The assists in the real program, each on and off. Off (written as 0) the golden games replay
# to their golden digests; on, the game changes as the assist says: the idle squad of the lost
# game of level 1 returns fire and holds past the moment it fell, the won game of level 1
# takes other turns with attacks that follow their targets, and in the window, the squad sent
# to one floor tile walks to one tile with the spread off and to tiles of its own with it on.
source "$(dirname "$0")/lib.sh"

assists="SquadReturnsFire AttackFollowsTarget SpreadOnMove"

# A golden recording with option lines added after its first line, replayed headless; prints
# "outcome ..." and "digest ...".
replay_with() {
  local name=$1
  shift
  local rec="$E2E_TMP/$name.rec"
  {
    head -n 1 "tests/data/replays/$name.rec"
    for option in "$@"; do echo "option Game_$option"; done
    tail -n +2 "tests/data/replays/$name.rec"
  } >"$rec"
  LD_PRELOAD="$GAME_PRELOAD" "$VK_BINARY" --replay "$rec" --headless 2>"$GAME_ERR" |
    sed -n 's/^replay: \(outcome .*\|digest .*\)$/\1/p'
}
golden() {
  sed -n 's/^replay: \(outcome .*\|digest .*\)$/\1/p' "tests/data/replays/$1.expect"
}

for name in lost1 won1; do
  off=$(replay_with "$name" SquadReturnsFire=0 AttackFollowsTarget=0 SpreadOnMove=0)
  [ "$off" = "$(golden "$name")" ] || fail "$name with every assist off ended otherwise: $off"
done

fire=$(replay_with lost1 SquadReturnsFire=1)
echo "lost1, squad returns fire: $(tr '\n' ' ' <<<"$fire")"
grep -q '^outcome lost, level 1, time left 136.93 s$' <<<"$fire" &&
  fail "the idle squad that returns fire fell as the one that does not"
grep -q '^outcome \(playing\|lost\), level 1' <<<"$fire" || fail "lost1 with return fire: $fire"

follow=$(replay_with won1 AttackFollowsTarget=1)
echo "won1, attacks follow: $(tr '\n' ' ' <<<"$follow")"
[ "$(grep '^digest' <<<"$follow")" != "$(golden won1 | grep '^digest')" ] ||
  fail "attacks that follow their targets changed nothing in won1"
grep -q '^outcome won, level 1' <<<"$follow" || fail "won1 with following attacks: $follow"

# In the window: the squad of level 1 selected with a box and sent to one floor tile, then the
# game left at once; the recording's end state tells where each unit was sent.
units=$(level_units assets/level1.png)
units_box "$units"
read -r fx fy <<<"$(head -n 1 <<<"$units")"
target_x=$((32 * (fx - 3) + 32 + 16)) target_y=$((32 * (fy - 2) + 64 + 16))
goals_with() {
  local spread=$1 rec="$E2E_TMP/spread$1.rec"
  mkdir -p "$HOME/.config/quillmoss"
  echo "Game_SpreadOnMove=$spread" >"$HOME/.config/quillmoss/options"
  start_game --record "$rec"
  wait_window
  poll 20 "the title text" region_has 440 200 400 110 "$WHITE" 0.02
  key Return
  poll 20 "the HUD line" region_has 300 20 700 35 "$WHITE" 0.02
  drag $((minx - 8)) $((miny - 8)) $((maxx + 30)) $((maxy + 30))
  sleep 0.5
  click_at $target_x $target_y
  sleep 0.5
  key Escape
  sleep 0.5
  key Escape
  wait_exit 20
  [ "$GAME_STATUS" = 0 ] || fail "exit status $GAME_STATUS with the spread at $spread"
  VAULTKEEP_REPLAY_DUMP=end LD_PRELOAD="$GAME_PRELOAD" "$VK_BINARY" --replay "$rec" --headless \
    >"$E2E_TMP/dump$spread" 2>"$GAME_ERR" || fail "the replay of $rec failed"
  PYTHONDONTWRITEBYTECODE=1 PYTHONPATH="$PWD/tests/tools" python3 -c '
import sys
from players import statedump
state = statedump.parse(open(sys.argv[1]).read())
goals = [order.parts("path")[0] for o in state.objects if o.kind == "unit"
         for order in o.orders if "path" in order and order.parts("path")]
print(len(goals), len(set(goals)))
' "$E2E_TMP/dump$spread"
}
read -r walks tiles <<<"$(goals_with 0)"
echo "spread off: $walks walks to $tiles tiles"
[ "${walks:-0}" -ge 2 ] && [ "$tiles" = 1 ] || fail "with the spread off the squad should walk to one tile"
read -r walks tiles <<<"$(goals_with 1)"
echo "spread on: $walks walks to $tiles tiles"
[ "${walks:-0}" -ge 2 ] && [ "$tiles" = "$walks" ] || fail "with the spread on each unit should have a tile of its own"
echo "ok"
