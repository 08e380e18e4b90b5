#!/usr/bin/env python3
"""Plays level 1 of the real game window with a person's limits and tells how it ended.

It knows only what screenshots of the window show (the health bars, the colours of the
sprites, the selection rings, the medkits, the end message), acts on what it saw 0.7 s
earlier, gives at most one command (a box selection or a click) per 0.7 s, and moves the
mouse with xdotool. It does not pause. A run lasts up to the level's three minutes.

Usage: scripts/screen-player.py [runs]   (default 3; needs DISPLAY, a built build/vaultkeep,
xdotool and ImageMagick's import; scripts/with-display.sh gives a display when there is none)
Prints one line per run and "won N of M" at the end. Exit status 0 when at least two thirds
of the runs were won.
"""
import math
import os
import re
import subprocess
import sys
import tempfile
import time

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
BINARY = os.environ.get("VK_BINARY", os.path.join(ROOT, "build", "vaultkeep"))
W, H = 1280, 768
MAP_X, MAP_Y = 32, 64            # where the level view draws the map's top-left corner
REACTION = 0.7                   # seconds between seeing and acting, and between commands
ENGAGE = 288                     # intruders closer than this to a squad unit are fought
HEAL_BELOW, RETREAT_BELOW, RETREAT_REACH = 70, 40, 160
STRAY = 96
REATTACK = 2.0
TRACK = 160                      # how far a followed unit may have moved between two looks
GREEN_RUN = re.compile(rb"(?:\x00\xff\x00){6,}")


def run(*args, **kw):
    return subprocess.run(args, check=True, stdout=subprocess.PIPE, **kw).stdout


class Screen:
    """One screenshot of the window as packed RGB rows."""

    def __init__(self, window):
        ppm = run("import", "-silent", "-window", window, "-depth", "8", "ppm:-")
        # P6 header: magic, width, height and maximum, each followed by one whitespace byte.
        m = re.match(rb"P6\s+(\d+)\s+(\d+)\s+(\d+)\s", ppm)
        self.w, self.h = int(m.group(1)), int(m.group(2))
        self.px = ppm[m.end():]
        self.time = time.monotonic()

    def at(self, x, y):
        i = 3 * (int(y) * self.w + int(x))
        return self.px[i], self.px[i + 1], self.px[i + 2]

    def units(self):
        """Every unit with a health bar: dicts of centre, health and side (found once)."""
        if not hasattr(self, "found"):
            self.found = self.find_units()
        return [dict(u) for u in self.found]

    def find_units(self):
        runs = {}
        for y in range(MAP_Y - 12, self.h, 2):
            row = self.px[3 * y * self.w: 3 * (y + 1) * self.w]
            for m in GREEN_RUN.finditer(row):
                if m.start() % 3:
                    continue
                x, n = m.start() // 3, (m.end() - m.start()) // 3
                runs.setdefault(x, []).append((y, n))
        found = []
        for x, rows in runs.items():
            rows.sort()
            used = set()
            for y, n in rows:
                if y in used:
                    continue
                # The green fill is 4 rows tall over a black strip; its first row lies 10 above
                # the unit's top-left corner.
                top = y
                while top - 1 >= 0 and self.at(x, top - 1) == (0, 255, 0):
                    top -= 1
                for yy in range(top, top + 4):
                    used.add(yy)
                if n > 22:
                    continue
                cx, cy = x + 11, top + 10 + 11
                if cy + 11 >= self.h:
                    continue
                side = self.side(cx, cy)
                if side:
                    found.append({"x": cx, "y": cy, "health": round(100 * n / 22), "side": side})
        return found

    def side(self, cx, cy):
        blue = yellow = red = 0
        for dy in range(-8, 9, 2):
            for dx in range(-8, 9, 2):
                r, g, b = self.at(cx + dx, cy + dy)
                if b > 150 and r < 110 and g < 170:
                    blue += 1
                elif r > 200 and g > 130 and b < 90:
                    yellow += 1
                elif r > 170 and g < 100 and b < 90:
                    red += 1
        if max(blue, yellow, red) < 3:
            return None
        if red > blue and red > yellow:
            return "intruder"
        return "engineer" if yellow > blue else "trooper"

    def selected(self, u):
        hits = 0
        for k in range(12):
            a = k * math.pi / 6
            r, g, b = self.at(u["x"] + 17.3 * math.cos(a), u["y"] + 17.3 * math.sin(a))
            hits += g > 200 and r < 160 and b < 180
        return hits >= 3

    def outdoors(self, u):
        grass = 0
        for k in range(8):
            a = k * math.pi / 4
            x, y = int(u["x"] + 26 * math.cos(a)), int(u["y"] + 26 * math.sin(a))
            if 0 <= x < self.w and 0 <= y < self.h:
                r, g, b = self.at(x, y)
                grass += g > r + 25 and g > b + 25
        return grass >= 2

    def medkits(self):
        found = []
        for ty in range(MAP_Y, self.h - 32, 32):
            for tx in range(MAP_X, self.w - 32, 32):
                white = red = 0
                for y in range(ty + 2, ty + 30, 2):
                    for x in range(tx + 2, tx + 30, 2):
                        r, g, b = self.at(x, y)
                        white += r > 230 and g > 230 and b > 230
                        red += r > 180 and g < 80 and b < 80
                if white > 60 and red > 4:
                    found.append((tx + 16, ty + 16))
        return found

    def message(self):
        """None while the level runs; "won" or "lost" once its end message shows."""
        xs = [x for x in range(300, 980, 2) for y in range(374, 384, 2)
              if min(self.at(x, y)) > 245]
        if len(xs) < 20:
            return None
        return "lost" if max(xs) - min(xs) > 330 else "won"

    def map_right_edge_present(self, x):
        r, g, b = self.at(x, 300)
        return r + g + b > 150


