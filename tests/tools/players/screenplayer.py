"""Plays a level of the real game window with a person's limits, from screenshots only.

What it knows is what screenshots of the window show: the health bars, the colours of the
sprites and of the rings under them, the medkits, the map's walls and floors, the "Paused"
banner, the countdown and the end message. It acts on what it saw 0.7 s earlier, gives at
most one command (a box selection, a click or the Space key) per 0.7 s of real time, paused or
not, and moves the mouse and presses keys through X with xdotool. With the pause (the default)
it stops the level whenever a new intruder comes into view and then once a second of a fight,
selects and orders while the level stands still, and resumes. Its thresholds are those of
policy.txt, which the human-paced player of the tests reads too.

With --newcomer it plays as the newcomer of the human-paced player instead (same eyes, hand and
pace, other decisions): it selects the whole squad but the units it sent to a medkit, attacks
the nearest intruder that a squad unit sees and stays on it while it is in sight, sends a unit
below newcomer_heal_below to the nearest medkit as the crow flies, pauses when a new intruder
shows and resumes when it has nothing to order; it knows nothing of posts, doors or ways.
--assists writes an options file into the run's home folder that switches on the three
assists (the squad returns fire, attacks follow their target, units spread out on a move).

Usage:
  scripts/with-display.sh tests/tools/screen-player.py [--level N] [--runs N] [--no-pause]
                                                       [--shots DIR] [--log FILE]
                                                       [--newcomer] [--assists]
It needs DISPLAY (scripts/with-display.sh gives a private Xvfb), a built build/vaultkeep (or
VK_BINARY), xdotool and the Debian packages python3-xlib and python3-numpy (the [test] list of
scripts/packages.txt). Each run starts the game with an empty home folder; --level 2 puts
level 2 in that per-user folder as level1.png, so it is played first (its HUD then says
"Level: 1"). It prints one line per run and "won N of M" at the end; --log FILE writes every
decision of run N to FILE.runN, stamped with the player's level clock and the HUD's countdown
as read, and --shots DIR saves the picture of every command to DIR/runN/ (the banner's
darkening undone). Exit status 0 when at least two thirds of the runs were won.
"""
import argparse
import math
import os
import shutil
import signal
import subprocess
import sys
import tempfile
import time

import numpy as np

from .policy import (BOX_MARGIN_GROUP, BOX_MARGIN_ONE, ENGAGE, H, HEAL_BELOW,
                     HEAL_WAIT_SCREEN, LEVEL_SECONDS, NEWCOMER_HEAL_BELOW, PAUSE_EVERY,
                     REACTION, REATTACK, MAP_Y, RETREAT_BELOW, RETREAT_REACH, RETURN_WAIT, STRAY, TITLE_REST, W)
from .screen import Countdown, MapView, Sight, Tracker, Window, write_png

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(os.path.dirname(HERE)))
BINARY = os.environ.get("VK_BINARY", os.path.join(ROOT, "build", "vaultkeep"))
# The newcomer takes a unit sent to a medkit back after this long if it never gets there, and
# counts it there within this distance of the kit.
NEWCOMER_HEAL_STUCK = 15.0
AT_MEDKIT = 24
# The options file lines that switch every assist on (read when a level starts).
ASSISTS = ("Game_SquadReturnsFire=1", "Game_AttackFollowsTarget=1", "Game_SpreadOnMove=1")


