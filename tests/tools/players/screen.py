"""What the players of the real window see and how their hand reaches it: screenshots of the
game's window through the X connection, input through xdotool, and the readers of a picture
(the map's walls and floors, the health bars, the sprites' colours and the rings under them,
the medkits, the "Paused" banner, the end message, the HUD's countdown) and a tracker that
follows figures from one picture to the next.
"""
import math
import struct
import subprocess
import zlib

import numpy as np
from Xlib import X, display

from .policy import (END_LOST, END_MESSAGE, END_WORDS, H, HUD_LINE, HUD_LINE_END_GAP,
                     LEVEL_SECONDS, MAP_X, MAP_Y, PANEL_SHADE, TILE, W)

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
        x0, y0, x1, y1 = END_MESSAGE
        band = self.rgb[y0:y1, x0:x1]
        white = band.min(axis=2) > 240
        white &= ~static_white[y0:y1, x0:x1]
        widest = 0
        for row in white:
            xs = np.nonzero(row)[0]
            if len(xs) > 12:
                widest = max(widest, int(xs[-1] - xs[0]))
        if widest < END_WORDS:
            return None
        return "lost" if widest > END_LOST else "won"


class Countdown:
    """Reads the HUD's countdown ("Time Remaining: m:ss"), the last four glyphs of its line.

    The script knows no font: it learns the digits' shapes from the countdown itself, which
    starts at 3:00 and loses a second each second of play, and then reads them by shape."""

    def __init__(self):
        self.shapes = []  # of (bool array, digit): the glyphs learnt so far
        self.learnt = []  # digits learnt since the caller last looked, for its log

    @staticmethod
    def glyphs(rgb):
        x0, y0, x1, y1 = HUD_LINE
        ink = rgb[y0:y1, x0:x1].min(axis=2) > 170
        cols = np.nonzero(ink.any(axis=0))[0]
        if len(cols) == 0:
            return []
        # A column without ink separates two glyphs (the stencil cuts run slanted). The line
        # ends at the first gap wider than a word space: the pause banner follows it there.
        gaps = np.diff(cols)
        wide = np.nonzero(gaps > HUD_LINE_END_GAP)[0]
        if len(wide):
            cols = cols[:wide[0] + 1]
            gaps = gaps[:wide[0]]
        breaks = np.nonzero(gaps > 1)[0]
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
        self.lost = {}       # id -> a squad unit as last seen before it went out of view

    def name(self, u):
        """The id of a figure that no track took."""
        # No unit joins the squad during a level, so a squad figure that shows anew is one
        # that was covered for a while (or whose bar could not be read): the nearest of those
        # out of view.
        lost = list(self.lost) if u["side"] != "intruder" else []
        if lost:
            tid = min(lost, key=lambda t: math.hypot(u["x"] - self.lost[t]["x"],
                                                      u["y"] - self.lost[t]["y"]))
            del self.lost[tid]
            return tid
        self.next += 1
        return self.next - 1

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
                u["id"] = self.name(u)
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
        for t, v in self.tracks.items():
            if clock - v["clock"] >= REMEMBER and v["side"] != "intruder":
                self.lost[t] = v
        self.tracks = {t: v for t, v in self.tracks.items() if clock - v["clock"] < REMEMBER}
        for tid in self.tracks.keys() - taken_t - {u["id"] for u in sight.units}:
            sight.units.append(dict(self.tracks[tid], ghost=True))
