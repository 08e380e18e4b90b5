"""The player policy's thresholds, from the file that the C++ human-paced player of the tests
reads too (policy.txt here), and the layout of the game's window that the players look at.

python3 -m players.policy prints every threshold as name=value, as read here.
"""
import os
import re

POLICY_FILE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "policy.txt")

_NAME = re.compile(r"[a-z0-9_]+\Z")
_NUMBER = re.compile(r"-?[0-9]+(\.[0-9]+)?\Z")  # the C++ reader takes exactly these too


def parse(text):
    """The thresholds of a policy text by name: "name=value" lines of a plain decimal number,
    '#' lines and blank lines skipped; ValueError naming the line of anything else."""
    values = {}
    for number, raw in enumerate(text.split("\n"), 1):
        line = raw.strip(" \t\r")
        if not line or line.startswith("#"):
            continue
        name, equals, value = line.partition("=")
        name, value = name.strip(" \t\r"), value.strip(" \t\r")
        if not equals or not _NAME.match(name):
            problem = "is no name=value line"
        elif not _NUMBER.match(value):
            problem = "has no plain decimal number"
        elif name in values:
            problem = "names a threshold a second time"
        else:
            values[name] = float(value)
            continue
        raise ValueError("line %d %s: %s" % (number, problem, line))
    return values


def load(path=POLICY_FILE):
    """The thresholds of a policy file by name."""
    with open(path) as f:
        try:
            return parse(f.read())
        except ValueError as e:
            raise ValueError("%s: %s" % (path, e)) from None


VALUES = load()


def value(name):
    """One threshold; a name the file lacks stops the player at once."""
    if name not in VALUES:
        raise KeyError("the player policy %s has no threshold %r" % (POLICY_FILE, name))
    return VALUES[name]


# The thresholds (see policy.txt for what each one means).
REACTION = value("reaction")
ENGAGE = value("engage")
HEAL_BELOW = value("heal_below")
NEWCOMER_HEAL_BELOW = value("newcomer_heal_below")
RETREAT_BELOW = value("retreat_below")
RETREAT_REACH = value("retreat_reach")
STRAY = value("stray")
RETURN_WAIT = value("return_wait")
PAUSE_EVERY = value("pause_every")
REATTACK = value("reattack")
FIX_REACH = value("fix_reach")
FIX_SAFE = value("fix_safe")
FIX_WAIT = value("fix_wait")
BOX_MARGIN_ONE = value("box_margin_one")
BOX_MARGIN_GROUP = value("box_margin_group")
HEAL_WAIT_SCREEN = value("heal_wait_screen")
HEAL_WAIT_RECORD = value("heal_wait_record")
RECORD_SLICE = value("record_slice")
RECORD_BOX_MARGIN = value("record_box_margin")
RECORD_SAME_TARGET = value("record_same_target")
RECORD_SQUAD_JUMP = value("record_squad_jump")
RECORD_SQUAD_GONE = value("record_squad_gone")

# The window's layout, in window pixels (x right, y down).
W, H = 1280, 768
MAP_X, MAP_Y, TILE = 32, 64, 32  # where the level view draws the map, and its tile size
LEVEL_SECONDS = 180               # the countdown's start
# The HUD line above the map; its last four glyphs are the countdown "m:ss" (x0, y0, x1, y1).
# The line ends at the first gap between inked columns wider than this (its word spaces leave
# up to 14 pixels, the pause banner's words follow at least 50 pixels after it).
HUD_LINE = (280, 8, 1040, 56)
HUD_LINE_END_GAP = 30
# The band of the end message centred on the window, and the widths its white words span: a
# line wider than END_WORDS is the message, one wider than END_LOST the long lost message.
END_MESSAGE = (300, 330, 980, 440)
END_WORDS, END_LOST = 150, 380
# The pause banner stands in the band above the map, right of the HUD line, on a black panel,
# 0.55 opaque, so that it keeps this much of what lies beneath; its box is learnt from the
# first pause.
PANEL_SHADE = 0.45
# Below the title's menu items (the lowest at 78% of the height): the pointer rests there
# while Return starts the first level, so that it hovers over no item.
TITLE_REST = (W // 2, H - 40)
# A click on the end message, below its hint line: on a won level it loads the next one.
END_CLICK = (W // 2, H - 60)


def main():
    for name in sorted(VALUES):
        print("%s=%r" % (name, VALUES[name]))
    return 0


if __name__ == "__main__":
    raise SystemExit(main())