class Player:
    def __init__(self, window):
        self.window = window
        self.history = []      # of Screen, newest last
        self.last_command = 0.0
        self.posts = []        # squad starting centres
        self.medkits = []
        self.tasks = {}        # post index -> ("heal", (x, y)) while healing
        self.target = None
        self.target_time = 0.0
        self.sent_back = {}
        self.commands = 0
        self.started = time.monotonic()
        self.last_box = None

    def xdo(self, *args):
        run("xdotool", *args)

    def trace(self, text):
        if os.environ.get("VK_SCREEN_TRACE"):
            print("  %6.2f s  %s" % (time.monotonic() - self.started, text), flush=True)

    def click(self, x, y):
        self.trace("click %d, %d" % (x, y))
        self.xdo("mousemove", "--window", self.window, str(int(x)), str(int(y)))
        self.xdo("click", "1")
        self.commands += 1

    def drag(self, x0, y0, x1, y1):
        self.trace("drag %d, %d to %d, %d" % (x0, y0, x1, y1))
        self.xdo("mousemove", "--window", self.window, str(int(x0)), str(int(y0)))
        self.xdo("mousedown", "1")
        self.xdo("mousemove", "--window", self.window, str(int((x0 + x1) / 2)),
                 str(int((y0 + y1) / 2)))
        self.xdo("mousemove", "--window", self.window, str(int(x1)), str(int(y1)))
        self.xdo("mouseup", "1")
        self.commands += 1

    def squad_of(self, screen):
        """The squad units on a screen, each matched to the nearest post it can be."""
        units = [u for u in screen.units() if u["side"] != "intruder"]
        return units

    def ident(self, unit, squad_now):
        """The same unit on the current screen: the nearest one of its kind."""
        best, far = None, float(TRACK)
        for u in squad_now:
            d = math.hypot(u["x"] - unit["x"], u["y"] - unit["y"])
            if d < far:
                best, far = u, d
        return best

    def select(self, units, now_squad, tight):
        wanted = [self.ident(u, now_squad) for u in units]
        wanted = [u for u in wanted if u]
        if not wanted:
            return False
        key = tuple(sorted(self.post_of(u) for u in wanted))
        selected = sum(u["sel"] for u in now_squad)
        if all(u["sel"] for u in wanted):
            # A group may have others along; a single unit must be alone, unless the last box
            # was drawn round it and still took a neighbour (then the neighbour comes too).
            if not tight or selected == len(wanted) or self.last_box == key:
                return False
        m = 5 if tight else 12
        x0 = min(u["x"] for u in wanted) - m
        y0 = min(u["y"] for u in wanted) - m
        x1 = max(u["x"] for u in wanted) + m
        y1 = max(u["y"] for u in wanted) + m
        self.drag(x0, y0, x1, y1)
        self.last_box = key
        return True

    def post_of(self, unit):
        return min(range(len(self.posts)),
                   key=lambda i: math.hypot(self.posts[i][0] - unit["x"],
                                            self.posts[i][1] - unit["y"]))

    def decide(self, known, now):
        squad = self.squad_of(known)
        now_all = now.units()
        now_squad = [u for u in now_all if u["side"] != "intruder"]
        for u in now_squad:
            u["sel"] = now.selected(u)
        if not squad or not now_squad:
            return False
        intruders = [u for u in known.units() if u["side"] == "intruder" and
                     not known.outdoors(u)]
        now_intruders = [u for u in now_all if u["side"] == "intruder"]
        # Healing ends when the bar is full again.
        for i in list(self.tasks):
            unit = min(now_squad, key=lambda u: math.hypot(u["x"] - self.posts[i][0],
                                                           u["y"] - self.posts[i][1]))
            if unit["health"] >= 100:
                del self.tasks[i]
        healing = set(self.tasks)
        threats = [t for t in intruders
                   if any(math.hypot(t["x"] - u["x"], t["y"] - u["y"]) < ENGAGE for u in squad)]
        self.trace("squad %s, intruders inside %d, threats %d" % (
            [(u["x"], u["y"], u["health"], u.get("sel")) for u in now_squad], len(intruders),
            len(threats)))
        t_now = time.monotonic()
        if threats:
            # A badly hurt unit steps back to the medkit beside the post; the rest fight on.
            for u in squad:
                i = self.post_of(u)
                kit = self.nearest_medkit(u, RETREAT_REACH)
                if u["health"] <= RETREAT_BELOW and len(squad) > 1 and kit and i not in self.tasks:
                    self.tasks[i] = ("heal", kit, False)
                    healing.add(i)
            for i, (kind, kit, ordered) in list(self.tasks.items()):
                if not ordered:
                    unit = min(now_squad, key=lambda u: math.hypot(u["x"] - self.posts[i][0],
                                                                   u["y"] - self.posts[i][1]))
                    if self.select([unit], now_squad, True):
                        return True
                    self.click(*kit)
                    self.tasks[i] = (kind, kit, True)
                    return True
            fighters = [u for u in squad if self.post_of(u) not in healing] or squad
            if self.select(fighters, now_squad, False):
                return True
            target = None
            if self.target:
                target = min(threats, key=lambda t: math.hypot(t["x"] - self.target[0],
                                                               t["y"] - self.target[1]))
                if math.hypot(target["x"] - self.target[0], target["y"] - self.target[1]) > TRACK:
                    target = None
            if target is None:
                target = min(threats, key=lambda t: min(math.hypot(t["x"] - u["x"],
                                                                   t["y"] - u["y"])
                                                        for u in squad))
                fresh = True
            else:
                fresh = t_now - self.target_time > REATTACK
            # The hand follows the intruder on the current screen.
            aim = min(now_intruders, default=None,
                      key=lambda t: math.hypot(t["x"] - target["x"], t["y"] - target["y"]))
            # An intruder walks up to 130 px in 0.7 s; the nearest one to where it was seen is
            # the one the eye has followed.
            if fresh and aim and math.hypot(aim["x"] - target["x"], aim["y"] - target["y"]) < TRACK:
                self.click(*self.aim_point(aim, now_all))
                self.target = (aim["x"], aim["y"])
                self.target_time = t_now
                return True
            if self.target:
                self.target = (target["x"], target["y"])
            return False
        self.target = None
        for i, (kind, kit, ordered) in list(self.tasks.items()):
            if not ordered:
                unit = min(now_squad, key=lambda u: math.hypot(u["x"] - self.posts[i][0],
                                                               u["y"] - self.posts[i][1]))
                if self.select([unit], now_squad, True):
                    return True
                self.click(*kit)
                self.tasks[i] = (kind, kit, True)
                return True
        for u in squad:
            i = self.post_of(u)
            if u["health"] < HEAL_BELOW and i not in self.tasks:
                kit = self.nearest_medkit(u, 1e9)
                if kit:
                    self.tasks[i] = ("heal", kit, False)
                    self.select([u], now_squad, True)
                    return True
        for u in squad:
            i = self.post_of(u)
            px, py = self.posts[i]
            if i in self.tasks or math.hypot(u["x"] - px, u["y"] - py) < STRAY:
                continue
            if t_now - self.sent_back.get(i, 0) < 5:
                continue
            if self.select([u], now_squad, True):
                return True
            self.click(px, py)
            self.sent_back[i] = t_now
            return True
        free = [u for u in squad if self.post_of(u) not in self.tasks]
        return bool(free) and self.select(free, now_squad, False)

    def aim_point(self, target, others):
        """A spot of the intruder that no other unit covers: a click picks the first object
        under the pointer, and the squad's own units come first."""
        for dy in (0, 4, -4, 8, -8):
            for dx in (0, 4, -4, 8, -8):
                x, y = target["x"] + dx, target["y"] + dy
                if not any(o is not target and abs(o["x"] - x) < 11 and abs(o["y"] - y) < 11
                           for o in others if (o["x"], o["y"]) != (target["x"], target["y"])):
                    return x, y
        return target["x"], target["y"]

    def nearest_medkit(self, u, within):
        kits = [k for k in self.medkits if math.hypot(k[0] - u["x"], k[1] - u["y"]) < within]
        return min(kits, default=None, key=lambda k: math.hypot(k[0] - u["x"], k[1] - u["y"]))

    def play(self, limit=200.0):
        # The level screen may take a moment to show; the squad's health bars tell it is up.
        for _ in range(100):
            first = Screen(self.window)
            self.posts = [(u["x"], u["y"]) for u in self.squad_of(first)]
            if self.posts:
                break
            time.sleep(0.1)
        if not self.posts:
            return "no squad on the screen", 0.0
        start = time.monotonic()
        self.medkits = first.medkits()
        while time.monotonic() - start < limit:
            screen = Screen(self.window)
            self.history.append(screen)
            outcome = screen.message()
            if outcome:
                return outcome, time.monotonic() - start
            # What it knows is the newest screen at least 0.7 s old.
            old = [s for s in self.history if screen.time - s.time >= REACTION]
            self.history = self.history[-40:]
            if old and screen.time - self.last_command >= REACTION:
                if self.decide(old[-1], screen):
                    self.last_command = time.monotonic()
        return "still running", time.monotonic() - start


