"""Defends the levels of a running game window for the golden-replay recordings.

scripts/record-replays.sh starts the game with --record and hands its window to this script,
which plays from the title screen until the given number of levels has ended (each level won
is left with the click that loads the next one) and exits 0 when the last of them was won.

It plays like a careful player who uses the pause, not like a person racing the clock: every
SLICE seconds of play it pauses the level with Space, looks at the paused game, gives the squad
its orders with boxes and clicks, and resumes. Everything reaches the game through the X server
as a player's hand would, so the recording is of real play in the real window.

What it looks at: with --recording (the file the game records to), the exact paused state,
from a headless replay of the recording so far and the game's state dump; otherwise the
screenshot, through the screen readers of screen.py (health bars, rings, door lights),
which lose figures in a crowded fight. The end of a level and the pause banner are always read
from the screen.

The orders, those of the human-paced player of the tests: when a unit sees an intruder close
by, a badly hurt unit steps back to a medkit near it, the engineers mend broken doors near
their posts if no intruder is near them, and all the others, in one box, shoot at one intruder
until it falls. With no fight on, a hurt unit heals, an engineer mends the broken door nearest
its post, and a unit that strayed walks back to its post.

  tests/tools/record-player.py --window WID [--levels N] [--log FILE] [--recording FILE]
                               [--binary PROGRAM]
"""
import argparse
import math
import os
import sys
import time
import types

import numpy as np

from .policy import (BOX_MARGIN_ONE, END_CLICK, ENGAGE, FIX_REACH, FIX_SAFE, FIX_WAIT,
                     HEAL_BELOW, HEAL_WAIT_RECORD, LEVEL_SECONDS, MAP_X, MAP_Y, REATTACK,
                     RECORD_BOX_MARGIN, RECORD_SAME_TARGET, RECORD_SLICE, RECORD_SQUAD_GONE,
                     RECORD_SQUAD_JUMP, RETREAT_BELOW, RETREAT_REACH, RETURN_WAIT, STRAY, TILE,
                     TITLE_REST)
from . import statedump
from .screen import Sight, Window, write_png
from .screenplayer import ROOT, Player

SLICE = float(os.environ.get("VK_RECORD_SLICE", RECORD_SLICE))  # seconds of play between pauses
SHOTS = os.environ.get("VK_RECORD_SHOTS")  # a folder for the picture of every pause
ORANGE = np.array([255, 144, 0])  # a broken door's lights


def dist(a, b):
    """The distance of two window points."""
    return math.hypot(a[0] - b[0], a[1] - b[1])


def at(figure):
    """A figure's centre in window pixels."""
    return figure["x"], figure["y"]


