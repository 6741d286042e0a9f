#!/usr/bin/env python3
"""Writes the low-poly model kit: assets/models/<group>/<name>.glb (flat-shaded, vertex-coloured
binary glTF), the kit's index assets/models/kit.json, the people's rig assets/models/people/rig.json
with one template per person (assets/templates/people/<person>.json) and the contact sheet
assets/scenes/ModelKit.json that lays the whole kit out in rows.

Every model is built from the solids of tools/meshkit.py (lathe, extrusion, loft, tube, bevelled
box) in metres, standing on y = 0, centred on the y axis and facing +z. A person is separate
pieces (torso, head, arm, leg) each with its origin at its joint, put together by a template.

Run from the repository root:
    python3 tools/make_models.py            everything
    python3 tools/make_models.py NAME ...   only these models (names as in kit.json)
The output is the same bytes on every run. Python 3 standard library only.
"""

import json
import math
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import gltfwrite  # noqa: E402
from meshkit import Model, beam, box, cone, cylinder, extrude, lathe, loft, ngon, sphere, star, torus, tube  # noqa: E402
from scenebuild import obj, vec, write_scene  # noqa: E402

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
ASSETS = os.path.join(ROOT, "assets")

# Triangle budgets (the renderer also runs on a software rasteriser): a whole person with a hat,
# a building, anything else.
BUDGETS = {"people": 600, "buildings": 1500}
DEFAULT_BUDGET = 400

# ----------------------------------------------------------------------------- the palette


def hexcol(h):
    return (int(h[1:3], 16), int(h[3:5], 16), int(h[5:7], 16))


PALETTE = {k: hexcol(v) for k, v in {
    "cream": "#f3e6c8", "sand": "#e3cc9a", "plaster": "#efe2cf", "wood": "#9c6b43", "wood_dark": "#6b4a31",
    "wood_light": "#c99a66", "red": "#d2543f", "red_dark": "#9e3a30", "orange": "#e8893a", "yellow": "#f2c14e",
    "gold": "#e2b23f", "green": "#6fae5a", "green_dark": "#3f7f4a", "leaf": "#5c9e4c", "pine": "#2f6b4f",
    "teal": "#3f9a96", "blue": "#4f7fc4", "blue_dark": "#2f4f86", "sky": "#9cc8e8", "purple": "#7a5aa6",
    "purple_dark": "#4a3866", "pink": "#f0a0b4", "blossom": "#f6c2d0", "white": "#f4f1ea", "grey": "#a8a8a8",
    "stone": "#a39e94", "stone_dark": "#6e6a66", "charcoal": "#3b3b42", "black": "#27272c", "brown": "#8a5a3a",
    "snow": "#f2f6fa", "ice": "#cfe6f2", "metal": "#8c939c", "brass": "#c8a050", "glass": "#8fbcd6",
    "roof_red": "#b5483a", "roof_blue": "#4a6a9a", "roof_green": "#4f7a5a", "terracotta": "#c0684a",
    "cactus": "#5f9a5a", "thatch": "#c9a35a", "skin_a": "#efc39f", "skin_b": "#c98e66", "skin_c": "#8d5a3c",
    "hair_a": "#4a3324", "hair_b": "#2a2220", "hair_c": "#c9a45a", "beak": "#f0a030", "pumpkin": "#e8782a",
    "glow": "#ffd65a", "ghost": "#eef0f6", "bone": "#ece4cf", "moss": "#7a8a5a", "night": "#2c3550",
}.items()}


def C(name):
    return PALETTE[name]


# ----------------------------------------------------------------------------- little helpers


def gable_roof(width, depth, height, col, overhang=0.15, y=0.0, along="x"):
    """A triangular prism roof: ridge along `along`, eaves at y."""
    w = width / 2 + overhang
    poly = [(-w, 0.0), (w, 0.0), (0.0, height)]
    if along == "x":
        return extrude([(-(depth / 2 + overhang), 0.0), (depth / 2 + overhang, 0.0), (0.0, height)], width + 2 * overhang,
                       col, axis="x").move(0, y, 0)
    return extrude(poly, depth + 2 * overhang, col, axis="z").move(0, y, 0)


def hip_roof(width, depth, height, col, y=0.0, overhang=0.15):
    """A four-sided pyramid roof (a lathe of 4 segments, turned to square)."""
    r = math.hypot(width / 2 + overhang, depth / 2 + overhang)
    part = lathe([(r, 0.0), (0.0, height)], 4, col, phase=0.5)
    return part.scale((width / 2 + overhang) / (r * math.sqrt(0.5)), 1.0, (depth / 2 + overhang) / (r * math.sqrt(0.5))).move(0, y, 0)


def window(x, y, z, w, h, face="z", frame="white", pane="glass"):
    """A framed window standing proud of a wall that faces +z (or +x / -x / -z)."""
    parts = [box(w + 0.08, h + 0.08, 0.05, C(frame)), box(w, h, 0.07, C(pane))]
    m = Model(*[p.move(0, 0, 0.0) for p in parts])
    turn = {"z": 0, "x": 90, "-x": -90, "-z": 180}[face]
    return m.map("turn", 0, turn, 0).map("move", x, y, z)


def door(x, y, z, w, h, col="wood_dark", face="z"):
    parts = Model(box(w + 0.08, h + 0.04, 0.05, C("white")).move(0, h / 2, 0),
                  box(w, h, 0.08, C(col)).move(0, h / 2, 0),
                  sphere(0.035, C("brass"), 5, 3).move(w * 0.32, h * 0.5, 0.06))
    turn = {"z": 0, "x": 90, "-x": -90, "-z": 180}[face]
    return parts.map("turn", 0, turn, 0).map("move", x, y, z)


def wheel(r, width, col="charcoal", hub="grey", segments=8):
    """A wheel on the x axis at the origin."""
    return Model(cylinder(r, width, C(col), segments).move(0, -width / 2, 0).turn(rz=90),
                 cylinder(r * 0.45, width + 0.02, C(hub), 6).move(0, -(width + 0.02) / 2, 0).turn(rz=90))


def wheels(xs, zs, r, width, **kw):
    return [wheel(r, width, **kw).map("move", x, r, z) for x in xs for z in zs]


def leg4(xs, zs, top, size, col):
    return [box(size, top, size, col).move(x, top / 2, z) for x in xs for z in zs]


# ----------------------------------------------------------------------------- animals


def quadruped(body, legs, head, col, belly=None, neck=None, tail=None, extras=()):
    """body (w, h, l, y), legs (size, height, x, z), head (w, h, l, y, z)."""
    bw, bh, bl, by = body
    ls, lh, lx, lz = legs
    hw, hh, hl, hy, hz = head
    m = Model(box(bw, bh, bl, col, bevel=min(bw, bh) * 0.22).move(0, by, 0))
    if belly:
        m.add(box(bw * 0.8, bh * 0.3, bl * 0.7, belly).move(0, by - bh * 0.38, 0))
    m.add(leg4((-lx, lx), (-lz, lz), lh, ls, col))
    if neck:
        m.add(beam((0, by + bh * 0.1, bl * 0.38), (0, hy - hh * 0.2, hz - hl * 0.2), neck, col))
    m.add(box(hw, hh, hl, col, bevel=min(hw, hh) * 0.2).move(0, hy, hz))
    if tail:
        m.add(tail)
    m.add(*extras)
    return m


def eyes(x, y, z, r=0.03, col="black"):
    return [sphere(r, C(col), 5, 3).move(sx * x, y, z) for sx in (-1, 1)]


def dog():
    col = C("wood_light")
    return quadruped((0.32, 0.3, 0.7, 0.48), (0.1, 0.36, 0.1, 0.24), (0.26, 0.26, 0.3, 0.74, 0.42), col,
                     belly=C("cream"),
                     tail=beam((0, 0.55, -0.33), (0, 0.78, -0.48), 0.06, col),
                     extras=[box(0.14, 0.1, 0.16, C("cream")).move(0, 0.68, 0.62),
                             sphere(0.04, C("black"), 5, 3).move(0, 0.72, 0.7),
                             box(0.07, 0.16, 0.1, C("brown")).move(-0.14, 0.78, 0.38).turn(rz=0),
                             box(0.07, 0.16, 0.1, C("brown")).move(0.14, 0.78, 0.38),
                             box(0.28, 0.05, 0.06, C("red")).move(0, 0.64, 0.3)] + eyes(0.07, 0.8, 0.57))


def cat():
    col = C("charcoal")
    return quadruped((0.22, 0.2, 0.5, 0.34), (0.07, 0.26, 0.07, 0.17), (0.22, 0.2, 0.2, 0.52, 0.3), col,
                     belly=C("white"),
                     tail=tube([(0, 0.38, -0.24), (0, 0.5, -0.32), (0, 0.7, -0.3), (0, 0.8, -0.22)], 0.03, col, 5,
                               normal=(1, 0, 0)),
                     extras=[cone(0.05, 0.1, col, 4).move(sx * 0.07, 0.6, 0.3) for sx in (-1, 1)] +
                     [box(0.1, 0.07, 0.04, C("white")).move(0, 0.48, 0.41), sphere(0.02, C("pink"), 4, 2).move(0, 0.51, 0.42)] +
                     eyes(0.055, 0.55, 0.4, 0.025, "yellow"))


def duck():
    body = sphere(0.2, C("white"), 8, 5, squash=0.7).scale(1, 1, 1.35).move(0, 0.2, 0)
    return Model(body, sphere(0.12, C("white"), 8, 4).move(0, 0.44, 0.16),
                 box(0.1, 0.04, 0.12, C("beak"), bevel=0.01).move(0, 0.42, 0.3),
                 cone(0.08, 0.14, C("white"), 5).turn(rx=-110).move(0, 0.26, -0.24),
                 box(0.08, 0.02, 0.1, C("beak")).move(-0.07, 0.01, 0.02), box(0.08, 0.02, 0.1, C("beak")).move(0.07, 0.01, 0.02),
                 box(0.025, 0.06, 0.025, C("beak")).move(-0.07, 0.04, 0), box(0.025, 0.06, 0.025, C("beak")).move(0.07, 0.04, 0),
                 *eyes(0.07, 0.48, 0.25, 0.018))


def horse():
    col = C("brown")
    m = quadruped((0.42, 0.48, 1.2, 1.05), (0.12, 0.85, 0.14, 0.44), (0.22, 0.26, 0.56, 1.6, 0.78), col,
                  neck=0.22, tail=tube([(0, 1.2, -0.6), (0, 1.0, -0.72), (0, 0.7, -0.72)], [0.06, 0.07, 0.03], C("hair_b"), 5,
                                       normal=(1, 0, 0)),
                  extras=[beam((0, 1.78, 0.62), (0, 1.32, 0.38), 0.07, C("hair_b")),
                          box(0.23, 0.1, 0.2, C("charcoal")).move(0, 1.5, 1.0)] +
                  [cone(0.04, 0.12, col, 4).move(sx * 0.07, 1.72, 0.62) for sx in (-1, 1)] +
                  [box(0.14, 0.07, 0.14, C("charcoal")).move(x, 0.035, z) for x in (-0.14, 0.14) for z in (-0.44, 0.44)] +
                  eyes(0.11, 1.66, 0.86, 0.03))
    return m


def cow():
    col = C("white")
    spots = [box(0.44, 0.2, 0.26, C("black")).move(0, 1.05, 0.1), box(0.3, 0.16, 0.22, C("black")).move(0.08, 1.2, -0.35)]
    return quadruped((0.6, 0.56, 1.2, 0.9), (0.14, 0.62, 0.2, 0.44), (0.34, 0.34, 0.38, 1.08, 0.72), col,
                     tail=beam((0, 1.05, -0.6), (0, 0.5, -0.66), 0.05, col),
                     extras=spots + [box(0.36, 0.18, 0.12, C("pink")).move(0, 1.0, 0.92),
                                     box(0.16, 0.1, 0.16, C("pink")).move(0, 0.55, -0.2)] +
                     [beam((sx * 0.16, 1.22, 0.7), (sx * 0.3, 1.36, 0.68), 0.045, C("bone")) for sx in (-1, 1)] +
                     [box(0.14, 0.06, 0.1, col).move(sx * 0.22, 1.15, 0.62) for sx in (-1, 1)] + eyes(0.12, 1.16, 0.91, 0.03))


def sheep():
    wool = sphere(0.42, C("white"), 8, 5).scale(1, 0.85, 1.25).move(0, 0.68, 0)
    m = Model(wool, *leg4((-0.17, 0.17), (-0.28, 0.28), 0.4, 0.09, C("charcoal")))
    m.add(box(0.24, 0.28, 0.28, C("charcoal"), bevel=0.05).move(0, 0.86, 0.56),
          sphere(0.14, C("white"), 6, 4).move(0, 1.02, 0.5),
          [box(0.12, 0.06, 0.06, C("charcoal")).move(sx * 0.17, 0.9, 0.54) for sx in (-1, 1)], *eyes(0.08, 0.9, 0.7, 0.025, "white"))
    return m


