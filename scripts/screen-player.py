#!/usr/bin/python3
"""Plays a level of the real game window with a person's limits, from screenshots only.

What it knows is what screenshots of the window show: the health bars, the colours of the
sprites and of the rings under them, the medkits, the map's walls and floors, the "Paused"
banner, the countdown and the end message. It acts on what it saw 0.7 s earlier, gives at
most one command (a box selection, a click or the Space key) per 0.7 s of real time, paused or
not, and moves the mouse and presses keys through X with xdotool. With the pause (the default)
it stops the level whenever a new intruder comes into view and then once a second of a fight,
selects and orders while the level stands still, and resumes.

Usage:
  scripts/with-display.sh scripts/screen-player.py [--level N] [--runs N] [--no-pause]
                                                   [--shots DIR] [--log FILE]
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
import struct
import subprocess
import sys
import tempfile
import time
import zlib

import numpy as np
from Xlib import X, display

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
BINARY = os.environ.get("VK_BINARY", os.path.join(ROOT, "build", "vaultkeep"))
W, H = 1280, 768
MAP_X, MAP_Y, TILE = 32, 64, 32  # where the level view draws the map, and its tile size
LEVEL_SECONDS = 180
REACTION = 0.7        # seconds between seeing and acting, and between two commands
ENGAGE = 224          # intruders a squad unit sees closer than this are fought
HEAL_BELOW = 70       # a unit below this goes to a medkit once no intruder is in sight
RETREAT_BELOW = 40    # in a fight, a unit this hurt steps back to a medkit this close
RETREAT_REACH = 160
HEAL_WAIT = 4.0       # level seconds after which a unit sent to heal counts as free again
STRAY = 96            # a unit farther than this from its post walks back when all is quiet
PAUSE_EVERY = 1.0     # seconds of play in a fight between two pauses
REATTACK = 2.0        # level seconds after which the same attack order is given again
RETURN_WAIT = 5.0     # level seconds a unit sent back to its post is given to get there
PANEL_SHADE = 0.45    # the banners' panel keeps this much of what lies beneath
TRACK_JUMP = 48       # how far a figure may move between two screenshots and still be itself
REMEMBER = 1.0        # seconds of play a covered figure is still believed where it was


def write_png(path, rgb):
    """Writes an RGB array as a PNG, so that a person can look at what the player saw."""
    h, w, _ = rgb.shape
    raw = b"".join(b"\x00" + rgb[y].tobytes() for y in range(h))

    def chunk(kind, data):
        return (struct.pack(">I", len(data)) + kind + data +
                struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF))

    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, 8, 2, 0, 0, 0))
                + chunk(b"IDAT", zlib.compress(raw, 1)) + chunk(b"IEND", b""))


class Window:
    """The game's window: screenshots through the X connection, input through xdotool."""

    def __init__(self, wid):
        self.wid = wid
        self.x = display.Display()
        self.win = self.x.create_resource_object("window", int(wid))

    def grab(self):
        """The window's pixels now, as an H x W x 3 RGB array (a few milliseconds)."""
        img = self.win.get_image(0, 0, W, H, X.ZPixmap, 0xFFFFFFFF)
        bgrx = np.frombuffer(img.data, dtype=np.uint8).reshape(H, W, 4)
        return np.ascontiguousarray(bgrx[:, :, 2::-1])

    def xdo(self, *args):
        subprocess.run(["xdotool"] + [str(a) for a in args], check=True)

    def click(self, x, y):
        self.xdo("mousemove", "--window", self.wid, int(x), int(y), "click", "1")

    def drag(self, x0, y0, x1, y1):
        mx, my = int((x0 + x1) / 2), int((y0 + y1) / 2)
        self.xdo("mousemove", "--window", self.wid, int(x0), int(y0), "mousedown", "1",
                 "sleep", "0.02", "mousemove", "--window", self.wid, mx, my, "sleep", "0.02",
                 "mousemove", "--window", self.wid, int(x1), int(y1), "sleep", "0.02",
                 "mouseup", "1")

    def key(self, name):
        # The pointer stays over the window, which therefore keeps the keyboard focus.
        self.xdo("key", name)


