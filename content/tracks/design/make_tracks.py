#!/usr/bin/env python3
"""Lays out the six race tracks and writes assets/tracks/track1.json ... track6.json.

The JSON files are the game's source of truth and may be edited by hand; this script is how they were
first drawn. Each route is a turtle walk of straights and arcs (radius, degrees, banking); two chosen
straights are solved so that the loop closes exactly, and heights come from smooth keyframes along the
line. Run it from anywhere: python3 content/tracks/design/make_tracks.py
"""
import json
import math
import os
import re
import sys

OUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', '..', '..', 'assets', 'tracks')

class Route:
    """Turtle that lays a closed centre line from straights and arcs."""
    def __init__(self, x=0.0, z=0.0, heading=0.0, width=14.0, spacing=25.0, arc_step=15.0):
        self.x, self.z, self.h = x, z, heading
        self.width = width
        self.spacing = spacing
        self.arc_step = arc_step
        self.pts = []  # [x, z, s, width, bank, tag]
        self.s = 0.0
        self.marks = {}
        self.emit(0.0)

    def emit(self, bank, width=None):
        self.pts.append([self.x, self.z, self.s, width or self.width, bank])

    def mark(self, name):
        self.marks[name] = (len(self.pts) - 1, self.s)

    def straight(self, length, width=None):
        n = max(1, round(length / self.spacing))
        d = length / n
        for _ in range(n):
            self.x += math.sin(math.radians(self.h)) * d
            self.z += math.cos(math.radians(self.h)) * d
            self.s += d
            self.emit(0.0, width)
        return self

    def arc(self, radius, angle, bank=0.0, width=None):
        """angle in degrees, positive = right turn."""
        n = max(2, math.ceil(abs(angle) / self.arc_step), math.ceil(abs(math.radians(angle)) * radius / self.spacing))
        da = angle / n
        for _ in range(n):
            # chord of the arc piece
            chord = 2 * radius * math.sin(math.radians(abs(da)) / 2)
            mid = self.h + da / 2
            self.x += math.sin(math.radians(mid)) * chord
            self.z += math.cos(math.radians(mid)) * chord
            self.h += da
            self.s += math.radians(abs(da)) * radius
            self.emit(math.copysign(bank, angle) if bank else 0.0, width)
        return self

    def close(self):
        # last point should coincide with the first: distribute the error and drop it
        ex, ez = self.pts[-1][0] - self.pts[0][0], self.pts[-1][1] - self.pts[0][1]
        total = self.s
        err = math.hypot(ex, ez)
        for p in self.pts:
            f = p[2] / total
            p[0] -= ex * f
            p[1] -= ez * f
        self.pts.pop()
        return err

    def points(self, height=lambda s, i: 0.0, nd=1):
        out = []
        for i, p in enumerate(self.pts):
            y = height(p[2], i)
            row = [round(p[0], nd) + 0.0, round(y, 2) + 0.0, round(p[1], nd) + 0.0]
            if p[3] != self.width or p[4] != 0.0:
                row.append(round(p[3], 1))
            if p[4] != 0.0:
                row.append(round(p[4], 1))
            out.append(row)
        return out

def smooth_keys(keys):
    """keys: [(s, y)] sorted; returns f(s) with smoothstep between keys."""
    def f(s, i=None):
        if s <= keys[0][0]: return keys[0][1]
        for (s0, y0), (s1, y1) in zip(keys, keys[1:]):
            if s <= s1:
                u = (s - s0) / (s1 - s0)
                u = u * u * (3 - 2 * u)
                return y0 + (y1 - y0) * u
        return keys[-1][1]
    return f