def penguin():
    body = lathe([(0.0, 0.04), (0.2, 0.06), (0.24, 0.3), (0.19, 0.56), (0.14, 0.7), (0.0, 0.8)], 8, C("charcoal"))
    belly = lathe([(0.0, 0.08), (0.16, 0.1), (0.19, 0.3), (0.14, 0.54), (0.0, 0.62)], 8, C("white")).scale(1, 1, 0.6).move(0, 0, 0.1)
    return Model(body, belly,
                 cone(0.05, 0.12, C("beak"), 5).turn(rx=90).move(0, 0.64, 0.14),
                 [box(0.05, 0.3, 0.14, C("charcoal")).turn(rz=sx * 14).move(sx * 0.23, 0.36, 0) for sx in (-1, 1)],
                 [box(0.1, 0.04, 0.14, C("beak")).move(sx * 0.08, 0.02, 0.08) for sx in (-1, 1)], *eyes(0.06, 0.68, 0.12, 0.022, "white"))


def reindeer():
    col = C("wood")
    antler = C("wood_light")
    ant = []
    for sx in (-1, 1):
        base = (sx * 0.1, 1.42, 0.64)
        top = (sx * 0.34, 1.8, 0.52)
        ant += [beam(base, top, 0.04, antler), beam((sx * 0.22, 1.6, 0.58), (sx * 0.18, 1.82, 0.7), 0.035, antler),
                beam(top, (sx * 0.3, 1.92, 0.4), 0.035, antler)]
    return quadruped((0.38, 0.44, 1.0, 0.95), (0.1, 0.75, 0.12, 0.36), (0.22, 0.24, 0.4, 1.3, 0.7), col,
                     belly=C("cream"), neck=0.18,
                     tail=box(0.1, 0.12, 0.08, C("cream")).move(0, 1.1, -0.52),
                     extras=ant + [sphere(0.06, C("red"), 6, 4).move(0, 1.28, 0.92)] +
                     [box(0.12, 0.06, 0.12, C("wood_dark")).move(x, 0.03, z) for x in (-0.12, 0.12) for z in (-0.36, 0.36)] +
                     eyes(0.1, 1.36, 0.84, 0.028))


def bird(col, wing, beak, tail_col, crest=None, size=1.0):
    body = lathe([(0.0, 0.0), (0.1, 0.04), (0.12, 0.14), (0.08, 0.24), (0.0, 0.28)], 7, col).turn(rx=-60).move(0, 0.14, 0)
    head = sphere(0.085, col, 7, 4).move(0, 0.34, 0.1)
    m = Model(body, head, cone(0.035, 0.1, beak, 4).turn(rx=90).move(0, 0.33, 0.18),
              [box(0.03, 0.18, 0.2, wing).turn(rx=-30).move(sx * 0.115, 0.2, -0.02) for sx in (-1, 1)],
              box(0.1, 0.03, 0.2, tail_col).turn(rx=-20).move(0, 0.12, -0.22),
              [box(0.02, 0.12, 0.02, C("beak")).move(sx * 0.04, 0.06, 0) for sx in (-1, 1)],
              box(0.12, 0.02, 0.1, C("wood_dark")).move(0, 0.0, 0.0), *eyes(0.06, 0.36, 0.16, 0.016))
    if crest:
        m.add(box(0.03, 0.1, 0.08, crest).turn(rx=-25).move(0, 0.44, 0.06))
    return m.map("scale", size)


def parrot():
    return bird(C("red"), C("blue"), C("yellow"), C("blue"), crest=C("yellow"), size=1.2)


def crow():
    return bird(C("black"), C("charcoal"), C("charcoal"), C("charcoal"), size=1.1)


def rabbit():
    col = C("white")
    return Model(sphere(0.18, col, 8, 5).scale(1, 0.9, 1.2).move(0, 0.18, 0),
                 sphere(0.12, col, 7, 4).move(0, 0.34, 0.16),
                 [box(0.06, 0.22, 0.03, col).turn(rz=sx * 8).move(sx * 0.05, 0.54, 0.12) for sx in (-1, 1)],
                 [box(0.035, 0.15, 0.035, C("pink")).turn(rz=sx * 8).move(sx * 0.05, 0.54, 0.14) for sx in (-1, 1)],
                 sphere(0.06, C("white"), 5, 3).move(0, 0.2, -0.22), sphere(0.02, C("pink"), 4, 2).move(0, 0.33, 0.28),
                 [box(0.07, 0.05, 0.16, col).move(sx * 0.1, 0.025, 0.02) for sx in (-1, 1)], *eyes(0.06, 0.38, 0.26, 0.02))


# ----------------------------------------------------------------------------- vehicles


def car_body(paint, length=3.6, width=1.6, cabin=None):
    lower = box(width, 0.55, length, paint, bevel=0.08).move(0, 0.55, 0)
    cl = cabin or length * 0.52
    top = extrude([(-cl / 2, 0.0), (cl / 2 - 0.1, 0.0), (cl / 2 - 0.45, 0.5), (-cl / 2 + 0.25, 0.5)], width - 0.1, paint, axis="x")
    top = top.turn(ry=0).move(0, 0.82, -0.1)
    glass = extrude([(-cl / 2 + 0.06, 0.04), (cl / 2 - 0.18, 0.04), (cl / 2 - 0.49, 0.44), (-cl / 2 + 0.29, 0.44)],
                    width - 0.06, C("glass"), axis="x").move(0, 0.82, -0.1)
    m = Model(lower, top, glass)
    m.add(*wheels((-width / 2 + 0.1, width / 2 - 0.1), (-length * 0.32, length * 0.32), 0.32, 0.24))
    m.add([box(0.26, 0.14, 0.04, C("glow")).move(sx * (width / 2 - 0.25), 0.62, length / 2) for sx in (-1, 1)],
          [box(0.24, 0.12, 0.04, C("red")).move(sx * (width / 2 - 0.25), 0.65, -length / 2) for sx in (-1, 1)],
          box(width - 0.2, 0.12, 0.06, C("metal")).move(0, 0.38, length / 2 + 0.02),
          box(width - 0.2, 0.12, 0.06, C("metal")).move(0, 0.38, -length / 2 - 0.02))
    return m


def car():
    return car_body(C("red"))


def taxi():
    m = car_body(C("yellow"))
    m.add(box(0.5, 0.16, 0.24, C("white")).move(0, 1.4, -0.1),
          [box(0.04, 0.12, 2.0, C("black")).move(sx * 0.815, 0.62, 0) for sx in (-1, 1)])
    return m


def van():
    paint = C("blue")
    m = Model(box(1.8, 1.5, 4.4, paint, bevel=0.1).move(0, 1.2, 0),
              extrude([(0.0, 0.0), (0.1, 0.0), (0.1, 0.55), (-0.35, 0.55)], 1.72, C("glass"), axis="x").move(0, 1.3, 2.12),
              [box(0.05, 0.5, 1.0, C("glass")).move(sx * 0.9, 1.55, 1.4) for sx in (-1, 1)],
              box(1.82, 0.12, 4.0, C("white")).move(0, 1.0, -0.1))
    m.add(*wheels((-0.8, 0.8), (-1.4, 1.4), 0.36, 0.26))
    m.add([box(0.3, 0.16, 0.04, C("glow")).move(sx * 0.6, 0.85, 2.2) for sx in (-1, 1)])
    return m


def bus():
    paint = C("orange")
    m = Model(box(2.4, 2.5, 9.0, paint, bevel=0.12).move(0, 1.65, 0),
              box(2.44, 0.2, 8.8, C("cream")).move(0, 1.55, 0),
              box(2.2, 0.9, 0.06, C("glass")).move(0, 2.3, 4.5),
              [box(0.05, 0.8, 7.6, C("glass")).move(sx * 1.21, 2.3, -0.2) for sx in (-1, 1)],
              [box(0.07, 0.8, 0.1, C("orange")).move(sx * 1.21, 2.3, z) for sx in (-1, 1) for z in (-1.6, 1.2)],
              box(0.06, 1.7, 0.9, C("charcoal")).move(1.21, 1.35, 3.5))
    m.add(*wheels((-1.05, 1.05), (-2.9, 2.9), 0.5, 0.32))
    m.add([box(0.3, 0.18, 0.04, C("glow")).move(sx * 0.85, 0.8, 4.5) for sx in (-1, 1)])
    return m


def bicycle():
    frame = C("teal")
    r = 0.34
    m = Model(*[torus(r, 0.035, C("charcoal"), 10, 4).turn(rz=90).move(0, r, z) for z in (-0.52, 0.52)])
    pts = {"rear": (0, r, -0.52), "seat": (0, 0.82, -0.16), "bb": (0, 0.32, -0.02), "head": (0, 0.86, 0.38), "front": (0, r, 0.52)}
    for a, b in (("rear", "seat"), ("rear", "bb"), ("bb", "seat"), ("bb", "head"), ("seat", "head"), ("head", "front")):
        m.add(beam(pts[a], pts[b], 0.045, frame))
    m.add(box(0.14, 0.05, 0.24, C("charcoal"), bevel=0.015).move(0, 0.87, -0.18),
          box(0.5, 0.035, 0.035, C("charcoal")).move(0, 0.98, 0.34), beam((0, 0.86, 0.38), (0, 0.98, 0.34), 0.035, frame),
          *[cylinder(0.05, 0.04, C("grey"), 6).move(0, -0.02, 0).turn(rz=90).move(0, r, z) for z in (-0.52, 0.52)])
    return m


def cart():
    wood = C("wood")
    m = Model(box(1.2, 0.12, 1.8, wood).move(0, 0.62, 0),
              [box(0.06, 0.36, 1.8, C("wood_light")).move(sx * 0.6, 0.86, 0) for sx in (-1, 1)],
              [box(1.26, 0.36, 0.06, C("wood_light")).move(0, 0.86, sz * 0.9) for sz in (-1, 1)],
              box(1.0, 0.2, 1.4, C("thatch"), bevel=0.08).move(0, 0.78, 0))
    m.add(*wheels((-0.7, 0.7), (-0.55, 0.55), 0.42, 0.08, col="wood_dark", hub="wood"))
    m.add([beam((sx * 0.35, 0.6, 0.9), (sx * 0.35, 0.5, 2.0), 0.06, C("wood_dark")) for sx in (-1, 1)],
          box(1.24, 0.06, 0.06, C("wood_dark")).move(0, 0.45, 0))
    return m


def hull(length, width, height, col, deck, segs=7):
    """A boat's hull: cross-sections (flat-bottomed U shapes) along z, to points at both ends."""
    rings = []
    for i in range(segs):
        t = i / (segs - 1)
        z = (t - 0.5) * length
        k = math.sin(math.pi * (0.06 + 0.88 * t)) ** 0.7  # narrow at both ends
        w = width / 2 * k
        bottom = height * (0.1 + 0.9 * (1 - k))
        sheer = height + 0.12 * height * abs(2 * t - 1) ** 2
        rings.append([(w, sheer, z), (w * 0.75, bottom + (sheer - bottom) * 0.25, z), (w * 0.3, bottom, z),
                      (-w * 0.3, bottom, z), (-w * 0.75, bottom + (sheer - bottom) * 0.25, z), (-w, sheer, z)])
    rings = [[(x * 0.02, y, z) for x, y, z in rings[0]]] + rings[1:-1] + [[(x * 0.02, y, z) for x, y, z in rings[-1]]]

    def colors(band, seg):
        return deck if seg in (5, -1) else col
    return loft(rings, col, colors=colors)


def rowing_boat():
    m = Model(hull(3.0, 1.1, 0.5, C("blue"), C("wood_light")),
              box(0.95, 0.05, 0.3, C("wood_light")).move(0, 0.42, 0.3), box(0.7, 0.05, 0.3, C("wood_light")).move(0, 0.42, -0.7),
              box(1.0, 0.06, 0.06, C("white")).move(0, 0.5, 1.3))
    for sx in (-1, 1):
        m.add(beam((sx * 0.45, 0.5, 0.2), (sx * 1.5, 0.12, -0.3), 0.04, C("wood")),
              box(0.04, 0.22, 0.4, C("wood")).turn(rx=0).move(sx * 1.48, 0.14, -0.32))
    return m


def sailing_ship():
    m = Model(hull(8.0, 2.6, 1.8, C("wood_dark"), C("wood_light"), segs=8),
              box(2.0, 0.7, 1.8, C("wood"), bevel=0.05).move(0, 2.1, -2.4),
              box(2.2, 0.12, 2.0, C("wood_dark")).move(0, 2.5, -2.4),
              box(1.6, 0.5, 0.06, C("gold")).move(0, 2.1, -3.32))
    for z, h in ((1.4, 6.5), (-0.9, 5.8)):
        m.add(cylinder(0.11, h, C("wood"), 6).move(0, 1.6, z),
              box(2.6, 1.7, 0.08, C("cream")).move(0, 1.6 + h * 0.45, z + 0.12),
              box(2.0, 1.2, 0.08, C("cream")).move(0, 1.6 + h * 0.76, z + 0.12),
              box(2.8, 0.08, 0.08, C("wood")).move(0, 1.6 + h * 0.59, z),
              box(0.04, 0.4, 0.6, C("red")).move(0, 1.6 + h + 0.2, z - 0.3))
    m.add(beam((0, 2.2, 3.7), (0, 3.0, 5.2), 0.1, C("wood")))
    return m