class MapView:
    """The level's tiles as the first screenshot shows them: what blocks sight and walking."""

    def __init__(self, rgb, units):
        cols, rows = (W - MAP_X) // TILE, (H - MAP_Y) // TILE
        self.cols, self.rows = cols, rows
        tiles = rgb[MAP_Y:MAP_Y + rows * TILE, MAP_X:MAP_X + cols * TILE].astype(np.float32)
        tiles = tiles.reshape(rows, TILE, cols, TILE, 3).transpose(0, 2, 1, 3, 4)
        tiles = tiles.reshape(rows, cols, TILE * TILE, 3)
        mean = tiles.mean(axis=2)
        spread = tiles.std(axis=2).mean(axis=2)
        r, g, b = mean[..., 0], mean[..., 1], mean[..., 2]
        grass = (g > r + 15) & (g > b + 25)
        floor = spread < 22
        # Medkits (white with a red cross) and the secret (warm gold and red) are walked on.
        white = (tiles.min(axis=3) > 225).sum(axis=2)
        red = ((tiles[..., 0] > 180) & (tiles[..., 1] < 80) & (tiles[..., 2] < 80)).sum(axis=2)
        self.medkit = (white > 150) & (red > 20)
        secret = (r > g + 20) & (r > b + 30)
        self.open = grass | floor | self.medkit | secret
        self.grass = grass
        for u in units:
            tx, ty = self.tile_of(u["x"], u["y"])
            if 0 <= tx < cols and 0 <= ty < rows:
                self.open[ty, tx] = True

    def tile_of(self, x, y):
        return int(math.floor((x - MAP_X) / TILE)), int(math.floor((y - MAP_Y) / TILE))

    def blocked(self, tx, ty):
        return not (0 <= tx < self.cols and 0 <= ty < self.rows) or not self.open[ty, tx]

    def medkits(self):
        """The centres of the medkit tiles, in window pixels."""
        ys, xs = np.nonzero(self.medkit)
        return [(MAP_X + TILE * int(x) + 16, MAP_Y + TILE * int(y) + 16) for y, x in zip(ys, xs)]

    def can_see(self, a, b):
        """Whether walls and doors leave a line between two window points (the game's rule:
        the tiles the line crosses, walked cell by cell)."""
        fx, fy = a[0] - MAP_X, a[1] - MAP_Y
        dx, dy = b[0] - a[0], b[1] - a[1]
        length = math.hypot(dx, dy)
        if length == 0:
            return True
        dx, dy = dx / length + 1.1920929e-7, dy / length + 1.1920929e-7
        sx, sy = (-1 if dx < 0 else 1), (-1 if dy < 0 else 1)
        cx, cy = int(math.floor(fx / TILE)), int(math.floor(fy / TILE))
        ex, ey = int(math.floor((b[0] - MAP_X) / TILE)), int(math.floor((b[1] - MAP_Y) / TILE))
        tmx = (TILE * cx - fx + (TILE if sx == 1 else 0)) / dx
        tmy = (TILE * cy - fy + (TILE if sy == 1 else 0)) / dy
        tdx, tdy = sx * (TILE / dx), sy * (TILE / dy)
        if self.blocked(cx, cy):
            return False
        for _ in range((ex - cx) * sx + (ey - cy) * sy):
            if tmy > tmx:
                tmx += tdx
                cx += sx
            else:
                tmy += tdy
                cy += sy
            if self.blocked(cx, cy):
                return False
        return True

    def reachable(self, a, b):
        """Whether a walk leads from one window point to another over open tiles (doors count
        as shut, as their tiles look the same locked or not)."""
        start, goal = self.tile_of(*a), self.tile_of(*b)
        seen, todo = {start}, [start]
        while todo:
            x, y = todo.pop()
            if (x, y) == goal:
                return True
            for n in ((x + 1, y), (x - 1, y), (x, y + 1), (x, y - 1)):
                if n not in seen and not self.blocked(*n):
                    seen.add(n)
                    todo.append(n)
        return False