def layout(ops, width=12.0, spacing=25.0, free=None, min_free=15.0, name='route', scale=1.0):
    """ops: list of ('S', length) / ('A', radius, angle, bank) / ('W', width) ...
    free: indices of two straights whose lengths are solved so that the loop closes."""
    ops = [list(o) for o in ops]
    for o in ops:
        if o[0] == 'S': o[1] *= scale
        if o[0] == 'A' and o[1] >= 40: o[1] *= scale
    def run(ops):
        r = Route(width=width, spacing=spacing)
        heads = {}
        for k, o in enumerate(ops):
            w = o[3] if o[0] == 'S' and len(o) > 3 else None
            if o[0] == 'S':
                heads[k] = r.h
                if o[1] > 0.01: r.straight(o[1], width=o[2] if len(o) > 2 and o[2] else None)
            elif o[0] == 'A':
                r.arc(o[1], o[2], bank=o[3] if len(o) > 3 else 0.0, width=o[4] if len(o) > 4 else None)
            elif o[0] == 'M':
                r.mark(o[1])
        return r, heads
    if free:
        i, j = free
        saved = ops[i][1], ops[j][1]
        ops[i][1] = ops[j][1] = 0.0
        r, heads = run(ops)
        ex, ez = r.x - r.pts[0][0], r.z - r.pts[0][1]
        di = (math.sin(math.radians(heads[i])), math.cos(math.radians(heads[i])))
        dj = (math.sin(math.radians(heads[j])), math.cos(math.radians(heads[j])))
        det = di[0] * dj[1] - di[1] * dj[0]
        if abs(det) < 0.2: raise SystemExit(f"{name}: free straights are parallel")
        a = (-ex * dj[1] + ez * dj[0]) / det
        b = (-ez * di[0] + ex * di[1]) / det
        if a < min_free or b < min_free or a > 3000 or b > 3000:
            raise SystemExit(f'{name}: cannot close with free straights: {a:.1f}, {b:.1f} (heading end {r.h % 360:.1f})')
        ops[i][1], ops[j][1] = a, b
        print(f'  {name}: free straights {a:.1f} m and {b:.1f} m', file=sys.stderr)
    r, _ = run(ops)
    if abs(((r.h % 360) + 360) % 360) > 0.01 and abs(((r.h % 360) + 360) % 360 - 360) > 0.01:
        raise SystemExit(f'{name}: total turn is {r.h} degrees, not a multiple of 360')
    err = r.close()
    print(f'  route {name}: {len(r.pts)} points, {r.s:.0f} m, closure {err:.2f} m', file=sys.stderr)
    return r


def closed(r, name):
    err = r.close()
    print(f'  route {name}: {len(r.pts)} points, {r.s:.0f} m, closure {err:.2f} m', file=sys.stderr)
    return r

def track1():
    # Harbor: a fast clockwise oval by the docks, and the same oval with an infield loop.
    W = 16.0
    loop = Route(width=W, spacing=30)
    loop.straight(480).arc(150, 180, bank=7).straight(480).arc(150, 180, bank=7)
    closed(loop, 'loop')
    inf = Route(width=W, spacing=30)
    inf.straight(480).arc(150, 180, bank=7).straight(60)
    inf.arc(60, 60, width=14).straight(30, width=14).arc(60, -60, width=14).straight(15, width=14)
    inf.arc(100, -18, width=14).arc(100, 36, width=14).arc(100, -18, width=14)
    inf.straight(15, width=14).arc(60, -60, width=14).straight(30, width=14).arc(60, 60, width=14)
    inf.straight(480 - 60 - (4 * 60 * math.sin(math.radians(60)) + 2 * 30 * math.cos(math.radians(60)) + 30 + 4 * 100 * math.sin(math.radians(18)))).arc(150, 180, bank=7)
    closed(inf, 'infield')
    return {
        "name": "Harbor",
        "scene": 1,
        "step": 2.0,
        "waypointSpacing": 7.0,
        "wall": {"height": 1.8, "offset": 2.5, "thickness": 0.7, "colorA": "#f0f0ee", "colorB": "#c8201c"},
        "look": {"asphalt": "#2e2f33", "shoulder": "#5b5d60", "ground": "#4f8a3a", "embankment": "#6f6152",
                 "gantry": "#1d4f9c"},
        "terrain": {"cell": 10, "margin": 200},
        "routes": {
            "loop": {"width": W, "points": loop.points()},
            "infield": {"width": W, "points": inf.points()},
        },
        "decorations": [
            {"kind": "stand", "side": "left", "from": 60, "to": 470, "spacing": 52, "distance": [3, 5], "size": [8, 11],
             "colors": ["#9aa3ad", "#8c96a0"], "accent": "#1f5fbf"},
            {"kind": "lamp", "side": "both", "from": 0, "to": 520, "spacing": 40, "distance": [1, 1.5], "size": [8, 9],
             "colors": ["#7d8085"], "accent": "#fff2c4"},
            {"kind": "building", "side": "left", "from": 560, "to": 1230, "spacing": 34, "distance": [8, 30], "size": [8, 16],
             "colors": ["#b5533c", "#3b6e8f", "#8d8f5a", "#c9a23f", "#6d4a7a"], "accent": "#d8e4ec"},
            {"kind": "tree", "side": "right", "spacing": 22, "chance": 0.8, "distance": [8, 60], "size": [6, 11],
             "colors": ["#2f6b2a", "#3e7f34", "#275a24"], "accent": "#6b4a2b"},
            {"kind": "tree", "side": "left", "from": 1250, "spacing": 30, "chance": 0.6, "distance": [10, 70], "size": [7, 12],
             "colors": ["#2f6b2a", "#3e7f34"], "accent": "#6b4a2b"},
            {"kind": "cone", "side": "both", "routes": ["infield"], "from": 700, "to": 1100, "spacing": 6, "distance": [0.5, 1],
             "size": [0.9, 1.1], "colors": ["#ff6a13"], "accent": "#f5f5f5"},
        ],
        "layouts": [
            {"name": "Harbor Loop", "route": "loop", "start": 250,
             "bottles": [{"at": 420, "offset": -3, "kind": "NOS1"}, {"at": 980, "offset": 3, "kind": "NOS1"},
                         {"at": 1240, "offset": 0, "kind": "NOS2"}]},
            {"name": "Harbor Infield", "route": "infield", "start": 250,
             "bottles": [{"at": 420, "offset": 3, "kind": "NOS1"}, {"at": 1080, "offset": -2, "kind": "NOS2"}],
             "obstacles": [{"at": 880, "offset": -5.5, "kind": "Mutou"}, {"at": 960, "offset": 5.5, "kind": "Tie"}]},
            {"name": "Harbor Tutorial", "route": "loop", "start": 250, "drivingLines": 2,
             "bottles": [{"at": 1200, "offset": 0, "kind": "NOS1"}],
             "hints": [{"kind": "brake", "at": 220, "length": 8}, {"kind": "drift", "at": 720, "length": 8}]},
        ],
    }