def sleigh():
    red, gold = C("red"), C("gold")
    runner = [(0, 0.0, -1.0), (0, 0.0, 0.8), (0, 0.12, 1.1), (0, 0.38, 1.2), (0, 0.55, 1.05)]
    m = Model(*[tube([(x, y, z) for _, y, z in [(0,) + p[1:] for p in runner]], 0.04, gold, 5, normal=(1, 0, 0)).move(sx * 0.5, 0.04, 0)
                for sx in (-1, 1) for x in (0,)])
    m.add(extrude([(-0.9, 0.0), (0.7, 0.0), (1.0, 0.55), (0.55, 0.45), (-0.6, 0.45), (-0.95, 1.05), (-1.15, 1.0)], 1.1, red,
                  axis="x").move(0, 0.32, 0),
          box(1.14, 0.06, 1.5, gold).move(0, 0.3, -0.1), box(0.9, 0.18, 0.6, C("green_dark"), bevel=0.05).move(0, 0.82, -0.4),
          [beam((sx * 0.5, 0.05, z), (sx * 0.5, 0.34, z), 0.05, gold) for sx in (-1, 1) for z in (-0.7, 0.5)])
    return m


def tram():
    paint = C("green")
    m = Model(box(2.2, 2.3, 8.0, paint, bevel=0.14).move(0, 1.55, 0),
              box(2.24, 0.5, 8.04, C("cream")).move(0, 0.65, 0),
              box(1.9, 0.16, 7.2, C("charcoal")).move(0, 2.78, 0),
              box(2.0, 0.9, 0.06, C("glass")).move(0, 2.0, 4.0), box(2.0, 0.9, 0.06, C("glass")).move(0, 2.0, -4.0),
              [box(0.05, 0.8, 6.4, C("glass")).move(sx * 1.11, 2.0, 0.0) for sx in (-1, 1)],
              beam((0, 2.86, -0.8), (0, 3.5, 0.2), 0.05, C("charcoal")), beam((0, 3.5, 0.2), (0, 3.9, -0.6), 0.05, C("charcoal")),
              box(1.0, 0.05, 0.1, C("charcoal")).move(0, 3.9, -0.6))
    m.add(*wheels((-0.85, 0.85), (-2.8, 2.8), 0.36, 0.2, hub="metal"))
    return m


# ----------------------------------------------------------------------------- trees and plants


def round_tree():
    return Model(cylinder(0.16, 1.6, C("wood"), 6), sphere(1.0, C("leaf"), 8, 5).move(0, 2.3, 0),
                 sphere(0.6, C("green"), 7, 4).move(0.6, 1.9, 0.3), sphere(0.55, C("green_dark"), 7, 4).move(-0.55, 2.0, -0.3))


def pine():
    m = Model(cylinder(0.14, 0.9, C("wood_dark"), 6))
    for i, (r, y, h) in enumerate(((1.1, 0.6, 1.6), (0.85, 1.4, 1.4), (0.6, 2.2, 1.2))):
        m.add(cone(r, h, C("pine") if i % 2 == 0 else C("green_dark"), 8).move(0, y, 0))
    return m


def palm():
    pts = [(0.03 * i * i, i * 0.8, 0) for i in range(6)]
    trunk = tube(pts, [0.2, 0.18, 0.16, 0.15, 0.14, 0.13], C("wood_light"), 6, colors=lambda b, s: C("wood") if b % 2 else C("wood_light"))
    m = Model(trunk)
    top = pts[-1]
    for i in range(7):
        a = math.radians(i * 360 / 7 + 10)
        mid = (top[0] + math.cos(a) * 0.9, top[1] + 0.3, top[2] + math.sin(a) * 0.9)
        tip = (top[0] + math.cos(a) * 1.8, top[1] - 0.5, top[2] + math.sin(a) * 1.8)
        m.add(_leaf(top, mid, tip, C("leaf") if i % 2 else C("green")))
    m.add(*[sphere(0.12, C("wood_dark"), 5, 3).move(top[0] + dx, top[1] - 0.15, dz) for dx, dz in ((0.12, 0.1), (-0.1, 0.08), (0.0, -0.13))])
    return m


def _leaf(a, b, c, col):
    """A flat two-piece frond from a over b to c."""
    return [tube([a, b], [0.22, 0.3], col, 4, normal=(0, 1, 0)).scale(1, 1, 1), tube([b, c], [0.3, 0.04], col, 4, normal=(0, 1, 0))]


def birch():
    def bands(band, seg):
        return C("black") if band in (1, 4, 6) and seg % 3 == 0 else C("white")
    trunk = lathe([(0.15, 0.0), (0.14, 0.5), (0.13, 1.0), (0.12, 1.5), (0.11, 2.0), (0.1, 2.4), (0.09, 2.8), (0.08, 3.2)], 6,
                  C("white"), colors=bands)
    return Model(trunk, sphere(0.8, C("yellow"), 8, 5, squash=1.5).move(0, 3.4, 0).recolor(C("green")),
                 sphere(0.45, C("leaf"), 6, 4).move(0.45, 2.8, 0.2))


def saguaro():
    col = C("cactus")
    m = Model(lathe([(0.22, 0.0), (0.22, 2.2), (0.16, 2.45), (0.0, 2.55)], 8, col))
    for sx, y, h in ((1, 0.9, 0.8), (-1, 1.3, 0.6)):
        m.add(tube([(0, y, 0), (sx * 0.5, y, 0), (sx * 0.55, y + 0.1, 0), (sx * 0.55, y + h, 0)], 0.13, col, 6),
              sphere(0.13, col, 6, 3).move(sx * 0.55, y + h, 0))
    m.add(sphere(0.08, C("pink"), 5, 3).move(0, 2.55, 0))
    return m


def barrel_cactus():
    rings = []
    prof = [(0.0, 0.0), (0.28, 0.04), (0.36, 0.25), (0.32, 0.5), (0.18, 0.64), (0.0, 0.68)]
    for r, y in prof:
        rings.append([(r * (1 - 0.12 * (s % 2)) * math.cos(math.pi * s / 6), y, -r * (1 - 0.12 * (s % 2)) * math.sin(math.pi * s / 6))
                      for s in range(12)])
    body = loft(rings, C("cactus"), cap_start=False, cap_end=False, colors=lambda b, s: C("cactus") if s % 2 else C("green_dark"))
    return Model(body, *[sphere(0.07, C("pink"), 5, 3).move(math.cos(a) * 0.1, 0.68, math.sin(a) * 0.1) for a in (0.0, 2.1, 4.2)],
                 box(0.01, 0.01, 0.01, C("cactus")).move(0, 0.3, 0))


def prickly_pear():
    col = C("green")
    pad = lambda: sphere(0.3, col, 8, 4).scale(1, 1.2, 0.3)
    m = Model(pad().move(0, 0.36, 0), pad().scale(0.8).turn(rz=-35).move(0.3, 0.8, 0.02),
              pad().scale(0.75).turn(rz=30).move(-0.28, 0.76, -0.02), pad().scale(0.55).move(0.52, 1.15, 0.04))
    m.add([sphere(0.05, C("red"), 5, 3).move(x, y, 0.05) for x, y in ((0.52, 1.45), (-0.38, 1.05), (0.12, 1.1))])
    return m


def bush():
    return Model(sphere(0.5, C("leaf"), 8, 4).move(0, 0.5, 0), sphere(0.38, C("green"), 7, 4).move(0.42, 0.38, 0.1),
                 sphere(0.35, C("green_dark"), 7, 4).move(-0.4, 0.36, -0.05), sphere(0.3, C("leaf"), 6, 4).move(0.05, 0.32, 0.38))


def flower_pot():
    pot = lathe([(0.0, 0.0), (0.18, 0.0), (0.24, 0.34), (0.28, 0.36), (0.28, 0.44), (0.0, 0.44)], 8, C("terracotta"),
                colors=[C("terracotta"), C("terracotta"), C("red_dark"), C("red_dark"), C("brown")])
    m = Model(pot)
    for i, (x, z, h, col) in enumerate(((0.0, 0.0, 0.75, "red"), (0.12, 0.06, 0.6, "yellow"), (-0.1, 0.08, 0.65, "pink"),
                                        (0.02, -0.12, 0.55, "purple"))):
        m.add(beam((x * 0.4, 0.42, z * 0.4), (x, h, z), 0.025, C("green_dark")),
              sphere(0.07, C(col), 6, 3, squash=0.6).move(x, h, z), sphere(0.03, C("yellow") if col != "yellow" else C("orange"), 4, 2).move(x, h + 0.03, z))
    m.add(box(0.1, 0.02, 0.16, C("leaf")).turn(rx=-30).move(0.06, 0.5, 0.12), box(0.1, 0.02, 0.16, C("leaf")).turn(rx=30).move(-0.06, 0.5, -0.12))
    return m


def bamboo():
    m = Model()
    for i, (x, z, h) in enumerate(((0.0, 0.0, 3.0), (0.3, 0.12, 2.5), (-0.22, 0.2, 2.7), (0.1, -0.28, 2.2))):
        n = int(h / 0.7)
        prof = []
        for k in range(n + 1):
            prof += [(0.06, k * 0.7), (0.075, k * 0.7 + 0.04)] if 0 < k < n else [(0.06, k * 0.7)]
        m.add(lathe(prof, 5, C("green"), colors=lambda b, s: C("leaf") if b % 2 else C("green")).move(x, 0, z))
        for k in range(2):
            y = h - 0.3 - k * 0.6
            m.add(box(0.5, 0.02, 0.1, C("green_dark")).turn(rz=-20 if k else 20, ry=i * 50 + k * 90).move(x, y, z))
    return m


def cherry_blossom():
    m = Model(lathe([(0.2, 0.0), (0.15, 0.6), (0.13, 1.4)], 6, C("wood_dark")),
              beam((0, 1.2, 0), (0.7, 2.0, 0.1), 0.12, C("wood_dark")), beam((0, 1.3, 0), (-0.6, 2.1, -0.2), 0.11, C("wood_dark")))
    for x, y, z, r, c in ((0.0, 2.3, 0.0, 0.9, "blossom"), (0.8, 2.1, 0.2, 0.6, "pink"), (-0.7, 2.2, -0.2, 0.6, "blossom"),
                          (0.1, 2.8, -0.2, 0.5, "pink")):
        m.add(sphere(r, C(c), 8, 4).move(x, y, z))
    return m


# ----------------------------------------------------------------------------- buildings


def walls(w, h, d, col, at=(0.0, 0.0, 0.0)):
    return box(w, h, d, col).move(at[0], at[1] + h / 2, at[2])


def town_house():
    m = Model(walls(3.0, 3.2, 3.0, C("cream")), gable_roof(3.0, 3.0, 1.4, C("roof_red"), y=3.2, along="x"),
              box(0.3, 1.0, 0.3, C("red_dark")).move(0.8, 4.2, -0.5),
              box(3.1, 0.25, 3.1, C("stone")).move(0, 0.12, 0), door(0, 0.25, 1.5, 0.75, 1.3, "blue"))
    for x in (-0.95, 0.95):
        m.add(window(x, 1.3, 1.5, 0.55, 0.65), window(x, 2.45, 1.5, 0.55, 0.65))
    m.add(window(0, 2.45, 1.5, 0.55, 0.65), window(1.5, 1.6, 0, 0.55, 0.7, "x"), window(-1.5, 1.6, 0, 0.55, 0.7, "-x"))
    return m


def shop():
    m = Model(walls(3.6, 3.0, 3.0, C("plaster")), box(3.8, 0.3, 3.2, C("wood_dark")).move(0, 3.1, 0),
              box(3.4, 0.6, 0.1, C("teal")).move(0, 2.65, 1.52),
              box(2.2, 1.3, 0.07, C("glass")).move(-0.5, 1.2, 1.5), box(2.3, 0.08, 0.1, C("white")).move(-0.5, 1.88, 1.52),
              door(1.2, 0.0, 1.5, 0.8, 1.9, "teal"))
    stripes = [C("red") if i % 2 == 0 else C("white") for i in range(8)]
    for i in range(8):
        m.add(extrude([(0.0, 0.0), (0.0, 0.08), (0.9, -0.5), (0.9, -0.58)], 3.6 / 8, stripes[i], axis="x")
              .move(-1.8 + 3.6 / 16 + i * 3.6 / 8, 2.3, 1.5))
    return m


def skyscraper():
    m = Model(box(4.0, 0.4, 4.0, C("stone_dark")).move(0, 0.2, 0))
    y = 0.4
    for i, (w, h) in enumerate(((3.6, 8.0), (3.0, 4.0), (2.2, 2.0))):
        m.add(walls(w, h, w, C("stone") if i != 1 else C("grey"), (0, y, 0)))
        floors = int(h / 1.0)
        for f in range(floors):
            for face, (dx, dz) in (("z", (0, 1)), ("-z", (0, -1)), ("x", (1, 0)), ("-x", (-1, 0))):
                m.add(box(w * 0.84, 0.55, 0.05, C("glass")).turn(ry={"z": 0, "-z": 180, "x": 90, "-x": -90}[face])
                      .move(dx * w / 2, y + f * 1.0 + 0.55, dz * w / 2))
        y += h
        m.add(box(w + 0.1, 0.15, w + 0.1, C("white")).move(0, y, 0))
    m.add(cylinder(0.06, 2.0, C("metal"), 5).move(0, y, 0), sphere(0.1, C("red"), 5, 3).move(0, y + 2.0, 0))
    return m


def false_front(w, h, col, trim):
    return Model(box(w, h, 0.15, col).move(0, h / 2, 0), box(w + 0.1, 0.18, 0.25, trim).move(0, h, 0))