class Sight:
    """What one screenshot shows: the paused banner, the end message and the units."""

    def __init__(self, rgb, when, player):
        self.time = when
        self.rgb = rgb
        self.paused = player.banner_over(rgb)
        if self.paused:
            # The panel darkens what lies beneath; undo that so that bars and rings read.
            x0, y0, x1, y1 = player.panel
            part = rgb[y0:y1, x0:x1].astype(np.float32) / PANEL_SHADE
            rgb = rgb.copy()
            rgb[y0:y1, x0:x1] = np.clip(part + 0.5, 0, 255).astype(np.uint8)
            self.rgb = rgb
        self.units = self.find_units()
        self.end = None if self.paused else self.end_message(player.static_white)

    def find_units(self):
        a = self.rgb
        r, g, b = a[..., 0].astype(np.int16), a[..., 1].astype(np.int16), a[..., 2]
        green = (g >= 200) & (r <= 60) & (b <= 60)
        black = (r + g + b.astype(np.int16)) <= 30
        # The bar's green starts one pixel inside a black strip 24 x 6.
        corner = np.zeros_like(green)
        corner[1:, 1:] = green[1:, 1:] & ~green[:-1, 1:] & ~green[1:, :-1] & black[:-1, :-1]
        found = []
        for y, x in zip(*np.nonzero(corner)):
            row = green[y, x:x + 23]
            n = int(np.argmin(row)) if not row.all() else 23
            if n > 22 or not green[y:y + 4, x].all():
                continue
            # The bar's black strip frames its left end. Where another figure covers the left
            # end, the visible rest of the green would give a wrong centre: it waits for a
            # clear view. A covered right end hides health, which the tracker then keeps.
            if not (black[y - 1:y + 5, x - 1].all() and black[y - 1, x:x + 4].all() and
                    black[y + 4, x:x + 4].all()):
                continue
            whole = n == 22 or (black[y:y + 4, x + n].all() and black[y - 1, x + n])
            cx, cy = int(x) + 11, int(y) + 21
            if cy + 11 >= H:
                continue
            side = self.side(cx, cy)
            if side:
                found.append({"x": cx, "y": cy, "health": round(100 * n / 22), "side": side,
                              "whole": bool(whole),
                              "sel": side != "intruder" and self.ring(cx, cy, "green") >= 4})
        return found

    def ring(self, cx, cy, colour):
        """How many of 24 points round a unit show its ring's colour (red under intruders,
        light green under selected squad units)."""
        hits = 0
        for k in range(24):
            ang = k * math.pi / 12
            for rad in (16.5, 17.5):
                x, y = int(cx + rad * math.cos(ang)), int(cy + rad * math.sin(ang))
                if not (0 <= x < W and 0 <= y < H):
                    continue
                pr, pg, pb = (int(v) for v in self.rgb[y, x])
                if colour == "green" and pg > 200 and 60 < pr < 150 and 80 < pb < 170:
                    hits += 1
                    break
                if colour == "red" and pr > 190 and pg < 90 and pb < 90:
                    hits += 1
                    break
        return hits

    def side(self, cx, cy):
        body = self.rgb[cy - 8:cy + 9, cx - 8:cx + 9].reshape(-1, 3).astype(np.int16)
        r, g, b = body[:, 0], body[:, 1], body[:, 2]
        blue = int(((b > 150) & (r < 110) & (g < 170)).sum())
        yellow = int(((r > 200) & (g > 130) & (b < 90)).sum())
        red = int(((r > 170) & (g < 100) & (b < 90)).sum())
        if self.ring(cx, cy, "red") >= 6 or (red > blue and red > yellow and red >= 6):
            return "intruder"
        if max(blue, yellow) < 6:
            return None
        return "engineer" if yellow > blue else "trooper"

    def end_message(self, static_white):
        """None while the level runs; "won" or "lost" once the end message shows: the lost
        message ("You Failed with ... try again!") is a long line, the won one short."""
        band = self.rgb[330:440, 300:980]
        white = band.min(axis=2) > 240
        white &= ~static_white[330:440, 300:980]
        widest = 0
        for row in white:
            xs = np.nonzero(row)[0]
            if len(xs) > 12:
                widest = max(widest, int(xs[-1] - xs[0]))
        if widest < 150:
            return None
        return "lost" if widest > 380 else "won"