TREES = ["#2f6b2a", "#3e7f34", "#275a24", "#4a8a3c"]
PINES = ["#1f4d24", "#2a5e2c", "#24552a"]
TRUNK = "#6b4a2b"

def track2():
    # Pinewood: a narrow twisting forest road over rolling hills.
    W = 12.0
    ops = [('S', 250), ('A', 60, 100, 4), ('A', 45, -80), ('A', 50, 120, 3), ('S', 60), ('A', 40, -100),
           ('A', 55, 130, 3), ('S', 80), ('A', 45, -90), ('A', 45, 150, 3), ('S', 100), ('A', 60, 80), ('A', 40, -110),
           ('A', 50, 60), ('S', 100), ('A', 70, 100, 4), ('S', 60)]
    r = layout(ops, width=W, spacing=20, free=(7, 14), name='esses', scale=1.0)
    L = r.s
    hill = lambda s, i: 7.0 + 6.0 * math.sin(2 * math.pi * s / L * 2 + 0.4) + 2.5 * math.sin(2 * math.pi * s / L * 3 + 1.3)
    return {
        "name": "Pinewood",
        "scene": 2,
        "wall": {"height": 1.4, "offset": 1.5, "thickness": 0.6, "colorA": "#e8e6df", "colorB": "#2f7d3a"},
        "look": {"asphalt": "#34353a", "shoulder": "#6a6456", "ground": "#3f7233", "embankment": "#6b5a43",
                 "gantry": "#7a3b1d"},
        "terrain": {"cell": 8, "margin": 180, "hills": 25, "hillScale": 160},
        "routes": {"esses": {"width": W, "points": r.points(hill)}},
        "decorations": [
            {"kind": "tree", "side": "both", "spacing": 9, "chance": 0.85, "distance": [2, 18], "size": [9, 16],
             "colors": PINES, "accent": TRUNK},
            {"kind": "tree", "side": "both", "spacing": 14, "chance": 0.7, "distance": [18, 60], "size": [10, 18],
             "colors": PINES + TREES, "accent": TRUNK},
            {"kind": "rock", "side": "both", "spacing": 45, "chance": 0.5, "distance": [1, 8], "size": [1.2, 3.0],
             "colors": ["#77736b", "#8a857b", "#5f5b55"]},
            {"kind": "stand", "side": "left", "from": 40, "to": 200, "spacing": 60, "distance": [2, 3], "size": [6, 8],
             "colors": ["#8b6a45"], "accent": "#c23b22"},
        ],
        "layouts": [
            {"name": "Pinewood Esses", "route": "esses", "start": 140,
             "bottles": [{"at": 330, "offset": 2, "kind": "NOS1"}, {"at": 900, "offset": -2, "kind": "NOS1"},
                         {"at": 1500, "offset": 0, "kind": "NOS2"}],
             "obstacles": [{"at": 640, "offset": 4, "kind": "Mutou"}, {"at": 1240, "offset": -4, "kind": "Mutou"}]},
        ],
    }