def one_run(number):
    home = tempfile.mkdtemp(prefix="vk-screen-")
    env = dict(os.environ, HOME=home, SDL_AUDIODRIVER=os.environ.get("SDL_AUDIODRIVER", "dummy"))
    game = subprocess.Popen([BINARY], cwd=ROOT, env=env, stdout=subprocess.DEVNULL,
                            stderr=subprocess.DEVNULL)
    try:
        window = None
        for _ in range(300):
            ids = subprocess.run(["xdotool", "search", "--name", "^Vaultkeep$"],
                                 stdout=subprocess.PIPE, stderr=subprocess.DEVNULL).stdout.split()
            for wid in ids:
                geo = run("xdotool", "getwindowgeometry", wid).decode()
                if "1280x768" in geo:
                    window = wid.decode()
            if window:
                break
            time.sleep(0.1)
        if not window:
            return False, "no window"
        time.sleep(1.0)
        # The title screen: Return starts level 1, as the README says.
        run("xdotool", "key", "--window", window, "Return")
        time.sleep(1.5)
        player = Player(window)
        outcome, seconds = player.play()
        won = outcome == "won"
        if won:
            # A click moves on: level 2 is wider, so the map now reaches further right.
            time.sleep(0.5)
            player.click(640, 700)
            time.sleep(1.5)
            won = Screen(window).map_right_edge_present(1150)
        shot = os.path.join(tempfile.gettempdir(), "screen-player-run%d.png" % number)
        subprocess.run(["import", "-silent", "-window", window, shot])
        return won, "%s after %.0f s, %d commands (last screen: %s)" % (
            outcome, seconds, player.commands, shot)
    finally:
        game.kill()
        game.wait()


def main():
    runs = int(sys.argv[1]) if len(sys.argv) > 1 else 3
    wins = 0
    for n in range(1, runs + 1):
        won, text = one_run(n)
        wins += won
        print("run %d: %s" % (n, text), flush=True)
    print("won %d of %d" % (wins, runs))
    return 0 if 3 * wins >= 2 * runs else 1


if __name__ == "__main__":
    sys.exit(main())