def saloon():
    m = Model(walls(4.0, 3.4, 3.5, C("wood_light")), gable_roof(4.0, 3.5, 0.9, C("wood_dark"), y=3.4, along="z", overhang=0.05))
    m.add(false_front(4.2, 5.0, C("wood"), C("wood_dark")).map("move", 0, 0, 1.8),
          box(2.6, 0.6, 0.08, C("cream")).move(0, 4.2, 1.9), box(2.2, 0.14, 0.1, C("red")).move(0, 4.2, 1.92),
          box(4.4, 0.2, 1.4, C("wood_dark")).move(0, 0.1, 2.5), box(4.4, 0.12, 1.5, C("wood")).move(0, 2.6, 2.5),
          [box(0.14, 2.4, 0.14, C("wood_dark")).move(x, 1.4, 3.1) for x in (-2.05, -0.7, 0.7, 2.05)],
          box(1.1, 1.9, 0.06, C("charcoal")).move(0, 1.15, 1.88), [box(0.5, 0.8, 0.08, C("wood_light")).move(sx * 0.28, 1.2, 1.95) for sx in (-1, 1)],
          window(-1.4, 1.5, 1.88, 0.7, 0.9), window(1.4, 1.5, 1.88, 0.7, 0.9), window(-1.2, 3.2, 1.88, 0.6, 0.6), window(1.2, 3.2, 1.88, 0.6, 0.6))
    return m


def sheriff_office():
    m = Model(walls(3.4, 3.0, 3.0, C("sand")), box(3.6, 0.25, 3.2, C("wood_dark")).move(0, 3.1, 0),
              false_front(3.6, 4.0, C("wood_light"), C("wood_dark")).map("move", 0, 0, 1.55),
              extrude(star(5, 0.42, 0.2), 0.08, C("gold")).move(0, 3.35, 1.65),
              box(3.8, 0.15, 1.2, C("wood")).move(0, 0.07, 2.1), box(3.8, 0.1, 1.3, C("wood_dark")).move(0, 2.5, 2.1),
              [box(0.12, 2.4, 0.12, C("wood_dark")).move(x, 1.3, 2.65) for x in (-1.8, 1.8)],
              door(0.8, 0.1, 1.65, 0.8, 1.9))
    m.add(window(-0.8, 1.5, 1.65, 0.8, 0.8, pane="charcoal"),
          [box(0.04, 0.78, 0.04, C("metal")).move(-0.8 + dx, 1.5, 1.72) for dx in (-0.24, -0.08, 0.08, 0.24)])
    return m


def pagoda():
    m = Model(box(3.6, 0.4, 3.6, C("stone")).move(0, 0.2, 0))
    y = 0.4
    for i, (w, h) in enumerate(((3.0, 1.8), (2.4, 1.4), (1.8, 1.2))):
        m.add(walls(w, h, w, C("red") if i != 1 else C("red_dark"), (0, y, 0)))
        m.add(box(w * 0.3, h * 0.6, 0.06, C("wood_dark")).move(0, y + h * 0.4, w / 2))
        y += h
        r = (w / 2 + 0.7) * math.sqrt(2)
        m.add(lathe([(r, 0.0), (r * 0.97, 0.12), (w * 0.5, 0.55), (w * 0.12, 0.8)] + ([(0.0, 0.8)]), 4,
                    C("charcoal"), phase=0.5, colors=[C("green_dark"), C("charcoal"), C("charcoal"), C("charcoal")]).move(0, y - 0.1, 0))
        y += 0.5
    m.add(cylinder(0.05, 1.2, C("gold"), 5).move(0, y, 0), *[torus(0.12, 0.03, C("gold"), 6, 3).move(0, y + 0.3 + k * 0.25, 0) for k in range(3)])
    return m


def tea_house():
    m = Model(box(4.0, 0.5, 3.4, C("stone")).move(0, 0.25, 0),
              walls(3.4, 2.2, 2.8, C("cream"), (0, 0.5, 0)),
              [box(0.14, 2.2, 0.14, C("wood_dark")).move(x, 1.6, z) for x in (-1.7, -0.55, 0.55, 1.7) for z in (1.42,)],
              [box(0.8, 1.4, 0.05, C("white")).move(x, 1.4, 1.42) for x in (-1.12, 1.12)],
              box(0.9, 1.8, 0.05, C("wood")).move(0, 1.4, 1.42),
              box(3.5, 0.12, 0.06, C("wood_dark")).move(0, 2.15, 1.44))
    r = 2.9 * math.sqrt(2)
    m.add(lathe([(r, 0.0), (r * 0.96, 0.15), (1.2, 1.1), (0.3, 1.4), (0.0, 1.4)], 4, C("roof_green"), phase=0.5).scale(1, 1, 0.85).move(0, 2.6, 0),
          box(0.9, 0.2, 0.4, C("stone")).move(0, 0.1, 1.9))
    return m


def igloo():
    def blocks(band, seg):
        return C("snow") if (band + seg) % 2 else C("ice")
    prof = [(1.6 * math.cos(math.pi / 2 * i / 5), 1.6 * math.sin(math.pi / 2 * i / 5)) for i in range(6)]
    prof[-1] = (0.0, prof[-1][1])
    dome = lathe(prof, 12, C("snow"), colors=blocks)
    tunnel = extrude([(0.55, 0.0), (0.55, 0.5), (0.3, 0.85), (-0.3, 0.85), (-0.55, 0.5), (-0.55, 0.0)], 1.0, C("snow")).move(0, 0, 1.6)
    hole = extrude([(0.35, 0.0), (0.35, 0.45), (0.2, 0.65), (-0.2, 0.65), (-0.35, 0.45), (-0.35, 0.0)], 0.1, C("night")).move(0, 0, 2.08)
    return Model(dome, tunnel, hole)


def cottage():
    m = Model(walls(3.4, 2.2, 2.6, C("plaster")), box(3.5, 0.35, 2.7, C("stone")).move(0, 0.17, 0),
              gable_roof(3.4, 2.6, 1.8, C("thatch"), overhang=0.35, y=2.2, along="x"),
              box(0.45, 1.4, 0.45, C("stone_dark")).move(1.2, 3.5, -0.4), door(0, 0.2, 1.3, 0.75, 1.4, "green_dark"),
              window(-1.0, 1.3, 1.3, 0.6, 0.6), window(1.0, 1.3, 1.3, 0.6, 0.6),
              [box(0.7, 0.12, 0.16, C("wood")).move(x, 0.94, 1.38) for x in (-1.0, 1.0)],
              [sphere(0.08, C(c), 4, 2).move(x + dx, 1.02, 1.4) for x in (-1.0, 1.0) for dx, c in ((-0.2, "red"), (0.0, "yellow"), (0.2, "pink"))])
    return m


def church():
    m = Model(walls(3.2, 3.2, 5.2, C("white"), (0, 0, -1.0)), gable_roof(3.2, 5.2, 1.8, C("roof_blue"), y=3.2, along="z").move(0, 0, -1.0),
              walls(1.8, 5.4, 1.8, C("white"), (0, 0, 2.2)),
              hip_roof(1.8, 1.8, 0.2, C("roof_blue"), y=5.4, overhang=0.1).move(0, 0, 2.2),
              lathe([(0.75, 0.0), (0.0, 3.0)], 8, C("roof_blue"), phase=0.5).move(0, 5.5, 2.2),
              box(0.08, 0.7, 0.08, C("gold")).move(0, 8.85, 2.2), box(0.4, 0.08, 0.08, C("gold")).move(0, 8.95, 2.2),
              door(0, 0, 3.1, 0.9, 1.8, "wood"), torus(0.3, 0.06, C("gold"), 8, 3).turn(rx=90).move(0, 4.2, 3.12))
    for z in (-2.8, -1.6, -0.4):
        for sx, face in ((1, "x"), (-1, "-x")):
            m.add(window(sx * 1.6, 1.8, z, 0.45, 1.1, face, pane="blue"))
    return m


def cloud_house():
    m = Model()
    for x, y, z, r in ((0.0, 0.4, 0.0, 1.4), (1.3, 0.3, 0.3, 1.0), (-1.3, 0.3, -0.2, 1.1), (0.3, 0.2, 1.2, 0.9), (-0.5, 0.2, -1.2, 0.9)):
        m.add(sphere(r, C("white"), 8, 5, squash=0.5).move(x, y + r * 0.5, z))
    m.add(walls(2.0, 1.8, 1.8, C("sky"), (0, 1.0, 0)), hip_roof(2.0, 1.8, 1.0, C("pink"), y=2.8),
          door(0, 1.0, 0.9, 0.6, 1.1, "purple"), window(-0.7, 2.1, 0.9, 0.4, 0.4, pane="glow"), window(0.7, 2.1, 0.9, 0.4, 0.4, pane="glow"),
          extrude(star(5, 0.22, 0.1), 0.06, C("glow")).move(0, 4.0, 0), cylinder(0.03, 0.3, C("gold"), 4).move(0, 3.6, 0))
    return m


def lighthouse():
    def stripes(band, seg):
        return C("red") if band % 2 else C("white")
    prof = [(1.1 - 0.05 * i, i * 1.0) for i in range(8)]
    tower = lathe(prof, 10, C("white"), colors=stripes)
    m = Model(lathe([(1.6, 0.0), (1.6, 0.4), (1.2, 0.5)] + [(0.0, 0.5)], 10, C("stone")), tower.move(0, 0.4, 0),
              cylinder(0.95, 0.15, C("charcoal"), 10).move(0, 7.4, 0),
              cylinder(0.6, 0.9, C("glow"), 8).move(0, 7.55, 0),
              [beam((math.cos(a) * 0.62, 7.55, math.sin(a) * 0.62), (math.cos(a) * 0.62, 8.45, math.sin(a) * 0.62), 0.05, C("charcoal"))
               for a in (0.4, 2.0, 3.6, 5.2)],
              cone(0.8, 0.8, C("red"), 10).move(0, 8.45, 0), sphere(0.12, C("charcoal"), 5, 3).move(0, 9.3, 0),
              door(0, 0.45, 1.05, 0.6, 1.2, "blue"), window(0, 3.5, 0.96, 0.35, 0.5), window(0, 5.5, 0.92, 0.35, 0.5))
    return m


def barn():
    gambrel = [(-2.0, 0.0), (2.0, 0.0), (1.7, 1.0), (0.8, 1.7), (-0.8, 1.7), (-1.7, 1.0)]
    m = Model(walls(4.0, 2.6, 5.0, C("red")),
              extrude([(x * 1.08, y) for x, y in gambrel], 5.3, C("charcoal"), axis="z").move(0, 2.6, 0),
              extrude(gambrel, 5.02, C("red"), axis="z").move(0, 2.55, 0),
              box(2.0, 2.2, 0.08, C("red_dark")).move(0, 1.1, 2.52),
              [beam((sx * 1.0, 0.0, 2.58), (-sx * 1.0, 2.2, 2.58), 0.1, C("white")) for sx in (-1, 1)],
              box(2.1, 0.12, 0.12, C("white")).move(0, 2.2, 2.58), box(0.8, 0.7, 0.08, C("white")).move(0, 3.35, 2.52),
              box(0.64, 0.54, 0.1, C("wood_dark")).move(0, 3.35, 2.53))
    return m


def haunted_house():
    m = Model(walls(3.6, 3.4, 3.2, C("purple_dark")).turn(rz=1.5), gable_roof(3.6, 3.2, 1.8, C("charcoal"), y=3.35, along="x").turn(rz=-2),
              walls(1.4, 5.6, 1.4, C("purple_dark"), (1.6, 0, 1.0)), cone(1.05, 2.2, C("charcoal"), 6).move(1.6, 5.6, 1.0),
              box(0.35, 1.2, 0.35, C("stone_dark")).turn(rz=8).move(-1.0, 4.3, -0.5), door(-0.4, 0, 1.6, 0.8, 1.7, "charcoal"),
              box(3.8, 0.2, 3.4, C("stone_dark")).move(0, 0.1, 0))
    for x, y in ((-1.2, 1.5), (0.6, 1.5), (-1.2, 2.7), (0.4, 2.7)):
        m.add(window(x, y, 1.62, 0.55, 0.7, frame="charcoal", pane="glow"))
    m.add(window(1.6, 4.4, 1.72, 0.4, 0.6, frame="charcoal", pane="glow"), window(1.6, 2.6, 1.72, 0.4, 0.6, frame="charcoal", pane="glass"),
          [beam((0.3 + dx, 2.7 - 0.3, 1.68), (0.5 + dx, 2.7 + 0.3, 1.68), 0.06, C("wood")) for dx in (0.0,)])
    return m


# ----------------------------------------------------------------------------- furniture and props


def bench():
    m = Model(*[box(1.6, 0.05, 0.12, C("wood_light")).move(0, 0.45, z) for z in (-0.14, 0.0, 0.14)],
              *[box(1.6, 0.12, 0.05, C("wood_light")).move(0, y, -0.22) for y in (0.66, 0.84)])
    for x in (-0.65, 0.65):
        m.add(box(0.06, 0.45, 0.06, C("charcoal")).move(x, 0.22, 0.15), box(0.06, 0.9, 0.06, C("charcoal")).move(x, 0.45, -0.2),
              box(0.06, 0.06, 0.42, C("charcoal")).move(x, 0.42, -0.02))
    return m