def track3():
    # Saltflat: a long, wide desert circuit; one layout through a hairpin, one along a long straight.
    W = 15.0
    hp = [('S', 700), ('A', 250, 60, 4), ('A', 200, 30, 3), ('S', 500), ('A', 24, 180, 0, 16), ('S', 200),
          ('A', 100, -90, 3), ('S', 400), ('A', 150, 45, 3), ('A', 150, -45, 3), ('S', 300), ('A', 120, 90, 4),
          ('S', 500), ('A', 150, 90, 4), ('S', 100)]
    r1 = layout(hp, width=W, spacing=35, free=(3, 10), name='hairpin', scale=0.74)
    lr = [('S', 700), ('A', 250, 60, 4), ('A', 200, 30, 3), ('S', 900), ('A', 140, 90, 4), ('S', 400), ('A', 150, 45, 3),
          ('A', 150, -45, 3), ('S', 300), ('A', 120, 90, 4), ('S', 700), ('A', 150, 90, 4), ('S', 100)]
    r2 = layout(lr, width=W, spacing=35, free=(3, 8), name='longrun', scale=0.79)
    return {
        "name": "Saltflat",
        "scene": 3,
        "waypointSpacing": 8.0,
        "wall": {"height": 1.5, "offset": 3.0, "thickness": 0.8, "colorA": "#f2efe6", "colorB": "#1f6fb2"},
        "look": {"asphalt": "#3a3a3d", "shoulder": "#b8a583", "ground": "#d2bc8a", "embankment": "#a88f63",
                 "gantry": "#b23a1f"},
        "terrain": {"cell": 12, "margin": 220, "hills": 18, "hillScale": 300},
        "routes": {"hairpin": {"width": W, "points": r1.points()}, "longrun": {"width": W, "points": r2.points()}},
        "decorations": [
            {"kind": "rock", "side": "both", "spacing": 30, "chance": 0.55, "distance": [4, 80], "size": [1.5, 6],
             "colors": ["#b0875a", "#9b7449", "#c49a68"]},
            {"kind": "stand", "side": "left", "from": 80, "to": 600, "spacing": 55, "distance": [3, 5], "size": [7, 10],
             "colors": ["#c9c1b0"], "accent": "#1f6fb2"},
            {"kind": "building", "side": "left", "from": 620, "to": 900, "spacing": 40, "distance": [10, 30], "size": [5, 8],
             "colors": ["#d9cdb4", "#c4b08c"], "accent": "#5a7d96"},
            {"kind": "lamp", "side": "both", "from": 0, "to": 700, "spacing": 50, "distance": [1, 2], "size": [9, 10],
             "colors": ["#8d9096"], "accent": "#fff2c4"},
            {"kind": "cone", "side": "both", "routes": ["hairpin"], "spacing": 120, "chance": 0.7, "distance": [0.5, 1.5],
             "size": [0.9, 1.1], "colors": ["#ff6a13"], "accent": "#f5f5f5"},
            {"kind": "tree", "side": "both", "spacing": 90, "chance": 0.35, "distance": [15, 90], "size": [4, 7],
             "colors": ["#7b8a3a", "#6a7a33"], "accent": "#7a5b3a"},
        ],
        "layouts": [
            {"name": "Saltflat Hairpin", "route": "hairpin", "start": 160,
             "bottles": [{"at": 520, "offset": -3, "kind": "NOS1"}, {"at": 1400, "offset": 3, "kind": "NOS2"},
                         {"at": 2300, "offset": 0, "kind": "NOS1"}],
             "obstacles": [{"at": 1700, "offset": 6, "kind": "Tie"}, {"at": 2000, "offset": -6, "kind": "LuZhang"}]},
            {"name": "Saltflat Long Run", "route": "longrun", "start": 160,
             "bottles": [{"at": 520, "offset": 3, "kind": "NOS1"}, {"at": 1300, "offset": 0, "kind": "NOS2"},
                         {"at": 2500, "offset": -3, "kind": "NOS1"}]},
        ],
    }