class Defender(Player):
    """One level's defence: the screen readers of the screen player, orders of its own."""

    def __init__(self, window, log, recording=None, binary=None):
        super().__init__(window, True, log, None)
        self.recording = recording  # the game's recording, for the exact view
        self.binary = binary
        self.next_figure = 1000000
        self.orders = {}  # squad id -> (kind, target id or point, level seconds when given)
        self.focus = (None, -1e9)  # ((intruder id, place) the squad shoots at, when ordered)

    def begin(self, limit=60.0):
        """Waits for the level's first picture (the squad's bars) and learns its map; False
        when none came."""
        began = time.monotonic()
        while time.monotonic() - began < limit:
            rgb = self.win.grab()
            first = Sight(rgb, time.monotonic(), self)
            if any(u["side"] != "intruder" for u in first.units) and first.end is None:
                break
            time.sleep(0.05)
        else:
            return False
        self.start_level(rgb, first)
        # The squad as the level starts it, each unit at its post: its kind read once from the
        # clear first picture, its place then followed from pause to pause.
        self.squad = [{"id": n, "x": u["x"], "y": u["y"], "side": u["side"], "health": u["health"],
                       "post": (u["x"], u["y"]), "seen_at": 0.0}
                      for n, u in enumerate(u for u in first.units if u["side"] != "intruder")]
        self.log("squad %s, medkits %s" % (
            [(u["id"], u["side"], u["x"], u["y"]) for u in self.squad], self.medkits))
        return True

    def follow_squad(self, now):
        """Matches the squad's figures on the picture to the units known, nearest first; a
        unit not seen for a while has fallen. The units still standing, with their places."""
        figures = [u for u in now.units if u["side"] != "intruder" and "ghost" not in u]
        pairs = sorted((dist(at(f), at(k)), i, j)
                       for i, f in enumerate(figures) for j, k in enumerate(self.squad))
        used_f, used_k = set(), set()
        for d, i, j in pairs:
            if d > RECORD_SQUAD_JUMP or i in used_f or j in used_k:
                continue
            used_f.add(i)
            used_k.add(j)
            f, k = figures[i], self.squad[j]
            k.update(x=f["x"], y=f["y"], seen_at=self.clock, health=f["health"] if f["whole"]
                     else min(k["health"], max(f["health"], 1)))
        self.squad = [k for k in self.squad if self.clock - k["seen_at"] < RECORD_SQUAD_GONE]
        return [k for j, k in enumerate(self.squad) if j in used_k]

    def broken_doors(self, now):
        """The centres of the doors whose two lights show orange (a door drawn across its
        tile lights its left and right edges, one drawn down it its top and bottom)."""
        if hasattr(now, "broken"):
            return now.broken
        rgb = now.rgb
        found = []
        for ty in range(self.map.rows):
            for tx in range(self.map.cols):
                x, y = MAP_X + TILE * tx, MAP_Y + TILE * ty
                for a, b in (((x + 1, y + 10), (x + 30, y + 20)), ((x + 10, y + 1), (x + 20, y + 30))):
                    if all(np.abs(rgb[py, px].astype(int) - ORANGE).max() < 40 for px, py in (a, b)):
                        found.append((x + 16, y + 16))
        return found

    def exact_view(self, sight):
        """What the paused game holds, exactly: the recording so far (its last frame may still
        be being written, so it stops a frame short) replayed headless to its end, where the
        game's state dump lists every unit, intruder and door. The figures take the screen
        readers' form, in window pixels; None when the replay fails."""
        with open(self.recording) as f:
            text = f.read()
        body = text[:text.rfind("\nf ") + 1]
        frames = body.count("\nf ")
        path = self.recording + ".now"
        with open(path, "w") as f:
            f.write(body + "end %d\n" % frames)
        state, why = statedump.replay(self.binary, path, "end", cwd=ROOT)
        if state is None:
            self.log("no exact view: %s" % why)
            return None
        # What looked like the banner may have been the end message over it.
        view = types.SimpleNamespace(rgb=sight.rgb, units=[], broken=[],
                                     paused=state.level["paused"] == "1",
                                     end=None if state.status == "playing" else state.status)
        for o in state.live("unit", "intruder"):
            if o.whole("health") == 0:
                continue
            x, y = o.numbers("at")
            self.next_figure += 1
            view.units.append({
                "id": self.next_figure, "x": int(x + 11 + MAP_X), "y": int(y + 11 + MAP_Y),
                "health": o.whole("health"), "whole": True,
                "side": "intruder" if o.kind == "intruder" else
                ("engineer" if o["type"] == "1" else "trooper")})
        for o in state.live("door"):
            if o["broken"] == "1":
                x, y = o.numbers("at")
                view.broken.append((int(x + 16 + MAP_X), int(y + 16 + MAP_Y)))
        return view

    def order(self, unit, kind, target, point, why):
        """Selects the one unit with a small box round it and clicks the point."""
        m = BOX_MARGIN_ONE
        self.win.drag(unit["x"] - m, unit["y"] - m, unit["x"] + m, unit["y"] + m)
        time.sleep(0.03)
        self.win.click(*point)
        time.sleep(0.03)
        self.commands += 2
        self.orders[unit["id"]] = (kind, target, self.clock)
        self.log("unit %d (%s, health %d at %d, %d): %s, click %d, %d" % (
            unit["id"], unit["side"], unit["health"], unit["x"], unit["y"], why, point[0], point[1]))

    def free_point(self, point, now):
        """Whether a click there lands on the floor: no figure or medkit under it."""
        return not any(abs(o["x"] - point[0]) < 14 and abs(o["y"] - point[1]) < 14
                       for o in now.units) and \
            not any(abs(k[0] - point[0]) < 18 and abs(k[1] - point[1]) < 18 for k in self.medkits)

    def attack(self, group, threats, intruders, now, seen_ids, healing):
        """Sends the fighters at one intruder: the one they already shoot at, found again by
        its name or, when the tracker lost it behind another figure, by its place; or else the
        threat nearest them. The order is given again after a while, as an attack ends when
        the target steps out of the unit's sight."""
        target = None
        focus, focus_time = self.focus
        if focus is not None:
            fid, fat = focus
            target = next((t for t in threats if t["id"] == fid), None) or min(
                (t for t in intruders if dist(at(t), fat) < RECORD_SAME_TARGET),
                key=lambda t: dist(at(t), fat), default=None)
        fresh = target is None
        if fresh:
            target = min(threats, key=lambda t: min(dist(at(t), at(u)) for u in group))
        if not (fresh or self.clock - focus_time >= REATTACK) or "ghost" in target:
            self.focus = ((target["id"], at(target)), focus_time)
            return
        self.focus = ((target["id"], at(target)), self.clock)
        # One box round the group where its units were last seen and round every figure of
        # the squad on the picture that is not a healing unit: a unit hidden behind another
        # may have moved on since it was last told apart, but it stands in a crowd that shows.
        ids = {u["id"] for u in group}
        points = [at(u) for u in group] + [
            at(f) for f in now.units if f["side"] != "intruder" and "ghost" not in f and
            not any(k["id"] not in ids and dist(at(k), at(f)) < 6 for k in self.squad)]
        x0 = min(p[0] for p in points) - RECORD_BOX_MARGIN
        y0 = min(p[1] for p in points) - RECORD_BOX_MARGIN
        x1 = max(p[0] for p in points) + RECORD_BOX_MARGIN
        y1 = max(p[1] for p in points) + RECORD_BOX_MARGIN
        self.win.drag(x0, y0, x1, y1)
        time.sleep(0.03)
        x, y = self.aim_point(target, now)
        self.win.click(x, y)
        time.sleep(0.03)
        self.commands += 2
        self.log("units %s: attack intruder %d at %d, %d (box %d, %d to %d, %d)" % (
            [u["id"] for u in group], target["id"], x, y, x0, y0, x1, y1))
        # Whoever else the box took along: a healing unit goes back to its medkit, any other
        # shoots with the rest.
        for u in self.squad:
            if x0 < u["x"] < x1 and y0 < u["y"] < y1:
                kind, aim, _ = self.orders.get(u["id"], (None, None, 0))
                if healing(u):
                    if u["id"] in seen_ids:
                        self.order(u, "heal", aim, aim, "back to the medkit")
                else:
                    self.orders[u["id"]] = ("attack", target["id"], self.clock)

    def fix(self, u, broken, intruders):
        """Sends an engineer to the broken door nearest its post, if one is close to the post
        and no intruder is near that door; True when it did."""
        post = u["post"]
        doors = [d for d in broken if dist(d, post) < FIX_REACH and
                 not any(dist(d, at(t)) < FIX_SAFE for t in intruders)]
        if not doors:
            return False
        door = min(doors, key=lambda d: dist(d, post))
        self.order(u, "fix", door, door, "fix the door at %d, %d" % door)
        return True

    def command_all(self, now):
        seen = self.follow_squad(now)
        seen_ids = {u["id"] for u in seen}
        squad = self.squad  # those not in sight just now stand where they were last seen
        # Those hidden just now count for finding a target again, not as new threats.
        intruders = [u for u in now.units if u["side"] == "intruder" and u.get("seen", 9) >= 2]

        def healing(u):
            kind, _, when = self.orders.get(u["id"], (None, None, -1e9))
            return kind == "heal" and u["health"] < 100 and self.clock - when < HEAL_WAIT_RECORD

        def fixing(u, broken):
            kind, door, when = self.orders.get(u["id"], (None, None, -1e9))
            return kind == "fix" and self.clock - when < FIX_WAIT and door in broken

        # Intruders a unit sees close by are fought; farther ones come closer by themselves,
        # and an attack order walks the unit right up to its target.
        threats = [t for t in intruders if "ghost" not in t and any(
            dist(at(u), at(t)) < ENGAGE and self.map.can_see(at(u), at(t)) for u in squad)]
        if threats:
            # A badly hurt unit steps back to a medkit close by.
            for u in seen:
                if u["health"] <= RETREAT_BELOW and len(squad) > 1 and not healing(u):
                    kit = self.medkit_for(u, RETREAT_REACH)
                    if kit:
                        self.order(u, "heal", kit, kit, "step back to heal")
            # An engineer that no intruder is near mends a broken door meanwhile; everybody
            # else shoots at one intruder until it falls.
            broken = self.broken_doors(now)
            for u in seen:
                if u["side"] == "engineer" and not healing(u) and not fixing(u, broken):
                    self.fix(u, broken, intruders)
            fighters = [u for u in squad if not healing(u) and not fixing(u, broken)] or squad
            self.attack(fighters, threats, intruders, now, seen_ids, healing)
            return
        self.focus = (None, -1e9)
        broken = self.broken_doors(now)
        for u in seen:
            kind, aim, when = self.orders.get(u["id"], (None, None, -1e9))
            age = self.clock - when
            if healing(u):
                continue
            if u["health"] < HEAL_BELOW:
                kit = self.medkit_for(u, 1e9)
                if kit:
                    self.order(u, "heal", kit, kit, "heal")
                    continue
            post = u["post"]
            if fixing(u, broken):
                continue
            if u["side"] == "engineer" and self.fix(u, broken, intruders):
                continue
            if dist(at(u), post) > STRAY and not (kind == "post" and age < RETURN_WAIT) and \
                    self.free_point(post, now):
                self.order(u, "post", post, post, "back to its post")

    def wait_banner(self, shown, limit=2.0):
        """Looks until the paused banner shows (or is gone); the last sight, or None."""
        began = time.monotonic()
        while time.monotonic() - began < limit:
            sight = self.look()
            if sight.end:
                return sight
            if sight.paused == shown:
                return sight
            time.sleep(0.01)
        return None

    def defend(self, limit):
        """Plays until the level ends; "won", "lost" or "still running"."""
        began = time.monotonic()
        while time.monotonic() - began < limit:
            now = self.look()
            if now.end:
                self.log("the level ended: %s" % now.end)
                return now.end
            self.spaced = True
            self.win.key("space")
            paused = self.wait_banner(True)
            if paused is None or paused.end:
                # The level ended between the look and the key: no click may follow, as a
                # click on the end message moves on.
                continue
            self.pauses += 1
            if self.recording:
                paused = self.exact_view(paused) or paused
                if paused.end:
                    self.log("the level ended: %s (the game's state says so)" % paused.end)
                    return paused.end
                if not paused.paused:
                    continue
            if SHOTS:
                write_png(os.path.join(SHOTS, "%04d.png" % self.pauses), paused.rgb)
                self.log("picture %04d" % self.pauses)
            self.command_all(paused)
            self.win.key("space")
            self.wait_banner(False)
            time.sleep(SLICE)
        return "still running"


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    ap.add_argument("--window", required=True, help="the game window's X id")
    ap.add_argument("--levels", type=int, default=1)
    ap.add_argument("--log", help="file for every order given")
    ap.add_argument("--recording", help="the file the game records to, for the exact view")
    ap.add_argument("--binary", default=os.path.join(ROOT, "build", "vaultkeep"),
                    help="the game, to replay the recording so far")
    args = ap.parse_args()
    window = Window(args.window)
    log = open(args.log, "w") if args.log else None
    window.xdo("mousemove", "--window", window.wid, *TITLE_REST, "key", "Return")
    outcome = None
    for level in range(1, args.levels + 1):
        if level > 1:
            # A click on the end message of a won level loads the next one.
            window.click(*END_CLICK)
            time.sleep(1.0)
        defender = Defender(window, log, args.recording, args.binary)
        if not defender.begin():
            print("level %d: no squad on the screen" % level, file=sys.stderr)
            return 1
        outcome = defender.defend(LEVEL_SECONDS * 6)
        print("level %d: %s (%d pauses, %d commands)" % (level, outcome, defender.pauses,
                                                         defender.commands), flush=True)
        if outcome != "won":
            break
        time.sleep(1.0)
    if log:
        log.close()
    return 0 if outcome == "won" else 1


if __name__ == "__main__":
    sys.exit(main())