def lamp_post():
    return Model(lathe([(0.18, 0.0), (0.16, 0.2), (0.08, 0.3), (0.06, 0.35)], 6, C("charcoal")),
                 cylinder(0.05, 2.7, C("charcoal"), 6).move(0, 0.3, 0),
                 lathe([(0.12, 0.0), (0.2, 0.35), (0.08, 0.45)] + [(0.0, 0.45)], 6, C("glow"), colors=[C("glow"), C("charcoal")]).move(0, 2.95, 0),
                 cone(0.24, 0.25, C("charcoal"), 6).move(0, 3.35, 0), box(0.36, 0.05, 0.05, C("charcoal")).move(0, 2.9, 0))


def fence():
    m = Model(*[box(1.9, 0.08, 0.04, C("wood_light")).move(0, y, 0) for y in (0.3, 0.6)])
    for i in range(5):
        x = -0.8 + i * 0.4
        m.add(extrude([(-0.05, 0.0), (0.05, 0.0), (0.05, 0.7), (0.0, 0.8), (-0.05, 0.7)], 0.05, C("white")).move(x, 0, 0.04))
    return m


def mailbox():
    return Model(box(0.08, 1.0, 0.08, C("wood")).move(0, 0.5, 0),
                 extrude([(-0.14, 0.0), (0.14, 0.0), (0.14, 0.16), (0.1, 0.24), (0.0, 0.28), (-0.1, 0.24), (-0.14, 0.16)], 0.44, C("blue")).move(0, 1.0, 0),
                 box(0.02, 0.2, 0.05, C("red")).move(0.16, 1.3, -0.1), box(0.02, 0.06, 0.14, C("red")).move(0.16, 1.38, -0.05),
                 box(0.2, 0.2, 0.02, C("blue_dark")).move(0, 1.11, 0.22))


def barrel():
    prof = [(0.3, 0.0), (0.35, 0.15), (0.38, 0.45), (0.35, 0.75), (0.3, 0.9)]
    return Model(lathe(prof, 10, C("wood"), colors=lambda b, s: C("wood") if s % 2 else C("wood_light")),
                 *[torus(r, 0.02, C("charcoal"), 10, 3).move(0, y, 0) for r, y in ((0.345, 0.14), (0.345, 0.76))],
                 cylinder(0.26, 0.02, C("wood_dark"), 10).move(0, 0.89, 0))


def crate():
    wood, dark = C("wood_light"), C("wood")
    m = Model(box(0.8, 0.8, 0.8, wood, bevel=0.03).move(0, 0.4, 0))
    for turn in (0, 90, 180, 270):
        m.add(Model(box(0.82, 0.1, 0.04, dark).move(0, 0.08, 0.4), box(0.82, 0.1, 0.04, dark).move(0, 0.72, 0.4),
                    beam((-0.33, 0.12, 0.4), (0.33, 0.68, 0.4), 0.08, dark).scale(1, 1, 0.5).move(0, 0, 0.2)).map("turn", 0, turn, 0))
    return m


def well():
    m = Model(lathe([(0.8, 0.0), (0.8, 0.7), (0.55, 0.7)] + [(0.55, 0.1)][:0] + [(0.0, 0.7)], 10, C("stone"),
                    colors=lambda b, s: C("stone") if (b + s) % 2 else C("stone_dark")),
              cylinder(0.56, 0.02, C("blue_dark"), 10).move(0, 0.7, 0),
              [box(0.1, 1.5, 0.1, C("wood")).move(sx * 0.7, 1.35, 0) for sx in (-1, 1)],
              gable_roof(1.6, 1.2, 0.6, C("roof_red"), y=2.05, along="z", overhang=0.1),
              cylinder(0.06, 1.4, C("wood_dark"), 6).move(0, -0.7, 0).turn(rz=90).move(0, 1.6, 0),
              cylinder(0.12, 0.2, C("wood_light"), 6).move(0, 0.95, 0), beam((0, 1.15, 0), (0, 1.6, 0), 0.015, C("charcoal")))
    return m


def table():
    return Model(box(1.2, 0.06, 0.8, C("wood_light"), bevel=0.015).move(0, 0.74, 0), *leg4((-0.52, 0.52), (-0.32, 0.32), 0.72, 0.06, C("wood")))


def chair():
    return Model(box(0.45, 0.05, 0.45, C("wood_light")).move(0, 0.45, 0), *leg4((-0.19, 0.19), (-0.19, 0.19), 0.44, 0.04, C("wood")),
                 [box(0.04, 0.5, 0.04, C("wood")).move(sx * 0.19, 0.7, -0.19) for sx in (-1, 1)],
                 box(0.42, 0.14, 0.03, C("wood_light")).move(0, 0.85, -0.19), box(0.42, 0.08, 0.03, C("wood_light")).move(0, 0.65, -0.19))


def umbrella():
    def stripes(band, seg):
        return C("red") if seg % 2 else C("white")
    canopy = lathe([(1.2, 0.0), (0.9, 0.28), (0.0, 0.45)], 8, C("red"), colors=stripes)
    return Model(lathe([(0.3, 0.0), (0.25, 0.08), (0.0, 0.1)], 8, C("stone_dark")), cylinder(0.03, 2.0, C("white"), 5),
                 canopy.move(0, 1.9, 0), sphere(0.05, C("white"), 4, 2).move(0, 2.38, 0))


def fountain():
    water = C("sky")
    return Model(lathe([(1.4, 0.0), (1.4, 0.45), (1.25, 0.45), (0.0, 0.45)], 12, C("stone")),
                 cylinder(1.25, 0.38, water, 12).move(0, 0.1, 0),
                 lathe([(0.18, 0.0), (0.12, 0.9), (0.2, 1.0)] + [(0.0, 1.0)], 8, C("stone")).move(0, 0.4, 0),
                 lathe([(0.1, 0.0), (0.6, 0.2), (0.6, 0.3), (0.0, 0.3)], 10, C("stone")).move(0, 1.35, 0),
                 cylinder(0.52, 0.04, water, 10).move(0, 1.6, 0),
                 lathe([(0.06, 0.0), (0.14, 0.35), (0.0, 0.55)], 6, water).move(0, 1.6, 0))


def sign_post():
    return Model(box(0.1, 2.0, 0.1, C("wood_dark")).move(0, 1.0, 0),
                 extrude([(-0.5, -0.13), (0.4, -0.13), (0.55, 0.0), (0.4, 0.13), (-0.5, 0.13)], 0.05, C("wood_light")).move(0.3, 1.7, 0.08),
                 extrude([(-0.5, -0.13), (0.4, -0.13), (0.55, 0.0), (0.4, 0.13), (-0.5, 0.13)], 0.05, C("cream")).turn(ry=180).move(-0.3, 1.35, -0.08),
                 extrude([(-0.4, -0.12), (0.35, -0.12), (0.5, 0.0), (0.35, 0.12), (-0.4, 0.12)], 0.05, C("wood")).turn(ry=-60).move(0.18, 1.0, 0.25))


def hydrant():
    red = C("red")
    return Model(lathe([(0.2, 0.0), (0.2, 0.06), (0.14, 0.08), (0.14, 0.55), (0.17, 0.58), (0.15, 0.64), (0.1, 0.72), (0.0, 0.76)], 8, red),
                 *[cylinder(0.06, 0.1, C("gold"), 6).move(0, -0.05, 0).turn(rz=90).move(sx * 0.17, 0.42, 0) for sx in (-1, 1)],
                 cylinder(0.07, 0.08, C("gold"), 6).turn(rx=90).move(0, 0.4, 0.16))


def trash_can():
    return Model(lathe([(0.24, 0.0), (0.28, 0.7), (0.3, 0.72), (0.0, 0.72)], 10, C("green_dark"),
                       colors=lambda b, s: C("green_dark") if s % 2 else C("roof_green")),
                 lathe([(0.31, 0.0), (0.26, 0.1), (0.0, 0.12)], 10, C("metal")).move(0, 0.72, 0),
                 box(0.14, 0.04, 0.04, C("charcoal")).move(0, 0.87, 0))


def anchor():
    col = C("charcoal")
    arc = [(math.sin(a) * 0.42, 0.46 - math.cos(a) * 0.42, 0) for a in [math.radians(d) for d in range(-70, 71, 20)]]
    return Model(box(0.08, 1.2, 0.08, col).move(0, 0.6, 0), tube(arc, 0.05, col, 5),
                 *[cone(0.09, 0.18, col, 4).turn(rz=-sx * 50).move(arc[0 if sx < 0 else -1][0], arc[0][1] + 0.02, 0) for sx in (-1, 1)],
                 box(0.6, 0.08, 0.08, col).move(0, 1.0, 0), torus(0.1, 0.03, C("brass"), 8, 3).turn(rx=90).move(0, 1.28, 0))


def treasure_chest():
    wood, gold = C("wood"), C("gold")
    lid = extrude([(0.45 * math.cos(a), 0.3 * math.sin(a)) for a in [math.pi * k / 6 for k in range(7)]], 0.56, wood, axis="x")
    lid = lid.map(lambda p: (p[0], p[1], p[2]))
    m = Model(box(0.9, 0.5, 0.56, wood, bevel=0.02).move(0, 0.25, 0),
              extrude([(0.28 * math.cos(a), 0.22 * math.sin(a)) for a in [math.pi * k / 6 for k in range(7)]], 0.9, wood, axis="x").move(0, 0.5, 0),
              *[box(0.06, 0.52, 0.6, gold).move(x, 0.26, 0) for x in (-0.3, 0.3)],
              *[extrude([(0.3 * math.cos(a), 0.24 * math.sin(a)) for a in [math.pi * k / 6 for k in range(7)]], 0.06, gold, axis="x").move(x, 0.5, 0)
                for x in (-0.3, 0.3)],
              box(0.12, 0.16, 0.05, gold).move(0, 0.48, 0.29),
              *[sphere(0.05, C("glow"), 5, 3).move(x, 0.56, 0.18) for x in (-0.12, 0.05, 0.16)])
    return m


def cannon():
    barrel = lathe([(0.0, -0.1), (0.16, -0.05), (0.2, 0.1), (0.16, 0.3), (0.12, 1.1), (0.15, 1.2), (0.1, 1.22)] + [(0.0, 1.22)], 8, C("charcoal"))
    return Model(barrel.turn(rx=80).move(0, 0.55, -0.35),
                 box(0.5, 0.3, 1.0, C("wood"), bevel=0.03).move(0, 0.4, -0.1),
                 *[wheel(0.26, 0.08, col="wood_dark", hub="charcoal", segments=6).map("move", sx * 0.32, 0.26, z) for sx in (-1, 1) for z in (-0.4, 0.25)],
                 *[sphere(0.09, C("charcoal"), 5, 3).move(x, 0.09, 0.6) for x in (-0.1, 0.1)], sphere(0.09, C("charcoal"), 5, 3).move(0, 0.24, 0.6))


# ----------------------------------------------------------------------------- seasonal things


def present(col, ribbon):
    def make():
        return Model(box(0.5, 0.4, 0.5, C(col), bevel=0.02).move(0, 0.2, 0),
                     box(0.52, 0.42, 0.08, C(ribbon)).move(0, 0.2, 0), box(0.08, 0.42, 0.52, C(ribbon)).move(0, 0.2, 0),
                     *[sphere(0.08, C(ribbon), 5, 3, squash=0.6).scale(1.4, 1, 0.7).turn(ry=a).move(0, 0.44, 0) for a in (45, -45)])
    return make


def string_of_lights():
    n = 9
    pts = [(-2.0 + 4.0 * i / (n - 1), 1.6 - 0.5 * math.sin(math.pi * i / (n - 1)), 0.0) for i in range(n)]
    m = Model(tube(pts, 0.015, C("green_dark"), 4))
    cols = ["red", "yellow", "blue", "green", "pink", "orange"]
    for i, (x, y, z) in enumerate(pts[1:-1]):
        m.add(cylinder(0.025, 0.05, C("charcoal"), 4).move(x, y - 0.06, z),
              sphere(0.06, C(cols[i % len(cols)]), 5, 3, squash=1.5).move(x, y - 0.14, z))
    m.add(*[box(0.06, 1.7, 0.06, C("wood_dark")).move(sx * 2.0, 0.85, 0) for sx in (-1, 1)])
    return m


def pumpkin_body(r=0.35):
    rings = []
    prof = [(0.0, 0.0), (0.6, 0.04), (0.95, 0.22), (1.0, 0.45), (0.9, 0.66), (0.5, 0.78), (0.0, 0.74)]
    segs = 12
    for k, (pr, y) in enumerate(prof):
        rings.append([(r * pr * (1 - 0.1 * (s % 2)) * math.cos(math.pi * 2 * s / segs), r * y * 1.4,
                       -r * pr * (1 - 0.1 * (s % 2)) * math.sin(math.pi * 2 * s / segs)) for s in range(segs)])
    body = loft(rings, C("pumpkin"), cap_start=False, cap_end=False, colors=lambda b, s: C("pumpkin") if s % 2 == 0 else C("orange"))
    return Model(body, cylinder(0.04, 0.14, C("green_dark"), 5).move(0, r * 1.0, 0), box(0.12, 0.02, 0.06, C("leaf")).turn(rz=20).move(0.07, r * 1.07, 0))


def pumpkin():
    return pumpkin_body()


def jack_o_lantern():
    m = pumpkin_body(0.4)
    z = 0.39
    m.add(*[extrude([(-0.07, 0.0), (0.07, 0.0), (0.0, 0.1)], 0.06, C("glow")).move(sx * 0.13, 0.33, z) for sx in (-1, 1)],
          extrude([(0.0, 0.0), (0.05, 0.07), (-0.05, 0.07)], 0.06, C("glow")).move(0, 0.24, z + 0.01),
          extrude([(-0.2, 0.05), (-0.1, 0.0), (0.0, 0.03), (0.1, 0.0), (0.2, 0.05), (0.12, -0.06), (0.0, -0.09), (-0.12, -0.06)], 0.06,
                  C("glow")).move(0, 0.15, z - 0.02))
    return m