def track4():
    # Crossover: a figure of eight; the second crossing climbs over the first on a bridge.
    W = 14.0
    R, S = 66.0, 140.0
    D = R + S
    lobe1 = [('S', D), ('A', R, 90, 4), ('S', S), ('A', R, 90, 4), ('S', S), ('A', R, 90, 4), ('S', D)]
    lobe2 = [('S', D), ('A', R, -90, 4), ('S', S), ('A', R, -90, 4), ('S', S), ('A', R, -90, 4), ('S', D)]
    ops = [('M', 'a')] + lobe1 + [('M', 'b')] + lobe2
    r = layout(ops, width=W, spacing=25, name='eight')
    # Laid out along the axes, then turned 45 degrees so that the straights run diagonally.
    L = r.s
    sb = r.marks['b'][1]
    top, flat, ramp = 8.6, 55.0, 110.0
    def y(s, i):
        d = abs(s - sb)
        if d <= flat: return top
        if d >= flat + ramp: return 0.0
        u = 1 - (d - flat) / ramp
        return top * u * u * (3 - 2 * u)
    pts = r.points(y)
    c, sn = math.cos(math.radians(45)), math.sin(math.radians(45))
    for p in pts:
        x, z = p[0], p[2]
        p[0], p[2] = round(x * c + z * sn, 1) + 0.0, round(-x * sn + z * c, 1) + 0.0
    frm = next(i for i, p in enumerate(r.pts) if p[2] >= sb - flat - ramp - 12)
    to = next(i for i, p in enumerate(r.pts) if p[2] > sb + flat + ramp + 12)
    return {
        "name": "Crossover",
        "scene": 4,
        "wall": {"height": 1.6, "offset": 2.0, "thickness": 0.7, "colorA": "#f4f4f2", "colorB": "#e0a81c"},
        "look": {"asphalt": "#2d2e32", "shoulder": "#56585c", "ground": "#5c8f3e", "embankment": "#7a6a52",
                 "structure": "#a3a5a8", "gantry": "#26303f"},
        "terrain": {"cell": 8, "margin": 200, "hills": 10, "hillScale": 220},
        "routes": {"eight": {"width": W, "points": pts, "bridges": [{"from": frm, "to": to}]}},
        "decorations": [
            {"kind": "stand", "side": "right", "from": 20, "to": 200, "spacing": 50, "distance": [3, 5], "size": [8, 10],
             "colors": ["#9aa3ad"], "accent": "#e0a81c"},
            {"kind": "tree", "side": "both", "spacing": 16, "chance": 0.75, "distance": [6, 50], "size": [6, 12],
             "colors": TREES, "accent": TRUNK},
            {"kind": "lamp", "side": "both", "spacing": 45, "distance": [1, 1.5], "size": [8, 9], "colors": ["#7d8085"],
             "accent": "#fff2c4"},
            {"kind": "rock", "side": "both", "spacing": 70, "chance": 0.4, "distance": [3, 20], "size": [1, 2.5],
             "colors": ["#8a857b", "#77736b"]},
        ],
        "layouts": [
            {"name": "Crossover Bridge", "route": "eight", "start": 100,
             "bottles": [{"at": 300, "offset": 2, "kind": "NOS1"}, {"at": 1150, "offset": -2, "kind": "NOS2"},
                         {"at": 1800, "offset": 0, "kind": "NOS1"}],
             "obstacles": [{"at": 700, "offset": -4.5, "kind": "LuZhang"}]},
        ],
    }