class Player:
    """The decisions, those of the human-paced player of the tests: what it knows is the
    picture of 0.7 s ago, its hand follows the figures on the newest one, and each command
    waits 0.7 s after the one before."""

    def __init__(self, window, pause, log, shots, newcomer=False):
        self.win = window
        self.pause_allowed = pause
        self.newcomer = newcomer  # whether it plays the newcomer's decisions
        self.log_file = log
        self.shots = shots
        self.tracker = Tracker()
        self.history = []       # of Sight, newest last, the last few seconds
        self.last_command = -1e9
        self.commands = 0
        self.pauses = 0
        self.looks = 0          # screenshots taken
        self.countdown = Countdown()
        self.hud = None         # seconds left as the HUD last showed them
        self.near_end = False   # whether the HUD has shown the last seconds
        self.clock = 0.0        # level seconds played, counted from the screenshots
        self.start_rgb = None   # the first screenshot of the level, no banner on it
        self.panel = None       # (x0, y0, x1, y1) of the paused banner's panel, once seen
        self.banner_ink = None  # the banner's words in that box, as a mask
        self.spaced = False     # whether Space was pressed yet
        self.static_white = np.zeros((H, W), dtype=bool)
        self.posts = {}         # squad id -> its starting centre
        self.tasks = {}         # squad id -> [kind, (x, y), ordered at (level s) or None]
        self.sent_back = {}     # squad id -> level seconds when sent to its post
        self.handled = set()    # intruder ids already answered with a pause
        self.last_box = None
        self.last_was_box = False
        self.target = None      # intruder id last ordered attacked
        self.target_time = -1e9
        self.resumed = -1e9     # level seconds at the last resume

    def log(self, text):
        hud = "-:--" if self.hud is None else "%d:%02d" % (self.hud // 60, self.hud % 60)
        line = "%6.1f s  HUD %s  %s" % (self.clock, hud, text)
        if self.log_file:
            self.log_file.write(line + "\n")
            self.log_file.flush()

    def banner_over(self, rgb):
        """Whether the "Paused" banner shows: a panel in the band above the map that darkens
        it."""
        if self.start_rgb is None:
            return False
        if self.panel:
            # The banner's words where they stood the first time: the end message's panel
            # darkens the picture too, but has other words.
            x0, y0, x1, y1 = self.panel
            ink = rgb[y0:y1, x0:x1].min(axis=2) > 240
            return ink[self.banner_ink].mean() > 0.9
        if not self.spaced:
            return False
        # The first time after a Space, the panel is found where most of the band above the
        # map turned much darker (the band's tread plate is dark itself, but never black).
        now = rgb[:MAP_Y].astype(np.float32).sum(axis=2)
        before = self.start_rgb[:MAP_Y].astype(np.float32).sum(axis=2)
        dark = (now < 0.6 * before) & (before > 40)
        rows = np.nonzero(dark.sum(axis=1) > 100)[0]
        if len(rows) < 30:
            return False
        cols = np.nonzero(dark[rows].sum(axis=0) > 0.6 * len(rows))[0]
        if len(cols) < 100:
            return False
        self.panel = (int(cols[0]), int(rows[0]), int(cols[-1]) + 1, int(rows[-1]) + 1)
        x0, y0, x1, y1 = self.panel
        self.banner_ink = rgb[y0:y1, x0:x1].min(axis=2) > 240
        self.log("the paused banner's panel spans %d, %d to %d, %d" % self.panel)
        return True

    def command(self, text, action, *args):
        # A click just after the level ended would skip its message (a click moves on), so
        # the hand stops when the newest picture shows the end.
        last = Sight(self.win.grab(), time.monotonic(), self)
        if last.end:
            self.history.append(last)
            self.log("no %s: the level has ended" % text)
            return
        self.log(text)
        self.last_was_box = action == self.win.drag
        action(*args)
        self.commands += 1
        if self.shots:
            write_png(os.path.join(self.shots, "%03d.png" % self.commands),
                      self.history[-1].rgb)

    def space(self, why):
        self.spaced = True
        self.command("Space (%s)" % why, self.win.key, "space")

    def select(self, units, now, allow_more):
        """Draws a box round the units where they stand now, unless the rings already show
        them selected (with allow_more, together with others); True when it did."""
        by_id = {u["id"]: u for u in now.units}
        wanted = [by_id[u["id"]] for u in units if u["id"] in by_id]
        if not wanted:
            return False
        key = tuple(sorted(u["id"] for u in wanted))
        selected = [u["id"] for u in now.units if u.get("sel")]
        if all(u["sel"] for u in wanted):
            if allow_more or len(selected) == len(wanted) or self.last_box == key:
                return False
        elif self.last_box == key and self.last_was_box:
            # The same box twice without the rings showing it: two figures stand so close
            # that the rings cannot be told apart; the hand goes on with what it has.
            return False
        m = BOX_MARGIN_ONE if len(wanted) == 1 else BOX_MARGIN_GROUP
        x0, y0 = min(u["x"] for u in wanted) - m, min(u["y"] for u in wanted) - m
        x1, y1 = max(u["x"] for u in wanted) + m, max(u["y"] for u in wanted) + m
        self.command("select %s with a box %d, %d to %d, %d" % (list(key), x0, y0, x1, y1),
                     self.win.drag, x0, y0, x1, y1)
        self.last_box = key
        return True

    def aim_point(self, target, now):
        """A spot of the intruder that no other figure or medkit covers: a click picks the first
        object under the pointer."""
        for dy in (0, 4, -4, 8, -8):
            for dx in (0, 4, -4, 8, -8):
                x, y = target["x"] + dx, target["y"] + dy
                covered = any(o["id"] != target["id"] and abs(o["x"] - x) < 12 and
                              abs(o["y"] - y) < 12 for o in now.units)
                covered |= any(abs(k[0] - x) < 17 and abs(k[1] - y) < 17 for k in self.medkits)
                if not covered:
                    return x, y
        return target["x"], target["y"]

    def medkit_for(self, unit, within):
        kits = [k for k in self.medkits if math.hypot(k[0] - unit["x"], k[1] - unit["y"]) < within
                and self.map.reachable((unit["x"], unit["y"]), k)]
        return min(kits, default=None, key=lambda k: math.hypot(k[0] - unit["x"], k[1] - unit["y"]))

    def resume(self, now, why):
        if not now.paused:
            return False
        self.space("resume: " + why)
        self.resumed = self.clock
        return True

    def pending(self, now, heal_only):
        """Gives the order that waits for its unit's selection; True when it gave a command."""
        by_id = {u["id"]: u for u in now.units}
        for uid, task in self.tasks.items():
            if task[2] is not None or (heal_only and task[0] != "heal") or uid not in by_id:
                continue
            if self.select([by_id[uid]], now, False):
                return True
            self.command("unit %d to the medkit at %d, %d" % (uid, task[1][0], task[1][1]),
                         self.win.click, *task[1])
            task[2] = self.clock
            return True
        return False

    def decide(self, known, now):
        now_ids = {u["id"] for u in now.units}
        squad = [u for u in known.units if u["side"] != "intruder" and u["id"] in now_ids]
        # A figure that showed on only a screenshot or two was a trick of the light (a bar
        # half hidden, a burst of sparks over a sprite).
        intruders = [u for u in known.units if u["side"] == "intruder" and u["seen"] >= 3]
        if not squad:
            return self.resume(now, "no squad left")
        for uid in list(self.tasks):
            unit = next((u for u in known.units if u["id"] == uid), None)
            ordered = self.tasks[uid][2]
            # Healing takes under two seconds once there; a bar that reads full ends it, and
            # so does the time, as a covered bar may never show the unit full.
            if unit is None or uid not in now_ids or ordered is not None and (
                    unit["health"] >= 100 or self.clock - ordered > HEAL_WAIT_SCREEN):
                del self.tasks[uid]
        threats = [t for t in intruders
                   if any(math.hypot(t["x"] - u["x"], t["y"] - u["y"]) < ENGAGE and
                          self.map.can_see((u["x"], u["y"]), (t["x"], t["y"])) for u in squad)]
        if threats:
            fresh = [t["id"] for t in threats if t["id"] not in self.handled and "ghost" not in t]
            self.handled.update(fresh)
            if self.pause_allowed and not now.paused and (
                    fresh or self.clock - self.resumed >= PAUSE_EVERY):
                self.pauses += 1
                self.space("pause: %s" % ("intruder %s in sight at %s" % (
                    fresh, [(t["x"], t["y"]) for t in threats if t["id"] in fresh])
                    if fresh else "the fight goes on"))
                return True
            if self.pending(now, True):
                return True
            for u in squad:
                if u["health"] > RETREAT_BELOW or u["id"] in self.tasks or len(squad) < 2:
                    continue
                kit = self.medkit_for(u, RETREAT_REACH)
                if kit:
                    self.log("unit %d (health %d) is to step back to heal" % (u["id"], u["health"]))
                    self.tasks[u["id"]] = ["heal", kit, None]
                    return self.pending(now, True)
            target = next((t for t in threats if t["id"] == self.target), None)
            if target is None:
                target = min(threats, key=lambda t: min(
                    math.hypot(t["x"] - u["x"], t["y"] - u["y"]) for u in squad))
            fighters = [u for u in squad if self.tasks.get(u["id"], ["-"])[0] != "heal"] or squad
            if self.select(fighters, now, True):
                return True
            aim = next((t for t in now.units if t["id"] == target["id"] and "ghost" not in t),
                       None)
            if aim and (target["id"] != self.target or self.clock - self.target_time > REATTACK):
                x, y = self.aim_point(aim, now)
                self.command("attack intruder %d at %d, %d (health %d)" % (
                    aim["id"], x, y, aim["health"]), self.win.click, x, y)
                for u in fighters:
                    self.tasks.pop(u["id"], None)
                self.send_healers_again(now)
                self.target, self.target_time = target["id"], self.clock
                return True
            return self.resume(now, "orders given")
        self.target = None
        if now.paused:
            return self.resume(now, "no intruder in sight")
        if self.pending(now, False):
            return True
        for u in squad:
            if u["health"] >= HEAL_BELOW or u["id"] in self.tasks:
                continue
            kit = self.medkit_for(u, 1e9)
            if kit:
                self.log("unit %d (health %d) is to heal at %d, %d" % (
                    u["id"], u["health"], kit[0], kit[1]))
                self.tasks[u["id"]] = ["heal", kit, None]
                return self.pending(now, False)
        for u in squad:
            post = self.posts.get(u["id"])
            if post is None or u["id"] in self.tasks or \
                    math.hypot(u["x"] - post[0], u["y"] - post[1]) < STRAY:
                continue
            if self.clock - self.sent_back.get(u["id"], -1e9) < RETURN_WAIT:
                continue
            if self.select([u], now, False):
                return True
            self.command("unit %d back to its post at %d, %d" % (u["id"], post[0], post[1]),
                         self.win.click, *post)
            self.sent_back[u["id"]] = self.clock
            return True
        free = [u for u in squad if u["id"] not in self.tasks]
        return bool(free) and self.select(free, now, True)

    def send_healers_again(self, now):
        # A healing unit that the fighters' box took along was sent to fight too: send it
        # again.
        for uid, task in self.tasks.items():
            if any(u["id"] == uid and u.get("sel") for u in now.units):
                task[2] = None
                del task[3:]  # the newcomer's arrival at the kit, to be seen again

    def decide_newcomer(self, known, now):
        """The newcomer's decisions on the picture of 0.7 s ago; True when it gave a command."""
        now_ids = {u["id"] for u in now.units}
        squad = [u for u in known.units if u["side"] != "intruder" and u["id"] in now_ids]
        intruders = [u for u in known.units if u["side"] == "intruder" and u["seen"] >= 3]
        if not squad:
            return self.resume(now, "no squad left")
        # A new intruder on the screen is worth a stop, wherever it stands.
        fresh = [t["id"] for t in intruders if t["id"] not in self.handled and "ghost" not in t]
        self.handled.update(fresh)
        if fresh and self.pause_allowed and not now.paused:
            self.pauses += 1
            self.space("pause: intruder %s shows at %s" % (
                fresh, [(t["x"], t["y"]) for t in intruders if t["id"] in fresh]))
            return True
        # A heal ends when the bar reads full, or once the unit has stood at its medkit for a
        # while (another figure may cover the bar, and a kit heals in under two seconds), or
        # when the walk there seems stuck; a unit still hurt is then sent again. The wait is
        # counted from the arrival: a unit taken back on the way would never get there.
        for uid in list(self.tasks):
            unit = next((u for u in known.units if u["id"] == uid), None)
            task = self.tasks[uid]
            ordered = task[2]
            if unit is not None and ordered is not None and len(task) == 3 and math.hypot(
                    unit["x"] - task[1][0], unit["y"] - task[1][1]) < AT_MEDKIT:
                task.append(self.clock)
            arrived = task[3] if len(task) > 3 else None
            if unit is None or uid not in now_ids or ordered is not None and (
                    unit["health"] >= 100 or self.clock - ordered > NEWCOMER_HEAL_STUCK or
                    arrived is not None and self.clock - arrived > HEAL_WAIT_SCREEN):
                del self.tasks[uid]
        # A badly hurt unit walks to the nearest medkit as the crow flies, ways or not.
        for u in squad:
            if u["health"] >= NEWCOMER_HEAL_BELOW or u["id"] in self.tasks or not self.medkits:
                continue
            kit = min(self.medkits, key=lambda k: math.hypot(k[0] - u["x"], k[1] - u["y"]))
            self.log("unit %d (health %d) is to heal at %d, %d" % (
                u["id"], u["health"], kit[0], kit[1]))
            self.tasks[u["id"]] = ["heal", kit, None]
            break
        if self.pending(now, True):
            return True
        # Everyone else fires at the nearest intruder a squad unit sees, and stays on it while
        # it is in sight.
        fighters = [u for u in squad if u["id"] not in self.tasks]
        seen = [t for t in intruders
                if any(self.map.can_see((u["x"], u["y"]), (t["x"], t["y"])) for u in squad)]
        target = next((t for t in seen if t["id"] == self.target), None)
        if target is None and seen:
            target = min(seen, key=lambda t: min(
                math.hypot(t["x"] - u["x"], t["y"] - u["y"]) for u in squad))
        if target is None or not fighters:
            self.target = None
            return self.resume(now, "nothing to order")
        if self.select(fighters, now, True):
            return True
        aim = next((t for t in now.units if t["id"] == target["id"] and "ghost" not in t), None)
        if aim and (target["id"] != self.target or self.clock - self.target_time > REATTACK):
            x, y = self.aim_point(aim, now)
            self.command("attack intruder %d at %d, %d (health %d)" % (
                aim["id"], x, y, aim["health"]), self.win.click, x, y)
            self.send_healers_again(now)
            self.target, self.target_time = target["id"], self.clock
            return True
        return self.resume(now, "orders given")

    def look(self):
        rgb = self.win.grab()
        when = time.monotonic()
        sight = Sight(rgb, when, self)
        if self.history:
            # The level stood still from some moment between a running and a paused picture.
            running = (not self.history[-1].paused) + (not sight.paused)
            self.clock += (when - self.history[-1].time) * running / 2
        self.looks += 1
        self.tracker.follow(sight, self.clock)
        shown = self.countdown.read(rgb, LEVEL_SECONDS - self.clock)
        if self.countdown.learnt:
            self.log("learnt the HUD's digit %s from the countdown at %.2f s left" % (
                self.countdown.learnt, LEVEL_SECONDS - self.clock))
            self.countdown.learnt = []
        if shown is not None:
            self.hud = shown
        self.history.append(sight)
        self.history = [s for s in self.history if when - s.time < 3]
        return sight

    def start_level(self, rgb, first):
        """Learns the level from its first picture (no banner on it) and the sight of it: the
        map, the medkits, and the figures the tracker starts from."""
        self.start_rgb = rgb
        self.map = MapView(rgb, first.units)
        self.medkits = self.map.medkits()
        for kx, ky in self.medkits:
            self.static_white[ky - 16:ky + 16, kx - 16:kx + 16] = True
        self.tracker.follow(first, 0.0)
        self.history.append(first)

    def play(self, limit):
        # The title screen: Return starts the first level; a busy machine may show the title
        # late, so the key is pressed again until the squad's health bars show. The player's
        # clock starts with the first picture of the level, so it looks at once.
        for attempt in range(60 * 4):
            if attempt % 60 == 0:
                self.win.xdo("mousemove", "--window", self.win.wid, *TITLE_REST, "key", "Return")
            rgb = self.win.grab()
            first = Sight(rgb, time.monotonic(), self)
            if any(u["side"] != "intruder" for u in first.units):
                break
        else:
            return "no squad on the screen"
        self.start_level(rgb, first)
        self.posts = {u["id"]: (u["x"], u["y"]) for u in first.units if u["side"] != "intruder"}
        self.log("squad %s, medkits %s, open tiles %d" % (
            [(u["id"], u["side"], u["x"], u["y"]) for u in first.units],
            self.medkits, int(self.map.open.sum())))
        began = time.monotonic()
        while time.monotonic() - began < limit:
            before = self.hud
            now = self.look()
            if self.hud is not None and self.hud <= 5:
                self.near_end = True
            if self.near_end and self.hud is not None and self.hud >= LEVEL_SECONDS - 5:
                # The countdown is back at the start: the end went by unseen and a click
                # moved on. The same map again means the level was replayed after a loss.
                again = MapView(now.rgb, now.units)
                same = (again.open == self.map.open).mean() > 0.97
                now.end = "lost" if same else "won"
                self.log("the countdown started again on %s map" % ("the same" if same else
                                                                    "another"))
                self.hud = before  # the level's last reading, for the report
            if now.end:
                self.log("the level ended: %s" % now.end)
                if self.shots:
                    write_png(os.path.join(self.shots, "end.png"), now.rgb)
                return now.end
            old = [s for s in self.history if now.time - s.time >= REACTION]
            if old and now.time - self.last_command >= REACTION:
                decide = self.decide_newcomer if self.newcomer else self.decide
                if decide(old[-1], now):
                    self.last_command = time.monotonic()
            time.sleep(0.005)
        return "still running"


def find_window(pid):
    """The window of the game process (another game may share the display)."""
    for _ in range(300):
        ids = subprocess.run(["xdotool", "search", "--pid", str(pid), "--name", "^Vaultkeep$"],
                             stdout=subprocess.PIPE, stderr=subprocess.DEVNULL).stdout.split()
        for wid in ids:
            geo = subprocess.run(["xdotool", "getwindowgeometry", wid],
                                 stdout=subprocess.PIPE).stdout.decode()
            if "%dx%d" % (W, H) in geo:
                return wid.decode()
        time.sleep(0.1)
    return None


def one_run(args, number):
    home = tempfile.mkdtemp(prefix="vk-screen-")
    config = os.path.join(home, ".config", "quillmoss")
    os.makedirs(config)
    if args.level != 1:
        # A level file in the per-user folder replaces the shipped one (see the README), so
        # the later level is played first without winning the ones before it.
        shutil.copy(os.path.join(ROOT, "assets", "level%d.png" % args.level),
                    os.path.join(config, "level1.png"))
    if args.assists:
        with open(os.path.join(config, "options"), "w") as f:
            f.write("".join(line + "\n" for line in ASSISTS))
    env = dict(os.environ, HOME=home, SDL_AUDIODRIVER=os.environ.get("SDL_AUDIODRIVER", "dummy"))
    game = subprocess.Popen([BINARY], cwd=ROOT, env=env, stdout=subprocess.DEVNULL,
                            stderr=subprocess.DEVNULL)
    shots = None
    if args.shots:
        shots = os.path.join(args.shots, "run%d" % number)
        os.makedirs(shots, exist_ok=True)
    log = open(args.log + ".run%d" % number, "w") if args.log else None
    try:
        wid = find_window(game.pid)
        if not wid:
            return False, "no window"
        window = Window(wid)
        time.sleep(1.0)
        player = Player(window, args.pause, log, shots, args.newcomer)
        began = time.monotonic()
        outcome = player.play(LEVEL_SECONDS * 4)
        real = time.monotonic() - began
        played = player.clock if player.hud is None else LEVEL_SECONDS - player.hud
        return outcome == "won", "%s after %.0f s of level time (the HUD's countdown; %.0f s " \
            "real), %d commands, %d pauses, %.0f screenshots a second" % (
                outcome, played, real, player.commands, player.pauses, player.looks / real)
    finally:
        if log:
            log.close()
        game.kill()
        game.wait()


def main():
    # A stop from outside still ends the game it started (through one_run's finally).
    signal.signal(signal.SIGTERM, lambda *_: sys.exit(1))
    ap = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    ap.add_argument("--level", type=int, default=1, choices=(1, 2))
    ap.add_argument("--runs", type=int, default=3)
    ap.add_argument("--no-pause", dest="pause", action="store_false",
                    help="play without the Space pause")
    ap.add_argument("--shots", help="folder for a screenshot at every command")
    ap.add_argument("--log", help="file stem for the decisions of each run (.runN appended)")
    ap.add_argument("--newcomer", action="store_true",
                    help="play the newcomer's decisions instead of the expert's")
    ap.add_argument("--assists", action="store_true",
                    help="switch the three assists on in the run's options file")
    args = ap.parse_args()
    wins = 0
    for n in range(1, args.runs + 1):
        won, text = one_run(args, n)
        wins += won
        print("run %d: %s" % (n, text), flush=True)
    print("won %d of %d" % (wins, args.runs))
    return 0 if 3 * wins >= 2 * args.runs else 1


if __name__ == "__main__":
    sys.exit(main())