class Countdown:
    """Reads the HUD's countdown ("Time Remaining: m:ss"), the last four glyphs of its line.

    The script knows no font: it learns the digits' shapes from the countdown itself, which
    starts at 3:00 and loses a second each second of play, and then reads them by shape."""

    def __init__(self):
        self.shapes = []  # of (bool array, digit): the glyphs learnt so far
        self.learnt = []  # digits learnt since the caller last looked, for its log

    @staticmethod
    def glyphs(rgb):
        ink = rgb[8:56, 280:1040].min(axis=2) > 170
        cols = np.nonzero(ink.any(axis=0))[0]
        if len(cols) == 0:
            return []
        # A column without ink separates two glyphs (the stencil cuts run slanted).
        breaks = np.nonzero(np.diff(cols) > 1)[0]
        starts = np.concatenate(([cols[0]], cols[breaks + 1]))
        ends = np.concatenate((cols[breaks], [cols[-1]]))
        out = []
        for x0, x1 in zip(starts, ends):
            part = ink[:, x0:x1 + 1]
            rows = np.nonzero(part.any(axis=1))[0]
            out.append(part[rows[0]:rows[-1] + 1])
        return out

    def match(self, glyph):
        """The digit whose learnt shape the glyph matches clearly better than any other."""
        miss_of = {}
        for shape, d in self.shapes:
            if abs(shape.shape[0] - glyph.shape[0]) > 1 or abs(shape.shape[1] - glyph.shape[1]) > 1:
                continue
            h, w = max(shape.shape[0], glyph.shape[0]), max(shape.shape[1], glyph.shape[1])
            a = np.zeros((h, w), bool)
            b = np.zeros((h, w), bool)
            a[:shape.shape[0], :shape.shape[1]] = shape
            b[:glyph.shape[0], :glyph.shape[1]] = glyph
            miss = (a ^ b).sum() / max(1, (a | b).sum())
            miss_of[d] = min(miss, miss_of.get(d, 1.0))
        ranked = sorted((m, d) for d, m in miss_of.items())
        if not ranked or ranked[0][0] > 0.15:
            return None
        if len(ranked) > 1 and ranked[1][0] < ranked[0][0] + 0.1:
            return None
        return ranked[0][1]

    def read(self, rgb, guess):
        """Seconds left as the HUD shows them, or None when it cannot tell; guess (seconds
        left by the player's own count) teaches it the digits it has not seen yet."""
        g = self.glyphs(rgb)
        if len(g) < 4:
            return None
        digits = [g[-4], g[-2], g[-1]]  # minutes, tens, ones; g[-3] is the colon
        known = [self.match(d) for d in digits]
        if None not in known:
            return known[0] * 60 + known[1] * 10 + known[2]
        fits = []
        # The HUD shows whole seconds left, rounded down; near a change of the shown second
        # the player's own count may be on the other side of it.
        frac = guess - math.floor(guess)
        near = [math.floor(guess)] if 0.25 < frac < 0.75 else \
            [math.floor(guess), math.floor(guess) + (1 if frac >= 0.75 else -1)]
        for value in near:
            if 0 <= value <= LEVEL_SECONDS:
                want = [value // 60, value % 60 // 10, value % 10]
                if all(k is None or k == w for k, w in zip(known, want)):
                    fits.append(want)
        if len(fits) != 1:
            return None
        for glyph, k, w in zip(digits, known, fits[0]):
            if k is None:
                self.shapes.append((glyph, w))
                self.learnt.append(w)
        return fits[0][0] * 60 + fits[0][1] * 10 + fits[0][2]


class Tracker:
    """Follows figures from one screenshot to the next, as an eye does, names them, and keeps
    in mind for a moment a figure that another one covers."""

    def __init__(self):
        self.next = 1
        self.tracks = {}     # id -> the figure as last seen (a unit dict), with "clock"
        self.sightings = {}  # id -> how many screenshots showed it
        self.health = {}     # id -> health its bar last showed whole
        self.kind = {}       # id -> votes for "trooper" / "engineer"

    def follow(self, sight, clock):
        """Names the figures of the sight (their "id") and adds those that were seen less
        than REMEMBER seconds of play ago, marked "ghost", where they were last seen."""
        pairs = []
        for i, u in enumerate(sight.units):
            group = u["side"] == "intruder"
            for tid, t in self.tracks.items():
                reach = min(TRACK_JUMP + 200 * (clock - t["clock"]), 200)
                d = math.hypot(u["x"] - t["x"], u["y"] - t["y"])
                if (t["side"] == "intruder") == group and d < reach:
                    pairs.append((d, i, tid))
        pairs.sort()
        taken_u, taken_t = set(), set()
        for d, i, tid in pairs:
            if i in taken_u or tid in taken_t:
                continue
            sight.units[i]["id"] = tid
            taken_u.add(i)
            taken_t.add(tid)
        for i, u in enumerate(sight.units):
            if i not in taken_u:
                u["id"] = self.next
                self.next += 1
            self.sightings[u["id"]] = u["seen"] = self.sightings.get(u["id"], 0) + 1
            if u["whole"]:
                self.health[u["id"]] = u["health"]
            else:
                u["health"] = max(u["health"], self.health.get(u["id"], 0))
            if u["side"] != "intruder":
                votes = self.kind.setdefault(u["id"], {"trooper": 0, "engineer": 0})
                votes[u["side"]] += 1
                u["side"] = max(votes, key=votes.get)
            self.tracks[u["id"]] = dict(u, clock=clock)
        # A figure not seen for a while is gone (it fell, or left the picture).
        self.tracks = {t: v for t, v in self.tracks.items() if clock - v["clock"] < REMEMBER}
        for tid in self.tracks.keys() - taken_t - {u["id"] for u in sight.units}:
            sight.units.append(dict(self.tracks[tid], ghost=True))


class Player:
    """The decisions, those of the human-paced player of the tests: what it knows is the
    picture of 0.7 s ago, its hand follows the figures on the newest one, and each command
    waits 0.7 s after the one before."""

    def __init__(self, window, pause, log, shots):
        self.win = window
        self.pause_allowed = pause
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
        """Whether the "Paused" banner shows: a panel over the map that darkens it."""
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
        # The first time after a Space, the panel is found where most of the picture turned
        # much darker.
        now = rgb.astype(np.float32).sum(axis=2)
        before = self.start_rgb.astype(np.float32).sum(axis=2)
        dark = (now < 0.6 * before) & (before > 150)
        rows = np.nonzero(dark.sum(axis=1) > 100)[0]
        if len(rows) < 40:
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
        m = 5 if len(wanted) == 1 else 12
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
                    unit["health"] >= 100 or self.clock - ordered > HEAL_WAIT):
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
                # A healing unit the box took along was sent to fight too: send it again.
                for uid, task in self.tasks.items():
                    if any(u["id"] == uid and u.get("sel") for u in now.units):
                        task[2] = None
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
                self.win.xdo("mousemove", "--window", self.win.wid, W // 2, H - 40,
                             "key", "Return")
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
            if now.end:
                self.log("the level ended: %s" % now.end)
                if self.shots:
                    write_png(os.path.join(self.shots, "end.png"), now.rgb)
                return now.end
            old = [s for s in self.history if now.time - s.time >= REACTION]
            if old and now.time - self.last_command >= REACTION:
                if self.decide(old[-1], now):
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
        player = Player(window, args.pause, log, shots)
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