def track5():
    # Neon: city streets round the blocks of a downtown grid, with traffic and police.
    W = 13.0
    Rc = 24.0
    def street(cells):
        return cells * 142.0 - 2 * Rc
    blocks = [('S', street(4) / 2 + Rc), ('A', Rc, 90), ('S', street(2)), ('A', Rc, 90), ('S', street(1)),
              ('A', Rc, -90), ('S', street(2)), ('A', Rc, 90), ('S', street(3)), ('A', Rc, 90), ('S', street(4)),
              ('A', Rc, 90), ('S', street(4) / 2 - Rc)]
    r1 = layout(blocks, width=W, spacing=26, name='blocks')
    down = [('S', street(4) / 2 + Rc), ('A', Rc, 90), ('S', street(3)), ('A', Rc, 90), ('S', street(2)),
            ('A', Rc, 90), ('S', street(1)), ('A', Rc, -90), ('S', street(2)), ('A', Rc, 90), ('S', street(2)),
            ('A', Rc, 90), ('S', street(4) / 2 - Rc)]
    r2 = layout(down, width=W, spacing=26, name='downtown')
    NEON = ["#3b3f52", "#4a3b5c", "#2f4858", "#5a4a3a", "#404a56", "#62566e", "#34495e"]
    return {
        "name": "Neon",
        "scene": 5,
        "wall": {"height": 1.5, "offset": 1.2, "thickness": 0.6, "colorA": "#bfc3c7", "colorB": "#f2c230", "panelLength": 3},
        "look": {"asphalt": "#262629", "shoulder": "#8e9094", "ground": "#4d5054", "embankment": "#5a5c60",
                 "gantry": "#c2185b", "kerbA": "#f2c230", "kerbB": "#262629"},
        "terrain": {"cell": 10, "margin": 160},
        "routes": {"blocks": {"width": W, "points": r1.points()}, "downtown": {"width": W, "points": r2.points()}},
        "decorations": [
            {"kind": "building", "side": "both", "spacing": 20, "chance": 0.95, "distance": [2, 5], "size": [14, 48],
             "colors": NEON, "accent": "#7fe3ff"},
            {"kind": "building", "side": "both", "spacing": 26, "chance": 0.8, "distance": [24, 40], "size": [20, 70],
             "colors": NEON, "accent": "#ffb347"},
            {"kind": "building", "side": "right", "spacing": 30, "chance": 0.7, "distance": [50, 120], "size": [25, 90],
             "colors": NEON, "accent": "#9dff8a"},
            {"kind": "lamp", "side": "both", "spacing": 28, "distance": [0.3, 0.6], "size": [7, 8], "colors": ["#5c6066"],
             "accent": "#ff4fa3"},
            {"kind": "cone", "side": "both", "spacing": 150, "chance": 0.5, "distance": [0.3, 0.8], "size": [0.9, 1.1],
             "colors": ["#ff6a13"], "accent": "#f5f5f5"},
        ],
        "layouts": [
            {"name": "Neon Blocks", "route": "blocks", "start": 150, "traffic": True,
             "bottles": [{"at": 420, "offset": 2, "kind": "NOS1"}, {"at": 1100, "offset": -2, "kind": "NOS1"},
                         {"at": 1700, "offset": 0, "kind": "NOS2"}],
             "obstacles": [{"at": 900, "offset": 4, "kind": "LuZhang"}]},
            {"name": "Neon Downtown", "route": "downtown", "direction": "reversed", "start": 400, "traffic": True,
             "bottles": [{"at": 380, "offset": -2, "kind": "NOS1"}, {"at": 1250, "offset": 0, "kind": "NOS2"}],
             "obstacles": [{"at": 760, "offset": -4, "kind": "Tie"}]},
        ],
    }

