"""Reads the level state that a headless replay prints with VAULTKEEP_REPLAY_DUMP, by name.

The dump stands between "replay: state after frame N follows" and "replay: end of state", one
line per fact, each a run of name=value words. Unindented lines are facts of the level (level,
status, paused, time, press, from, selection, spawning) or begin an object ("live=N" or
"dead=N", then kind, at, to, vel, removed); indented lines tell more of the object above
(health, type, facing, ...; a door's orientation, locked, broken; an "order=K" line per order).
A value joins its items with ','; within an item ':' stands for the space or ',' of the state's
own text: "at=96,32", "target=live:3", "path=4:7,5:7", "blocking=" (none).
"""
import os
import subprocess

STATUS = {1: "playing", 2: "lost", 3: "won"}  # the level's status numbers


class Record(dict):
    """The facts of a line (or of an object's lines) by name, as the dump writes them."""

    def parts(self, key):
        """A value's items as written ([] for an empty value)."""
        value = self[key]
        return value.split(",") if value else []

    def number(self, key):
        return float(self[key])

    def whole(self, key):
        return int(self[key])

    def numbers(self, key):
        return [float(item) for item in self.parts(key)]

    def refs(self, key):
        """A list of references ("live:3") as (list, index) pairs; "none" and "gone" as None."""
        out = []
        for item in self.parts(key):
            place, _, index = item.partition(":")
            out.append((place, int(index)) if index else None)
        return out


class StateObject(Record):
    """One object of the level's lists: its list ("live" or "dead"), its place in it, its kind
    and its facts by name, and its orders (a Record each), first first."""

    def __init__(self, place, index):
        super().__init__()
        self.place = place
        self.index = index
        self.orders = []

    @property
    def kind(self):
        return self["kind"]


class State:
    """One dump: the frame it was taken after, the level's facts and the objects."""

    def __init__(self, frame):
        self.frame = frame
        self.level = Record()
        self.objects = []

    def live(self, *kinds):
        """The live objects, of the given kinds (all when none is given), in list order."""
        return [o for o in self.objects if o.place == "live" and (not kinds or o.kind in kinds)]

    def find(self, ref):
        """The object a (list, index) reference names, or None."""
        return next((o for o in self.objects if ref and (o.place, o.index) == ref), None)

    @property
    def status(self):
        """"playing", "lost" or "won"."""
        return STATUS.get(self.level.whole("status"), "over")


def _words(line):
    record = Record()
    for word in line.split():
        key, equals, value = word.partition("=")
        if not equals or not key:
            raise ValueError("the dump line %r has a word without a name: %r" % (line, word))
        record[key] = value
    return record


def parse(text):
    """The state of the first dump in a replay's output; ValueError when there is none or a
    line does not read."""
    head = "replay: state after frame "
    start = text.find(head)
    if start < 0:
        raise ValueError("no state dump in the text")
    lines = text[start:].split("\n")
    state = State(int(lines[0][len(head):].split()[0]))
    current = None
    for line in lines[1:]:
        if line.startswith("replay: end of state"):
            return state
        if not line.strip():
            continue
        record = _words(line)
        if line.startswith(" "):
            if current is None:
                raise ValueError("the dump line %r follows no object" % line)
            if "order" in record:
                current.orders.append(record)
            else:
                current.update(record)
        elif "live" in record or "dead" in record:
            place = "live" if "live" in record else "dead"
            current = StateObject(place, int(record.pop(place)))
            current.update(record)
            state.objects.append(current)
        else:
            current = None
            state.level.update(record)
    raise ValueError("the state dump is cut off")


def replay(binary, recording, frame="end", cwd=None):
    """Replays a recording headless and reads its state after the frame ("end": the last);
    (State, None), or (None, a line saying why not)."""
    env = dict(os.environ, VAULTKEEP_REPLAY_DUMP=str(frame))
    env.pop("DISPLAY", None)
    out = subprocess.run([binary, "--replay", recording, "--headless"], env=env, cwd=cwd,
                         stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
    if out.returncode != 0:
        return None, "the replay gave status %d" % out.returncode
    try:
        return parse(out.stdout.decode(errors="replace")), None
    except ValueError as e:
        return None, str(e)