def tombstone_round():
    arc = [(0.35 * math.cos(a), 0.6 + 0.35 * math.sin(a)) for a in [math.pi * k / 6 for k in range(7)]]
    return Model(extrude([(0.35, 0.0)] + arc + [(-0.35, 0.0)], 0.14, C("stone")).move(0, 0, 0),
                 box(0.9, 0.1, 0.4, C("stone_dark")).move(0, 0.05, 0), box(0.3, 0.04, 0.02, C("stone_dark")).move(0, 0.62, 0.08),
                 box(0.2, 0.04, 0.02, C("stone_dark")).move(0, 0.5, 0.08), sphere(0.07, C("moss"), 5, 3, squash=0.5).move(-0.25, 0.12, 0.12))


def tombstone_cross():
    col = C("stone")
    return Model(box(0.14, 1.0, 0.12, col).move(0, 0.55, 0), box(0.55, 0.14, 0.12, col).move(0, 0.78, 0),
                 box(0.5, 0.12, 0.36, C("stone_dark")).move(0, 0.06, 0))


def tombstone_slab():
    return Model(box(0.6, 0.9, 0.16, C("stone_dark"), bevel=0.04).turn(rz=-6).move(0, 0.43, 0),
                 box(0.7, 0.1, 1.2, C("stone")).move(0, 0.05, 0.66),
                 box(0.3, 0.04, 0.02, C("stone")).turn(rz=-6).move(0, 0.6, 0.09))


def tombstone_obelisk():
    return Model(box(0.5, 0.2, 0.5, C("stone_dark")).move(0, 0.1, 0),
                 lathe([(0.22, 0.0), (0.15, 1.1), (0.0, 1.3)], 4, C("stone"), phase=0.5).move(0, 0.2, 0))


def ghost():
    segs = 10
    rings = []
    prof = [(0.4, 0.0), (0.42, 0.4), (0.38, 0.8), (0.28, 1.05), (0.0, 1.2)]
    for k, (r, y) in enumerate(prof):
        ring = []
        for s in range(segs):
            a = math.pi * 2 * s / segs
            yy = y + (0.08 if (k == 0 and s % 2) else 0.0)
            ring.append((r * math.cos(a), yy, -r * math.sin(a)))
        rings.append(ring)
    body = loft(rings, C("ghost"), cap_end=False)
    return Model(body.move(0, 0.2, 0), *[box(0.08, 0.14, 0.04, C("black")).move(sx * 0.12, 1.05, 0.32) for sx in (-1, 1)],
                 box(0.12, 0.1, 0.04, C("black")).move(0, 0.86, 0.37),
                 *[box(0.12, 0.3, 0.1, C("ghost")).turn(rz=sx * 50).move(sx * 0.44, 0.8, 0) for sx in (-1, 1)])


def snowman():
    snow = C("snow")
    return Model(sphere(0.5, snow, 8, 5).move(0, 0.5, 0), sphere(0.36, snow, 7, 4).move(0, 1.1, 0), sphere(0.26, snow, 7, 4).move(0, 1.6, 0),
                 cone(0.05, 0.3, C("orange"), 5).turn(rx=90).move(0, 1.6, 0.22),
                 cylinder(0.28, 0.03, C("black"), 8).move(0, 1.8, 0), cylinder(0.18, 0.32, C("black"), 8).move(0, 1.82, 0),
                 torus(0.2, 0.03, C("red"), 8, 3).move(0, 1.88, 0),
                 torus(0.26, 0.06, C("red"), 8, 3).move(0, 1.36, 0), box(0.12, 0.3, 0.05, C("red")).move(0.14, 1.2, 0.27),
                 *[beam((sx * 0.3, 1.15, 0), (sx * 0.85, 1.45, 0), 0.04, C("wood_dark")) for sx in (-1, 1)],
                 *[sphere(0.035, C("black"), 4, 2).move(0, y, z) for y, z in ((1.2, 0.35), (1.02, 0.36), (0.7, 0.46))],
                 *[sphere(0.03, C("black"), 4, 2).move(sx * 0.09, 1.68, 0.22) for sx in (-1, 1)])