def track6():
    # Eagle Pass: up a mountainside in switchbacks, along the ridge and down through sweeping bends.
    W = 12.0
    ops = [('S', 380), ('A', 60, 90, 4), ('S', 100), ('A', 28, -90, 3), ('M', 'climb'), ('S', 180), ('A', 26, 180, 0, 14),
           ('S', 180), ('A', 26, -180, 0, 14), ('S', 180), ('A', 26, 180, 0, 14), ('S', 200), ('M', 'top'),
           ('A', 150, -45, 3), ('S', 300), ('A', 120, 45, 3), ('S', 300), ('A', 100, 90, 5), ('M', 'down'), ('S', 400),
           ('A', 200, -30, 2), ('A', 150, 30, 2), ('S', 300), ('A', 120, 90, 4)]
    r = layout(ops, width=W, spacing=22, free=(0, 2), name='pass', scale=0.64)
    L = r.s
    sc, st, sd = r.marks['climb'][1], r.marks['top'][1], r.marks['down'][1]
    f = smooth_keys([(0, 4), (sc, 8), (st, 62), (st + 150, 66), (L - 80, 5), (L, 4)])
    return {
        "name": "Eagle Pass",
        "scene": 6,
        "wall": {"height": 1.5, "offset": 1.6, "thickness": 0.6, "colorA": "#d9d9d4", "colorB": "#8a1f1f"},
        "look": {"asphalt": "#323337", "shoulder": "#6e6a60", "ground": "#5a7a3e", "embankment": "#7c746a",
                 "structure": "#8d8a84", "gantry": "#2e4a2a"},
        "terrain": {"cell": 10, "margin": 220, "hills": 90, "hillScale": 260},
        "routes": {"pass": {"width": W, "points": r.points(f)}},
        "decorations": [
            {"kind": "tree", "side": "both", "spacing": 12, "chance": 0.7, "distance": [3, 40], "size": [8, 15],
             "colors": PINES, "accent": TRUNK},
            {"kind": "rock", "side": "both", "spacing": 25, "chance": 0.6, "distance": [1, 25], "size": [1.5, 5],
             "colors": ["#8a857b", "#77736b", "#9a958a", "#5f5b55"]},
            {"kind": "lamp", "side": "right", "from": 0, "to": 380, "spacing": 40, "distance": [1, 1.5], "size": [8, 9],
             "colors": ["#6d7075"], "accent": "#fff2c4"},
            {"kind": "building", "side": "left", "from": 60, "to": 340, "spacing": 55, "distance": [8, 20], "size": [5, 9],
             "colors": ["#c9b79c", "#a8553a", "#e2d6c0"], "accent": "#6b8fa8"},
        ],
        "layouts": [
            {"name": "Eagle Pass", "route": "pass", "start": 200, "traffic": True,
             "bottles": [{"at": 600, "offset": 0, "kind": "NOS1"}, {"at": 1500, "offset": 2, "kind": "NOS2"},
                         {"at": 2400, "offset": -2, "kind": "NOS1"}],
             "obstacles": [{"at": 1900, "offset": -4, "kind": "Mutou"}, {"at": 2700, "offset": 4, "kind": "Tie"}]},
        ],
    }

# Top speed (km/h) of the fastest car that races each layout: the fastest opponent any map fields there
# plus the 20 km/h of its nitro, rounded up to 5 (the tutorial: the starter car alone, fully upgraded,
# with nitro). Brake zones are sized for it; tests/content/track_brake_zones_test.cpp checks it against
# the game tables, so a faster rival on a map asks for a higher value here.
FASTEST_CAR = {
    "Harbor Loop": 230, "Harbor Infield": 275, "Harbor Tutorial": 200,
    "Pinewood Esses": 230,
    "Saltflat Hairpin": 235, "Saltflat Long Run": 200,
    "Crossover Bridge": 265,
    "Neon Blocks": 225, "Neon Downtown": 240,
    "Eagle Pass": 285,
}

def with_fastest_car(data):
    """Each layout with its fastestCar, written after its start."""
    def one(lay):
        out = {}
        for k, v in lay.items():
            out[k] = v
            if k == "start":
                out["fastestCar"] = FASTEST_CAR[lay["name"]]
        return out
    data["layouts"] = [one(lay) for lay in data["layouts"]]
    return data

def all_tracks():
    yield 'track1', track1()
    yield 'track2', track2()
    yield 'track3', track3()
    yield 'track4', track4()
    yield 'track5', track5()
    yield 'track6', track6()


def dump(name, data):
    text = json.dumps(data, indent=2, ensure_ascii=False)
    # One control point, range or colour list per line.
    text = re.sub(r'\[\s+(-?[\d.]+),\s+(-?[\d.]+),\s+(-?[\d.]+)((?:,\s+-?[\d.]+)*)\s+\]',
                  lambda m: '[' + ', '.join([m.group(1), m.group(2), m.group(3)] +
                                            [v.strip() for v in m.group(4).split(',') if v.strip()]) + ']', text)
    text = re.sub(r'\[\s+(-?[\d.]+),\s+(-?[\d.]+)\s+\]', r'[\1, \2]', text)
    text = re.sub(r'\[\s+("#[0-9a-f]+")((?:,\s+"#[0-9a-f]+")*)\s+\]',
                  lambda m: '[' + ', '.join([m.group(1)] + [v.strip() for v in m.group(2).split(',') if v.strip()]) + ']',
                  text)
    text = re.sub(r'\[\s+("[A-Za-z]+")((?:,\s+"[A-Za-z]+")*)\s+\]',
                  lambda m: '[' + ', '.join([m.group(1)] + [v.strip() for v in m.group(2).split(',') if v.strip()]) + ']',
                  text)
    with open(os.path.join(OUT, name + '.json'), 'w') as f:
        f.write(text + '\n')


if __name__ == '__main__':
    for name, data in all_tracks():
        dump(name, with_fastest_car(data))
