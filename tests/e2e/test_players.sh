# The players' package of tests/tools/players: its reader of the state dump reads the end of
# the golden lost game of level 1 by name, as the game's own report of that game tells it
# (frames, outcome, level, time left), finds every object the dump lists and the objects an
# order names, and refuses a dump that is cut off or has a word without a name; the entry
# scripts import the players without writing byte code.
source "$(dirname "$0")/lib.sh"
unset DISPLAY

rec=tests/data/replays/lost1.rec
expect=tests/data/replays/lost1.expect
dump="$E2E_TMP/dump"
VAULTKEEP_REPLAY_DUMP=end LD_PRELOAD="$GAME_PRELOAD" "$VK_BINARY" --replay "$rec" --headless \
  >"$dump" 2>"$GAME_ERR" || fail "the headless replay of $rec failed"

# What the game's report says of the game: "frames N" and "outcome O, level L, time left T s".
frames=$(sed -n 's/^replay: frames \([0-9]*\)$/\1/p' "$expect")
read -r outcome level left < <(sed -n \
  's/^replay: outcome \([a-z]*\), level \([0-9]*\), time left \([0-9.]*\) s$/\1 \2 \3/p' "$expect")
[ -n "$frames" ] && [ -n "$left" ] || fail "$expect does not read as a report"
objects=$(grep -Ec '^(live|dead)=' "$dump")

reader() {
  PYTHONDONTWRITEBYTECODE=1 PYTHONPATH="$PWD/tests/tools" /usr/bin/python3 -c "$1" "${@:2}"
}
read_end='
import sys
from players import statedump
state = statedump.parse(open(sys.argv[1]).read())
ordered = [o for o in state.objects for order in o.orders if "target" in order]
targets = [state.find(ref) for o in ordered for order in o.orders if "target" in order
           for ref in order.refs("target")]
print(state.frame, state.status, state.level.whole("level"),
      "%.2f" % max(0.0, state.level.number("time")), len(state.objects),
      sum(o.kind == "unit" for o in state.objects), len(ordered), sum(t is not None for t in targets),
      len(targets))
'
out=$(reader "$read_end" "$dump") || fail "the reader failed on the dump: $out"
read -r got_frame got_status got_level got_left got_objects units ordered found targets <<<"$out"
[ "$got_frame" = "$frames" ] || fail "the dump is of frame $got_frame, the game had $frames"
[ "$got_status" = "$outcome" ] || fail "status read as $got_status, the game was $outcome"
[ "$got_level" = "$level" ] || fail "level read as $got_level, the game was on level $level"
[ "$got_left" = "$left" ] || fail "time read as $got_left s left, the game had $left s"
[ "$got_objects" = "$objects" ] || fail "the reader found $got_objects objects of $objects"
[ "$units" -gt 0 ] || fail "no squad unit read, live or dead"
[ "$ordered" -gt 0 ] && [ "$found" = "$targets" ] ||
  fail "of $targets order targets ($ordered objects with one), $found name a listed object"

# Broken dumps are refused, each with a ValueError.
refuses() {
  local what=$1
  printf '%s' "$2" >"$E2E_TMP/bad"
  reader '
import sys
from players import statedump
try:
    statedump.parse(open(sys.argv[1]).read())
except ValueError as e:
    print("refused:", e)
' "$E2E_TMP/bad" | grep -q '^refused: ' || fail "a dump with $what was read"
}
refuses "no end" "$(sed '/^replay: end of state/,$d' "$dump")"
refuses "a word without a name" "$(sed '0,/^  health=/s/^  health=/  health /' "$dump")"
refuses "no dump at all" "$(grep '^replay: ' "$expect")"

# The screen player's tracker: a squad unit out of view for longer than it is remembered keeps
# its name when it shows again, even far away (no unit joins the squad), while an intruder
# that shows far from every track is a new one.
tracked=$(reader '
from players.screen import Tracker, REMEMBER
class Sight:
    def __init__(self, *units):
        self.units = [dict(x=x, y=y, side=side, whole=True, health=100) for x, y, side in units]
def names(tracker, clock, *units):
    sight = Sight(*units)
    tracker.follow(sight, clock)
    return [u["id"] for u in sight.units if "ghost" not in u]
t = Tracker()
first = names(t, 0.0, (100, 100, "trooper"), (400, 100, "intruder"))
names(t, 2 * REMEMBER, (400, 100, "intruder"))
again = names(t, 3 * REMEMBER, (600, 400, "trooper"), (900, 100, "intruder"))
print(first[0] == again[0], again[1] not in first)
') || fail "the tracker check failed: $tracked"
[ "$tracked" = "True True" ] || fail "the tracker named the figures wrongly ($tracked)"

# The entry scripts load the whole package (numpy, python3-xlib) and write no byte code.
cp -r tests/tools/players tests/tools/screen-player.py tests/tools/record-player.py "$E2E_TMP/"
rm -rf "$E2E_TMP/players/__pycache__"
for entry in screen-player record-player; do
  "$E2E_TMP/$entry.py" --help >"$GAME_OUT" 2>"$GAME_ERR" || fail "$entry.py --help failed"
  grep -q '^usage: ' "$GAME_OUT" || fail "$entry.py --help printed no usage"
done
[ ! -e "$E2E_TMP/players/__pycache__" ] || fail "the entry scripts wrote byte code"
echo "ok: frame $got_frame, $got_status, level $got_level, $got_left s left, $got_objects objects"