def candy_cane():
    pts = [(0.0, 0.0, 0.0), (0.0, 0.5, 0.0), (0.0, 1.0, 0.0)]
    pts += [(0.18 - 0.18 * math.cos(math.radians(a)), 1.0 + 0.18 * math.sin(math.radians(a)), 0.0) for a in range(30, 181, 30)]
    pts += [(0.36, 0.86, 0.0)]
    fine = []
    for a, b in zip(pts, pts[1:]):
        steps = 3 if b[1] - a[1] > 0.3 else 1
        for k in range(steps):
            t = k / steps
            fine.append(tuple(a[i] + (b[i] - a[i]) * t for i in range(3)))
    fine.append(pts[-1])
    return Model(tube(fine, 0.06, C("white"), 6, colors=lambda b, s: C("red") if (b + s // 3) % 2 else C("white")).move(-0.18, 0, 0))


def christmas_tree():
    m = Model(cylinder(0.14, 0.4, C("wood_dark"), 6), lathe([(0.35, 0.0), (0.3, 0.3), (0.0, 0.3)], 6, C("red")).move(0, 0, 0))
    cols = ["red", "gold", "blue", "pink"]
    for i, (r, y, h) in enumerate(((1.0, 0.35, 1.2), (0.78, 0.95, 1.1), (0.55, 1.55, 0.95))):
        m.add(cone(r, h, C("pine"), 8).move(0, y, 0))
        for k in range(4):
            a = math.radians(k * 90 + i * 40 + 20)
            m.add(sphere(0.07, C(cols[(k + i) % 4]), 5, 3).move(math.cos(a) * r * 0.92, y + 0.1, math.sin(a) * r * 0.92))
    m.add(extrude(star(5, 0.2, 0.09), 0.06, C("glow")).move(0, 2.6, 0))
    return m


def candle():
    return Model(lathe([(0.12, 0.0), (0.12, 0.04), (0.07, 0.06), (0.0, 0.06)], 8, C("brass")),
                 cylinder(0.06, 0.4, C("cream"), 8).move(0, 0.05, 0), cylinder(0.008, 0.05, C("black"), 3).move(0, 0.45, 0),
                 lathe([(0.0, 0.0), (0.025, 0.03), (0.0, 0.1)], 5, C("glow")).move(0, 0.48, 0))


def skull():
    bone = C("bone")
    return Model(sphere(0.16, bone, 8, 5).scale(1, 0.95, 1.05).move(0, 0.2, 0), box(0.18, 0.08, 0.14, bone, bevel=0.02).move(0, 0.06, 0.06),
                 *[sphere(0.045, C("black"), 5, 3).move(sx * 0.06, 0.2, 0.14) for sx in (-1, 1)],
                 extrude([(0.0, 0.0), (0.025, -0.04), (-0.025, -0.04)], 0.03, C("black")).move(0, 0.14, 0.165),
                 *[box(0.02, 0.03, 0.02, C("white")).move(x, 0.07, 0.135) for x in (-0.05, 0.0, 0.05)])


# ----------------------------------------------------------------------------- people

# Body shapes: where the joints are (metres, the person standing on y = 0, facing +z).
BODIES = {
    #          hip   leg w  torso h  torso w  torso d  arm len  arm r   head r  hip x
    "child": dict(hip=0.55, leg=0.11, torso=0.42, width=0.32, depth=0.2, arm=0.42, arm_r=0.048, head=0.16, hip_x=0.075),
    "adult": dict(hip=0.86, leg=0.14, torso=0.6, width=0.42, depth=0.25, arm=0.64, arm_r=0.058, head=0.16, hip_x=0.1),
    "stout": dict(hip=0.74, leg=0.17, torso=0.64, width=0.56, depth=0.42, arm=0.6, arm_r=0.07, head=0.17, hip_x=0.14),
}

# Outfits: shirt, trousers, shoes, skin, hair.
OUTFITS = {
    "blue": ("blue", "charcoal", "wood_dark", "skin_a", "hair_a"),
    "red": ("red", "blue_dark", "black", "skin_b", "hair_b"),
    "green": ("green_dark", "sand", "brown", "skin_c", "hair_b"),
    "yellow": ("yellow", "brown", "wood_dark", "skin_a", "hair_c"),
}

PEOPLE = [("child", "yellow", "cap"), ("child", "red", None), ("child", "green", "witch_hat"),
          ("adult", "blue", "top_hat"), ("adult", "red", "cowboy_hat"), ("adult", "green", "straw_hat"),
          ("adult", "yellow", None), ("stout", "red", "santa_hat"), ("stout", "blue", "pirate_hat"), ("stout", "green", "cap")]

HATS = ["cap", "top_hat", "cowboy_hat", "pirate_hat", "santa_hat", "witch_hat", "straw_hat"]
HAT_HEAD = 0.16  # the hats are made for a head of this radius; a template scales them to its head


def joints(body):
    """Joint positions of a body shape, in the game's space (x to the person's right)."""
    b = BODIES[body]
    top = b["hip"] + b["torso"]
    sx = b["width"] / 2 + b["arm_r"] * 0.9
    return {
        "Torso": (0.0, b["hip"], 0.0),
        "Head": (0.0, top, 0.0),
        "Arm L": (-sx, top - b["arm_r"] * 1.4, 0.0),
        "Arm R": (sx, top - b["arm_r"] * 1.4, 0.0),
        "Leg L": (-b["hip_x"], b["hip"], 0.0),
        "Leg R": (b["hip_x"], b["hip"], 0.0),
        "Hat": (0.0, 0.06 + 2 * b["head"] * 0.92, 0.0),  # on the head, relative to the head's joint
    }


def torso_model(body, outfit):
    b = BODIES[body]
    shirt, trousers = C(OUTFITS[outfit][0]), C(OUTFITS[outfit][1])
    w, d, h = b["width"], b["depth"], b["torso"]
    if body == "stout":
        t = lathe([(w * 0.42, 0.0), (w * 0.52, h * 0.35), (w * 0.5, h * 0.7), (w * 0.36, h), (0.0, h)], 8, shirt,
                  colors=[trousers, shirt, shirt, shirt]).scale(1, 1, d / w)
    else:
        t = box(w, h * 0.8, d, shirt, bevel=0.04).move(0, h * 0.6, 0)
        t = Model(t, box(w * 0.92, h * 0.24, d * 0.92, trousers).move(0, h * 0.12, 0))
    m = Model(t, box(w * 0.96, 0.05, d * 1.02, C("wood_dark")).move(0, h * 0.22, 0),
              cylinder(b["head"] * 0.38, 0.08, C(OUTFITS[outfit][3]), 5).move(0, h - 0.02, 0))
    return m


def head_model(body, outfit):
    b = BODIES[body]
    skin, hair = C(OUTFITS[outfit][3]), C(OUTFITS[outfit][4])
    r = b["head"]
    m = Model(sphere(r, skin, 8, 5).scale(1, 0.95, 1).move(0, 0.06 + r * 0.95, 0),
              sphere(r * 1.05, hair, 7, 3).scale(1, 0.55, 1.02).move(0, 0.06 + r * 1.5, -r * 0.1),
              box(r * 1.8, r * 0.9, r * 0.5, hair).move(0, 0.06 + r * 1.2, -r * 0.62),
              *[sphere(r * 0.13, C("black"), 4, 2).move(sx * r * 0.38, 0.06 + r * 1.02, r * 0.86) for sx in (-1, 1)],
              sphere(r * 0.16, C("terracotta") if outfit != "green" else C("wood"), 4, 2).move(0, 0.06 + r * 0.8, r * 0.96),
              box(r * 0.5, r * 0.08, r * 0.1, C("red_dark")).move(0, 0.06 + r * 0.5, r * 0.86))
    return m


def arm_model(body, outfit):
    b = BODIES[body]
    shirt, skin = C(OUTFITS[outfit][0]), C(OUTFITS[outfit][3])
    r, ln = b["arm_r"], b["arm"]
    sleeve = lathe([(r * 0.9, -ln + r * 1.8), (r, -ln * 0.5), (r * 1.05, -r * 0.2), (r * 0.7, r * 0.8), (0.0, r)], 6, shirt)
    hand = sphere(r * 1.05, skin, 5, 3).move(0, -ln + r * 0.9, 0)
    return Model(sleeve, hand)


def leg_model(body, outfit):
    b = BODIES[body]
    trousers, shoes = C(OUTFITS[outfit][1]), C(OUTFITS[outfit][2])
    w, hip = b["leg"], b["hip"]
    leg = box(w, hip - 0.06 + 0.04, w * 1.05, trousers).move(0, -(hip - 0.06) / 2 + 0.02, 0)
    shoe = box(w * 1.05, 0.08, w * 1.7, shoes).move(0, -hip + 0.04, w * 0.3)
    return Model(leg, shoe)


def hat_model(kind):
    r = HAT_HEAD
    if kind == "cap":
        return Model(lathe([(r * 1.02, 0.0), (r * 0.95, r * 0.45), (r * 0.55, r * 0.8), (0.0, r * 0.85)], 8, C("red")).move(0, -r * 0.3, 0),
                     box(r * 1.3, 0.02, r * 1.0, C("red_dark")).move(0, -r * 0.28, r * 1.2),
                     sphere(0.02, C("white"), 4, 2).move(0, r * 0.55, 0))
    if kind == "top_hat":
        return Model(cylinder(r * 1.55, 0.02, C("black"), 10).move(0, -r * 0.25, 0),
                     lathe([(r * 0.95, 0.0), (r * 1.0, r * 1.6), (0.0, r * 1.6)], 10, C("black")).move(0, -r * 0.25, 0),
                     cylinder(r * 0.99, r * 0.3, C("red"), 10).move(0, -r * 0.2, 0))
    if kind == "cowboy_hat":
        brim = lathe([(r * 2.0, r * 0.25), (r * 1.6, 0.0), (r * 1.0, 0.0), (0.0, 0.0)][::-1][::-1] + [(0.0, r * 0.05)], 10, C("wood_light"))
        return Model(lathe([(0.0, -0.01), (r * 1.5, -0.01), (r * 2.0, r * 0.22), (r * 1.9, r * 0.27), (r * 1.45, 0.03), (0.0, 0.03)],
                           10, C("wood_light")),
                     lathe([(r * 0.95, 0.0), (r * 0.9, r * 0.9), (r * 0.5, r * 1.05), (0.0, r * 0.9)], 8, C("wood_light")).move(0, -r * 0.2, 0),
                     cylinder(r * 0.97, r * 0.2, C("wood_dark"), 8).move(0, -r * 0.1, 0))
    if kind == "pirate_hat":
        hat = extrude([(-r * 1.8, 0.0), (r * 1.8, 0.0), (r * 1.2, r * 0.8), (0.0, r * 1.3), (-r * 1.2, r * 0.8)], r * 1.4, C("black")).move(0, -r * 0.3, 0)
        return Model(hat, box(r * 1.4, r * 0.1, r * 1.42, C("gold")).move(0, -r * 0.25, 0),
                     sphere(r * 0.22, C("bone"), 5, 3).scale(1, 1, 0.4).move(0, r * 0.55, r * 0.72))
    if kind == "santa_hat":
        cone_path = [(0.0, 0.0, 0.0), (0.0, r * 0.6, -r * 0.1), (0.0, r * 1.1, -r * 0.4), (0.0, r * 1.3, -r * 0.9)]
        return Model(torus(r * 0.98, r * 0.2, C("white"), 10, 4).move(0, -r * 0.15, 0),
                     tube(cone_path, [r * 0.98, r * 0.7, r * 0.35, r * 0.08], C("red"), 8, normal=(1, 0, 0)).move(0, -r * 0.1, 0),
                     sphere(r * 0.2, C("white"), 5, 3).move(0, r * 1.2, -r * 0.95))
    if kind == "witch_hat":
        return Model(cylinder(r * 1.9, 0.02, C("purple_dark"), 10).move(0, -r * 0.2, 0),
                     tube([(0.0, -r * 0.2, 0.0), (0.0, r * 1.0, 0.0), (0.0, r * 1.9, -r * 0.2), (0.0, r * 2.3, -r * 0.6)],
                          [r * 0.98, r * 0.6, r * 0.25, 0.0], C("purple_dark"), 8, normal=(1, 0, 0)),
                     cylinder(r * 0.93, r * 0.22, C("gold"), 8).move(0, -r * 0.1, 0))
    if kind == "straw_hat":
        return Model(lathe([(0.0, -0.01), (r * 2.1, -0.01), (r * 2.1, 0.02), (0.0, 0.02)], 12, C("thatch")).move(0, -r * 0.2, 0),
                     lathe([(r * 0.95, 0.0), (r * 0.9, r * 0.6), (0.0, r * 0.7)], 10, C("thatch")).move(0, -r * 0.2, 0),
                     cylinder(r * 0.96, r * 0.16, C("red"), 10).move(0, -r * 0.15, 0))
    raise KeyError(kind)


# ----------------------------------------------------------------------------- pieces of the later themes


def gull():
    """A sea gull: white body and head, grey wings, a yellow beak."""
    return bird(C("white"), C("grey"), C("yellow"), C("grey"), size=1.15)


def hot_air_balloon():
    def panels(band, seg):
        return (C("red"), C("yellow"), C("blue"), C("yellow"))[seg % 4]
    env = lathe([(0.0, 0.0), (0.35, 0.2), (1.2, 1.0), (1.5, 1.8), (1.35, 2.5), (0.8, 3.0), (0.0, 3.2)], 10, C("red"),
                colors=panels)
    m = Model(box(0.8, 0.6, 0.8, C("wood_light"), bevel=0.04).move(0, 0.3, 0), box(0.86, 0.08, 0.86, C("wood_dark")).move(0, 0.6, 0),
              env.move(0, 1.5, 0))
    m.add([beam((sx * 0.38, 0.6, sz * 0.38), (sx * 0.3, 1.6, sz * 0.3), 0.03, C("charcoal")) for sx in (-1, 1) for sz in (-1, 1)])
    return m


def airship():
    """A cigar-shaped gas bag with tail fins and a gondola slung under it, nose towards +z."""
    rings = [(0.0, -3.0), (0.55, -2.6), (0.9, -1.8), (1.05, -0.6), (1.05, 0.6), (0.9, 1.8), (0.55, 2.6), (0.0, 3.0)]
    bag = lathe([(r, z) for r, z in rings], 10, C("grey"),
                colors=lambda b, s: C("orange") if b in (3,) else C("grey")).turn(rx=90).move(0, 2.0, 0)
    m = Model(bag, box(0.6, 0.5, 1.6, C("wood"), bevel=0.05).move(0, 0.35, 0.2),
              box(0.62, 0.2, 1.2, C("glass")).move(0, 0.45, 0.3),
              beam((0, 0.6, -0.3), (0, 1.1, -0.5), 0.05, C("charcoal")), beam((0, 0.6, 0.8), (0, 1.1, 1.0), 0.05, C("charcoal")))
    for a in (0, 90, 180, 270):
        m.add(extrude([(0.0, 0.0), (0.8, 0.0), (0.0, 0.8)], 0.06, C("red"), axis="x").turn(rz=a).move(0, 2.0, -2.4))
    m.add(cylinder(0.12, 0.3, C("charcoal"), 6).turn(rx=90).move(0, 0.35, -0.8))
    return m


def cloud():
    """A low bank of cloud to stand things on."""
    m = Model()
    for x, y, z, r, sq in ((0.0, 0.5, 0.0, 1.6, 0.5), (1.4, 0.4, 0.4, 1.1, 0.55), (-1.4, 0.4, -0.3, 1.2, 0.5),
                          (0.4, 0.35, -1.2, 1.0, 0.5), (-0.5, 0.35, 1.2, 0.9, 0.55), (0.3, 1.0, 0.2, 0.9, 0.6)):
        m.add(sphere(r, C("white"), 8, 4, squash=sq).move(x, y + r * sq * 0.5, z))
    m.add(cylinder(1.5, 0.1, C("ice"), 10).move(0, 0.0, 0))
    return m


def kite():
    """A diamond kite on a pole stuck in the ground, its tail of bows hanging."""
    sail = extrude([(0.0, 0.7), (0.45, 0.0), (0.0, -0.5), (-0.45, 0.0)], 0.03, C("orange"),
                   colors=None).move(0, 1.9, 0)
    m = Model(cylinder(0.03, 1.9, C("wood_dark"), 5), sail, box(0.9, 0.04, 0.05, C("wood")).move(0, 1.9, 0.03),
              box(0.04, 1.2, 0.05, C("wood")).move(0, 2.0, 0.03))
    for i in range(3):
        m.add(box(0.16, 0.08, 0.04, C("blue")).turn(rz=45 * (i % 2)).move(0.05 * i, 1.25 - 0.22 * i, 0.02))
    return m


def market_stall():
    """A market stall: a counter of crates, fruit on it, a striped cloth awning on four poles."""
    m = Model(box(2.4, 0.9, 1.0, C("wood"), bevel=0.03).move(0, 0.45, 0.3),
              box(2.5, 0.06, 1.1, C("wood_light")).move(0, 0.93, 0.3))
    for sx in (-1, 1):
        for sz in (-1, 1):
            m.add(box(0.08, 2.4, 0.08, C("wood_dark")).move(sx * 1.2, 1.2, 0.3 + sz * 0.55))
    for i in range(6):
        col = C("red") if i % 2 == 0 else C("cream")
        m.add(extrude([(0.0, 0.0), (0.0, 0.06), (1.5, -0.35), (1.5, -0.41)], 2.6 / 6, col, axis="x")
              .move(-1.3 + 2.6 / 12 + i * 2.6 / 6, 2.45, -0.45))
    for i, c in enumerate(("orange", "yellow", "green", "red", "orange", "purple")):
        m.add(sphere(0.15, C(c), 6, 3).move(-0.95 + i * 0.38, 1.08, 0.35))
    return m


def temple():
    """A small white temple: a stepped base, columns, a gold dome with a spire."""
    m = Model(box(5.0, 0.3, 5.0, C("stone")).move(0, 0.15, 0), box(4.4, 0.3, 4.4, C("stone")).move(0, 0.45, 0),
              walls(3.2, 2.6, 3.2, C("plaster"), (0, 0.6, 0)), box(3.8, 0.3, 3.8, C("cream")).move(0, 3.35, 0))
    for x in (-1.9, -0.65, 0.65, 1.9):
        for z in (-1.9, 1.9):
            m.add(cylinder(0.16, 2.6, C("white"), 6).move(x, 0.6, z))
    for z in (-0.65, 0.65):
        for x in (-1.9, 1.9):
            m.add(cylinder(0.16, 2.6, C("white"), 6).move(x, 0.6, z))
    m.add(lathe([(1.5, 0.0), (1.45, 0.5), (1.1, 1.2), (0.5, 1.6), (0.0, 1.7)], 10, C("gold")).move(0, 3.5, 0),
          cone(0.12, 0.9, C("gold"), 6).move(0, 5.1, 0), door(0, 0.6, 1.62, 0.9, 1.7, "red_dark"),
          box(1.2, 0.3, 0.6, C("stone")).move(0, 0.15, 2.7))
    return m


def paper_lantern():
    """A red paper lantern hanging from a bent wooden post."""
    body = lathe([(0.0, 0.0), (0.18, 0.05), (0.26, 0.2), (0.26, 0.4), (0.18, 0.55), (0.0, 0.6)], 8, C("red"),
                 colors=lambda b, s: C("red") if b % 2 == 0 else C("orange"))
    return Model(lathe([(0.2, 0.0), (0.15, 0.1), (0.0, 0.12)], 6, C("stone_dark")), box(0.08, 2.3, 0.08, C("wood_dark")).move(0, 1.15, 0),
                 box(0.7, 0.07, 0.07, C("wood_dark")).move(0.3, 2.25, 0), beam((0.6, 2.22, 0), (0.6, 2.0, 0), 0.015, C("charcoal")),
                 body.move(0.6, 1.4, 0), cylinder(0.1, 0.05, C("gold"), 6).move(0.6, 1.35, 0), cylinder(0.1, 0.05, C("gold"), 6).move(0.6, 1.98, 0))


def traffic_light():
    return Model(lathe([(0.18, 0.0), (0.12, 0.15), (0.0, 0.18)], 6, C("charcoal")), cylinder(0.06, 2.6, C("charcoal"), 6),
                 box(0.34, 0.95, 0.3, C("black"), bevel=0.04).move(0, 2.9, 0),
                 sphere(0.1, C("red"), 6, 3).move(0, 3.2, 0.15), sphere(0.1, C("yellow"), 6, 3).move(0, 2.9, 0.15),
                 sphere(0.1, C("green"), 6, 3).move(0, 2.6, 0.15))


def fruit_basket():
    """A round wicker basket heaped with fruit."""
    m = Model(lathe([(0.3, 0.0), (0.42, 0.3), (0.44, 0.32), (0.0, 0.32)], 10, C("thatch"),
                    colors=lambda b, s: C("thatch") if s % 2 else C("wood_light")))
    for i, (x, z, c) in enumerate(((0.0, 0.0, "red"), (0.18, 0.1, "orange"), (-0.18, 0.08, "yellow"), (0.05, -0.2, "green"),
                                   (-0.12, -0.15, "red"), (0.2, -0.12, "purple"))):
        m.add(sphere(0.12, C(c), 6, 3).move(x, 0.38 + (0.08 if i == 0 else 0.0), z))
    return m


def hot_dog_stand():
    """A food stall on wheels: a cart with a grill, a tall sign and a striped parasol."""
    m = Model(box(1.6, 0.8, 0.9, C("yellow"), bevel=0.05).move(0, 0.75, 0), box(1.5, 0.08, 0.8, C("metal")).move(0, 1.19, 0),
              box(0.9, 0.06, 0.5, C("charcoal")).move(-0.2, 1.25, 0),
              [box(0.5, 0.07, 0.09, C("orange")).move(-0.2, 1.3, z) for z in (-0.15, 0.0, 0.15)],
              box(0.05, 1.6, 0.05, C("metal")).move(0.7, 2.0, 0))
    m.add(*wheels((-0.85, 0.85), (0.0,), 0.32, 0.08))
    m.add(lathe([(1.0, 0.0), (0.7, 0.25), (0.0, 0.4)], 8, C("red"), colors=lambda b, s: C("red") if s % 2 else C("white")).move(0.7, 2.6, 0))
    return m


# ----------------------------------------------------------------------------- the kit


def _kit():
    """(group, name, builder) for every model of the kit, in the contact sheet's order."""
    kit = [("animals", n, f) for n, f in (("dog", dog), ("cat", cat), ("duck", duck), ("horse", horse), ("cow", cow), ("sheep", sheep),
                                          ("penguin", penguin), ("reindeer", reindeer), ("parrot", parrot), ("crow", crow), ("gull", gull),
                                          ("rabbit", rabbit))]
    kit += [("vehicles", n, f) for n, f in (("car", car), ("van", van), ("taxi", taxi), ("bus", bus), ("bicycle", bicycle), ("cart", cart),
                                            ("rowing_boat", rowing_boat), ("sailing_ship", sailing_ship), ("sleigh", sleigh), ("tram", tram),
                                            ("hot_air_balloon", hot_air_balloon), ("airship", airship))]
    kit += [("plants", n, f) for n, f in (("round_tree", round_tree), ("pine", pine), ("palm", palm), ("birch", birch),
                                          ("cactus_saguaro", saguaro), ("cactus_barrel", barrel_cactus), ("cactus_prickly_pear", prickly_pear),
                                          ("bush", bush), ("flower_pot", flower_pot), ("bamboo", bamboo), ("cherry_blossom", cherry_blossom))]
    kit += [("buildings", n, f) for n, f in (("town_house", town_house), ("shop", shop), ("skyscraper", skyscraper), ("saloon", saloon),
                                             ("sheriff_office", sheriff_office), ("pagoda", pagoda), ("tea_house", tea_house), ("igloo", igloo),
                                             ("cottage", cottage), ("church", church), ("cloud_house", cloud_house), ("lighthouse", lighthouse),
                                             ("barn", barn), ("haunted_house", haunted_house),
                                             ("market_stall", market_stall), ("temple", temple))]
    kit += [("props", n, f) for n, f in (("bench", bench), ("lamp_post", lamp_post), ("fence", fence), ("mailbox", mailbox), ("barrel", barrel),
                                         ("crate", crate), ("well", well), ("table", table), ("chair", chair), ("umbrella", umbrella),
                                         ("fountain", fountain), ("sign_post", sign_post), ("hydrant", hydrant), ("trash_can", trash_can),
                                         ("anchor", anchor), ("treasure_chest", treasure_chest), ("cannon", cannon),
                                         ("cloud", cloud), ("kite", kite), ("paper_lantern", paper_lantern), ("traffic_light", traffic_light),
                                         ("fruit_basket", fruit_basket), ("hot_dog_stand", hot_dog_stand))]
    kit += [("seasonal", "present_" + c, present(c, r)) for c, r in (("red", "gold"), ("green", "red"), ("blue", "white"), ("gold", "red_dark"))]
    kit += [("seasonal", n, f) for n, f in (("string_of_lights", string_of_lights), ("pumpkin", pumpkin), ("jack_o_lantern", jack_o_lantern),
                                            ("tombstone_round", tombstone_round), ("tombstone_cross", tombstone_cross),
                                            ("tombstone_slab", tombstone_slab), ("tombstone_obelisk", tombstone_obelisk), ("ghost", ghost),
                                            ("snowman", snowman), ("candy_cane", candy_cane), ("christmas_tree", christmas_tree),
                                            ("candle", candle), ("skull", skull))]
    return kit


def _people_parts():
    """(name, builder) for every piece of the people: one set per person, the hats."""
    parts = []
    for body, outfit, _ in PEOPLE:
        for piece, fn in (("torso", torso_model), ("head", head_model), ("arm", arm_model), ("leg", leg_model)):
            parts.append(("%s_%s_%s" % (body, outfit, piece), (lambda f, b, o: lambda: f(b, o))(fn, body, outfit)))
    for h in HATS:
        parts.append(("hat_" + h, (lambda k: lambda: hat_model(k))(h)))
    return parts


def model_path(group, name):
    return "models/%s/%s.glb" % (group, name)


def person_name(body, outfit):
    return "%s_%s" % (body, outfit)


def outputs():
    files = [model_path(g, n) for g, n, _ in _kit()]
    files += [model_path("people", n) for n, _ in _people_parts()]
    files += ["models/kit.json", "models/people/rig.json", "scenes/ModelKit.json"]
    files += ["templates/people/%s.json" % person_name(b, o) for b, o, _ in PEOPLE]
    return sorted(files)


# ----------------------------------------------------------------------------- writing


def write_json(path, data):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w", encoding="utf-8") as f:
        json.dump(data, f, indent=1, ensure_ascii=False)
        f.write("\n")


def game_bounds(model):
    """The model's box in the game's space (x mirrored, as the loader does)."""
    lo, hi = model.bounds()
    return [round(-hi[0], 3), round(lo[1], 3), round(lo[2], 3)], [round(-lo[0], 3), round(hi[1], 3), round(hi[2], 3)]


def person_template(body, outfit, hat):
    j = joints(body)
    name = person_name(body, outfit)

    def piece(label, mesh, pos, children=None, scale=None):
        return obj(label, pos, scale=scale, children=children,
                   components=[{"type": "MeshRenderer", "mesh": model_path("people", mesh), "color": "#ffffff", "smooth": False}])
    head_children = None
    if hat:
        s = round(BODIES[body]["head"] / HAT_HEAD, 4)
        head_children = [piece("Hat", "hat_" + hat, j["Hat"], scale=s if s != 1 else None)]
    children = [piece("Torso", name + "_torso", j["Torso"]), piece("Head", name + "_head", j["Head"], head_children)]
    for side in ("L", "R"):
        children.append(piece("Arm " + side, name + "_arm", j["Arm " + side]))
        children.append(piece("Leg " + side, name + "_leg", j["Leg " + side]))
    return {"objects": [obj("Person", (0, 0, 0), children=children)]}


def rig_description():
    bodies = {}
    for body, b in BODIES.items():
        j = joints(body)
        bodies[body] = {
            "height": round(b["hip"] + b["torso"] + 0.06 + 2 * b["head"] * 0.95, 3),
            "joints": {k: vec(v) for k, v in j.items() if k != "Hat"},
            "hat": {"parent": "Head", "position": vec(j["Hat"]), "scale": round(b["head"] / HAT_HEAD, 4)},
        }
    people = []
    for body, outfit, hat in PEOPLE:
        name = person_name(body, outfit)
        people.append({
            "name": name, "body": body, "outfit": outfit, "template": "people/" + name,
            "hat": model_path("people", "hat_" + hat) if hat else None,
            "parts": {
                "Torso": model_path("people", name + "_torso"), "Head": model_path("people", name + "_head"),
                "Arm L": model_path("people", name + "_arm"), "Arm R": model_path("people", name + "_arm"),
                "Leg L": model_path("people", name + "_leg"), "Leg R": model_path("people", name + "_leg"),
            }})
    return {
        "about": "People of the model kit. Each part's mesh has its origin at its joint: the torso at the hips, the head at "
                 "the neck, an arm at the shoulder and a leg at the hip (hanging down -y), a hat at its band. Put each part "
                 "under the person at the joint position of its body (metres, the person standing on y = 0 facing +z, "
                 "x to the person's right) and the hat under the head; turning a part about x swings it at its joint "
                 "(animations/walk.json swings \"Arm L\", \"Arm R\", \"Leg L\", \"Leg R\"). templates/people/<name>.json "
                 "are these people put together.",
        "bodies": bodies,
        "hats": {h: model_path("people", "hat_" + h) for h in HATS},
        "people": people,
    }


def sheet_scene(kit_entries):
    """The contact sheet: every model in rows by group, a camera and a sun."""
    objects = [
        obj("Main Camera", (0.0, 21.0, -31.0), rot=(36.0, 0.0, 0.0), tag="MainCamera",
            components=[{"type": "Camera", "fieldOfView": 50, "nearClipPlane": 0.3, "farClipPlane": 300, "depth": 0, "clearFlags": "Skybox"}]),
        obj("Sun", (0.0, 20.0, 0.0), rot=(50.0, 35.0, 0.0), components=[{"type": "Light", "color": "#fff2dc", "intensity": 1.1, "shadows": True}]),
        obj("Look", components=[{"type": "RenderSettings", "skyTop": "#7fb2e6", "skyHorizon": "#eaf1f7", "skyBottom": "#c4d4e2",
                                 "ambientColor": "#b8c8e0", "groundColor": "#a09070", "ambientIntensity": 0.65, "shadowStrength": 0.6,
                                 "fogDensity": 0.002}]),
        obj("Ground", (0.0, -0.05, 8.0), scale=(56.0, 0.1, 50.0),
            components=[{"type": "MeshRenderer", "mesh": "cube", "color": "#cfe0b4", "smooth": False}]),
    ]
    # (group, models per line, spacing across, spacing between lines): nearest row first
    layout = [("seasonal", 9, 1.8, 1.9), ("props", 9, 2.3, 2.4), ("people", 10, 1.1, 1.6), ("animals", 11, 2.0, 2.0),
              ("plants", 11, 3.0, 3.2), ("vehicles", 5, 5.6, 5.4), ("buildings", 7, 6.6, 7.0)]
    z = -12.0
    for group, per_line, dx, dz in layout:
        members = [e for e in kit_entries if e["group"] == group]
        if group == "people":
            members = [{"name": person_name(b, o), "template": "people/" + person_name(b, o)} for b, o, _ in PEOPLE]
        lines = [members[i:i + per_line] for i in range(0, len(members), per_line)]
        children = []
        for k, line in enumerate(lines):
            for i, e in enumerate(line):
                x = (i - (len(line) - 1) / 2) * dx
                # the later line of a group stands behind the first and a little to the side
                pos = (x + (dx / 2 if k % 2 else 0.0), 0, k * dz)
                if "template" in e:
                    children.append({"name": e["name"], "template": e["template"], "position": vec(pos), "rotation": [0.0, 180.0, 0.0]})
                else:
                    turn = 180.0 if group not in ("vehicles",) else 135.0
                    children.append(obj(e["name"], pos, rot=(0.0, turn, 0.0),
                                        components=[{"type": "MeshRenderer", "mesh": e["file"], "color": "#ffffff", "smooth": False}]))
        objects.append(obj("Row " + group, (0.0, 0.0, z), children=children))
        z += len(lines) * dz + 0.8
    return {"objects": objects}


def main(argv):
    only = set(argv)
    kit = _kit()
    known = {n for _, n, _ in kit} | {n for n, _ in _people_parts()}
    unknown = sorted(only - known)
    if unknown:
        raise SystemExit("make_models: no such model: %s" % ", ".join(unknown))
    entries = []
    counts = {}
    over = []
    for group, name, build in kit:
        m = build()
        tris = m.triangles()
        counts[name] = gltfwrite.triangle_count(tris)
        lo, hi = game_bounds(m)
        entries.append({"name": name, "group": group, "file": model_path(group, name), "triangles": counts[name],
                        "budget": BUDGETS.get(group, DEFAULT_BUDGET), "min": lo, "max": hi})
        if counts[name] > BUDGETS.get(group, DEFAULT_BUDGET):
            over.append("%s has %d triangles, over its budget of %d" % (name, counts[name], BUDGETS.get(group, DEFAULT_BUDGET)))
        if not only or name in only:
            os.makedirs(os.path.join(ASSETS, "models", group), exist_ok=True)
            gltfwrite.write(os.path.join(ASSETS, model_path(group, name)), name, tris)
    people_counts = {}
    for name, build in _people_parts():
        m = build()
        tris = m.triangles()
        people_counts[name] = gltfwrite.triangle_count(tris)
        if not only or name in only:
            os.makedirs(os.path.join(ASSETS, "models", "people"), exist_ok=True)
            gltfwrite.write(os.path.join(ASSETS, model_path("people", name)), name, tris)
    people = []
    for body, outfit, hat in PEOPLE:
        name = person_name(body, outfit)
        total = sum(people_counts["%s_%s" % (name, p)] * k for p, k in (("torso", 1), ("head", 1), ("arm", 2), ("leg", 2)))
        total += people_counts["hat_" + hat] if hat else 0
        if total > BUDGETS["people"]:
            over.append("%s has %d triangles, over its budget of %d" % (name, total, BUDGETS["people"]))
        people.append({"name": name, "template": "people/" + name, "triangles": total, "budget": BUDGETS["people"]})
    if over:
        raise SystemExit("make_models: " + "; ".join(over))
    pieces = [{"name": n, "file": model_path("people", n), "triangles": people_counts[n]} for n, _ in _people_parts()]
    write_json(os.path.join(ASSETS, "models", "kit.json"), {
        "about": "The low-poly model kit, written by tools/make_models.py: every model with its triangle count, its budget and "
                 "its box in the game's space (metres, standing on y = 0, facing +z). People are put together from pieces "
                 "(models/people/rig.json).",
        "models": entries, "people": people, "pieces": pieces})
    write_json(os.path.join(ASSETS, "models", "people", "rig.json"), rig_description())
    for body, outfit, hat in PEOPLE:
        write_json(os.path.join(ASSETS, "templates", "people", person_name(body, outfit) + ".json"), person_template(body, outfit, hat))
    os.makedirs(os.path.join(ASSETS, "scenes"), exist_ok=True)
    write_json(os.path.join(ASSETS, "scenes", "ModelKit.json"), sheet_scene(entries))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
