#!/usr/bin/env python3
"""Writes the level scenes of the game (assets/scenes/<level>.json) from the descriptions below.

Run from the repository root:  python3 tools/make_levels.py
Every level is built from the engine's primitives (cube, sphere, cylinder, cone, capsule, plane);
the generated files are committed, and this script is their source.
"""

import math
import os
import sys

sys.path.insert(0, os.path.dirname(__file__))
from scenebuild import obj, prim, target, box_collider, write_scene  # noqa: E402

ROOT = os.path.join(os.path.dirname(__file__), "..", "assets", "scenes")

WOOD = (0.55, 0.36, 0.2)
DARK_WOOD = (0.38, 0.24, 0.13)
WHITE = (0.95, 0.95, 0.92)
STONE = (0.62, 0.62, 0.6)
LEAF = (0.25, 0.55, 0.22)
GRASS = (0.42, 0.68, 0.3)


# ----------------------------------------------------------------------------- shared pieces

def tree(name, pos, height=3.0, crown=3.0, col=LEAF):
    x, y, z = pos
    return obj(name, pos, children=[
        prim("Trunk", "cylinder", (0, height / 2, 0), (0.5, height / 2, 0.5), DARK_WOOD),
        prim("Crown", "sphere", (0, height + crown * 0.3, 0), (crown, crown * 0.9, crown), col),
        prim("Crown Top", "sphere", (0.3, height + crown * 0.75, 0.2), (crown * 0.65, crown * 0.6, crown * 0.65), col),
    ])


def fence(name, half, gap=2.5, height=1.0, col=WHITE):
    """A picket fence around a square of side 2*half, with a gate gap at the front (+z)."""
    parts = []
    n = 0
    step = 2.0
    for side in range(4):
        for i in range(int(2 * half / step) + 1):
            t = -half + i * step
            if side == 0:
                x, z = t, half
            elif side == 1:
                x, z = t, -half
            elif side == 2:
                x, z = half, t
            else:
                x, z = -half, t
            if side == 0 and abs(x) < gap:
                continue
            parts.append(prim("Post %d" % n, "cube", (x, height / 2, z), (0.2, height, 0.2), col))
            n += 1
    rails = [
        ((-(half + gap) / 2, half), ((half - gap), 0.08, 0.08)),
        (((half + gap) / 2, half), ((half - gap), 0.08, 0.08)),
        ((0, -half), (2 * half, 0.08, 0.08)),
        ((half, 0), (0.08, 0.08, 2 * half)),
        ((-half, 0), (0.08, 0.08, 2 * half)),
    ]
    for i, ((x, z), size) in enumerate(rails):
        for k, h in enumerate((0.35, 0.75)):
            parts.append(prim("Rail %d-%d" % (i, k), "cube", (x, h * height, z), size, col))
    return obj(name, (0, 0, 0), children=parts)


def gabled_roof(prefix, width, depth, rise, col, y):
    """Two slanted slabs meeting at a ridge along x."""
    slope = math.degrees(math.atan2(rise, depth / 2))
    length = math.hypot(rise, depth / 2) + 0.3
    return [
        prim(prefix + " Left", "cube", (0, y + rise / 2, depth / 4), (width + 0.6, 0.25, length), col, rot=(slope, 0, 0)),
        prim(prefix + " Right", "cube", (0, y + rise / 2, -depth / 4), (width + 0.6, 0.25, length), col, rot=(-slope, 0, 0)),
    ]


# ----------------------------------------------------------------------------- House (GARDENING)

def house_targets():
    t = []
    t.append(target("Red Mailbox", (3, 0, 17), [
        prim("Post", "cube", (0, 0.6, 0), (0.18, 1.2, 0.18), DARK_WOOD),
        prim("Box", "cube", (0, 1.35, 0), (0.55, 0.5, 0.9), (0.85, 0.1, 0.1)),
        prim("Flag", "cube", (0.32, 1.5, 0.2), (0.05, 0.3, 0.12), (1.0, 0.85, 0.1)),
    ]))
    t.append(target("Garden Gnome", (-5, 0, 2), [
        prim("Body", "cone", (0, 0.35, 0), (0.6, 0.7, 0.6), (0.15, 0.3, 0.8)),
        prim("Face", "sphere", (0, 0.8, 0), (0.38, 0.38, 0.38), (0.98, 0.8, 0.65)),
        prim("Beard", "sphere", (0, 0.66, 0.13), (0.3, 0.26, 0.2), WHITE),
        prim("Hat", "cone", (0, 1.17, 0), (0.42, 0.5, 0.42), (0.85, 0.1, 0.12)),
    ]))
    t.append(target("Wheelbarrow", (-13, 0, 8), [
        prim("Tray", "cube", (0, 0.75, 0), (1.0, 0.45, 1.4), (0.2, 0.6, 0.25)),
        prim("Wheel", "cylinder", (0, 0.3, 0.85), (0.6, 0.08, 0.6), (0.1, 0.1, 0.1), rot=(0, 0, 90)),
        prim("Handle L", "cube", (-0.35, 0.6, -1.0), (0.08, 0.08, 1.0), DARK_WOOD),
        prim("Handle R", "cube", (0.35, 0.6, -1.0), (0.08, 0.08, 1.0), DARK_WOOD),
        prim("Leg L", "cube", (-0.35, 0.3, -0.5), (0.08, 0.6, 0.08), DARK_WOOD),
        prim("Leg R", "cube", (0.35, 0.3, -0.5), (0.08, 0.6, 0.08), DARK_WOOD),
    ], rot=(0, 30, 0)))
    t.append(target("Watering Can", (-4, 0, -4.6), [
        prim("Can", "cylinder", (0, 0.35, 0), (0.5, 0.35, 0.5), (0.2, 0.55, 0.95)),
        prim("Spout", "cylinder", (0.45, 0.5, 0), (0.1, 0.35, 0.1), (0.2, 0.55, 0.95), rot=(0, 0, -50)),
        prim("Handle", "cube", (-0.1, 0.8, 0), (0.4, 0.06, 0.06), (0.2, 0.55, 0.95)),
    ]))
    t.append(target("Birdhouse", (12, 0, -3), [
        prim("Pole", "cylinder", (0, 1.2, 0), (0.12, 1.2, 0.12), DARK_WOOD),
        prim("House", "cube", (0, 2.6, 0), (0.7, 0.7, 0.7), (1.0, 0.85, 0.2)),
        prim("Roof", "cone", (0, 3.2, 0), (0.95, 0.5, 0.95), (0.8, 0.15, 0.15)),
        prim("Hole", "cylinder", (0, 2.65, 0.36), (0.2, 0.02, 0.2), (0.1, 0.07, 0.05), rot=(90, 0, 0)),
    ]))
    t.append(target("Doghouse", (14, 0, 13), [
        prim("Walls", "cube", (0, 0.6, 0), (1.6, 1.2, 1.8), (0.7, 0.45, 0.25)),
        prim("Door", "cube", (0, 0.45, 0.91), (0.6, 0.8, 0.04), (0.12, 0.08, 0.05)),
    ] + gabled_roof("Roof", 1.4, 1.8, 0.7, (0.75, 0.15, 0.12), 1.2), rot=(0, -25, 0)))
    t.append(target("Beach Ball", (2, 0, 5), [
        prim("Ball", "sphere", (0, 0.45, 0), (0.9, 0.9, 0.9), (0.95, 0.25, 0.2)),
        prim("Band", "cylinder", (0, 0.45, 0), (0.92, 0.12, 0.92), WHITE),
    ]))
    t.append(target("Garden Bench", (-3, 0, -7), [
        prim("Seat", "cube", (0, 0.5, 0), (2.0, 0.1, 0.6), WOOD),
        prim("Back", "cube", (0, 0.95, -0.27), (2.0, 0.5, 0.08), WOOD),
        prim("Leg 1", "cube", (-0.85, 0.25, 0.2), (0.1, 0.5, 0.1), (0.2, 0.2, 0.2)),
        prim("Leg 2", "cube", (0.85, 0.25, 0.2), (0.1, 0.5, 0.1), (0.2, 0.2, 0.2)),
        prim("Leg 3", "cube", (-0.85, 0.25, -0.25), (0.1, 0.5, 0.1), (0.2, 0.2, 0.2)),
        prim("Leg 4", "cube", (0.85, 0.25, -0.25), (0.1, 0.5, 0.1), (0.2, 0.2, 0.2)),
    ]))
    t.append(target("Scarecrow", (-15, 0, 15), [
        prim("Pole", "cube", (0, 1.0, 0), (0.12, 2.0, 0.12), DARK_WOOD),
        prim("Arms", "cube", (0, 1.5, 0), (1.6, 0.1, 0.1), DARK_WOOD),
        prim("Shirt", "cube", (0, 1.35, 0), (0.7, 0.8, 0.3), (0.2, 0.4, 0.75)),
        prim("Head", "sphere", (0, 2.05, 0), (0.45, 0.45, 0.45), (0.95, 0.85, 0.5)),
        prim("Hat Brim", "cylinder", (0, 2.3, 0), (0.8, 0.03, 0.8), (0.45, 0.3, 0.15)),
        prim("Hat Top", "cylinder", (0, 2.45, 0), (0.4, 0.15, 0.4), (0.45, 0.3, 0.15)),
    ]))
    t.append(target("Pink Flamingo", (5, 0, 9.5), [
        prim("Leg", "cylinder", (0, 0.45, 0), (0.04, 0.45, 0.04), (0.95, 0.45, 0.6)),
        prim("Body", "sphere", (0, 1.0, 0), (0.45, 0.35, 0.7), (0.98, 0.5, 0.7)),
        prim("Neck", "cylinder", (0, 1.35, 0.25), (0.06, 0.3, 0.06), (0.98, 0.5, 0.7), rot=(20, 0, 0)),
        prim("Head", "sphere", (0, 1.7, 0.35), (0.18, 0.18, 0.25), (0.98, 0.5, 0.7)),
        prim("Beak", "cone", (0, 1.66, 0.5), (0.07, 0.16, 0.07), (0.1, 0.1, 0.1), rot=(100, 0, 0)),
    ]))
    t.append(target("Lawn Mower", (-1, 0, 12), [
        prim("Deck", "cube", (0, 0.3, 0), (0.9, 0.35, 1.0), (0.85, 0.15, 0.1)),
        prim("Motor", "cylinder", (0, 0.6, 0), (0.45, 0.15, 0.45), (0.2, 0.2, 0.2)),
        prim("Handle", "cube", (0, 0.85, -0.75), (0.7, 0.05, 0.05), (0.15, 0.15, 0.15)),
        prim("Bar L", "cube", (-0.32, 0.6, -0.6), (0.05, 0.6, 0.05), (0.15, 0.15, 0.15), rot=(35, 0, 0)),
        prim("Bar R", "cube", (0.32, 0.6, -0.6), (0.05, 0.6, 0.05), (0.15, 0.15, 0.15), rot=(35, 0, 0)),
    ], rot=(0, -40, 0)))
    t.append(target("Barbecue", (9, 0, -7.5), [
        prim("Bowl", "sphere", (0, 1.0, 0), (0.9, 0.6, 0.9), (0.12, 0.12, 0.12)),
        prim("Lid", "sphere", (0, 1.15, 0), (0.85, 0.45, 0.85), (0.2, 0.2, 0.2)),
        prim("Leg 1", "cube", (0.3, 0.4, 0), (0.06, 0.8, 0.06), (0.3, 0.3, 0.3)),
        prim("Leg 2", "cube", (-0.15, 0.4, 0.26), (0.06, 0.8, 0.06), (0.3, 0.3, 0.3)),
        prim("Leg 3", "cube", (-0.15, 0.4, -0.26), (0.06, 0.8, 0.06), (0.3, 0.3, 0.3)),
    ]))
    t.append(target("Bird Bath", (-16, 0, -3), [
        prim("Foot", "cylinder", (0, 0.1, 0), (0.6, 0.1, 0.6), STONE),
        prim("Pillar", "cylinder", (0, 0.6, 0), (0.25, 0.45, 0.25), STONE),
        prim("Bowl", "cylinder", (0, 1.1, 0), (1.1, 0.1, 1.1), STONE),
        prim("Water", "cylinder", (0, 1.2, 0), (0.9, 0.02, 0.9), (0.4, 0.7, 0.95)),
    ]))
    t.append(target("Pumpkin", (-10, 0, 16), [
        prim("Body", "sphere", (0, 0.4, 0), (1.0, 0.75, 1.0), (0.98, 0.55, 0.1)),
        prim("Stem", "cylinder", (0, 0.85, 0), (0.1, 0.12, 0.1), (0.3, 0.45, 0.15)),
    ]))
    t.append(target("Rubber Duck", (9.5, 0, 5.5), [
        prim("Body", "sphere", (0, 0.3, 0), (0.6, 0.45, 0.75), (1.0, 0.9, 0.15)),
        prim("Head", "sphere", (0, 0.65, 0.2), (0.35, 0.35, 0.35), (1.0, 0.9, 0.15)),
        prim("Beak", "cube", (0, 0.62, 0.42), (0.2, 0.08, 0.15), (1.0, 0.5, 0.1)),
    ]))
    t.append(target("Parasol", (4, 0, -3), [
        prim("Pole", "cylinder", (0, 1.2, 0), (0.08, 1.2, 0.08), WHITE),
        prim("Shade", "cone", (0, 2.55, 0), (2.6, 0.6, 2.6), (0.95, 0.35, 0.25)),
        prim("Finial", "sphere", (0, 2.88, 0), (0.15, 0.15, 0.15), WHITE),
        prim("Table", "cylinder", (0, 0.75, 0), (1.0, 0.05, 1.0), WHITE),
    ]))
    t.append(target("Flower Pot", (1.5, 0, -9.7), [
        prim("Pot", "cylinder", (0, 0.3, 0), (0.6, 0.3, 0.6), (0.75, 0.38, 0.22)),
        prim("Plant", "sphere", (0, 0.8, 0), (0.7, 0.6, 0.7), (0.2, 0.6, 0.2)),
        prim("Bloom", "sphere", (0.15, 1.05, 0.1), (0.22, 0.22, 0.22), (0.9, 0.2, 0.6)),
    ]))
    t.append(target("Orange Cat", (7, 0, -13), [
        prim("Body", "capsule", (0, 0.35, 0), (0.4, 0.35, 0.4), (0.95, 0.55, 0.15), rot=(90, 0, 0)),
        prim("Head", "sphere", (0, 0.65, 0.45), (0.38, 0.35, 0.35), (0.95, 0.55, 0.15)),
        prim("Ear L", "cone", (-0.1, 0.87, 0.45), (0.12, 0.14, 0.12), (0.95, 0.55, 0.15)),
        prim("Ear R", "cone", (0.1, 0.87, 0.45), (0.12, 0.14, 0.12), (0.95, 0.55, 0.15)),
        prim("Tail", "cylinder", (0, 0.6, -0.5), (0.07, 0.3, 0.07), (0.95, 0.55, 0.15), rot=(-30, 0, 0)),
    ], rot=(0, 200, 0)))
    t.append(target("Hose Reel", (-4, 0, -12.3), [
        prim("Reel", "cylinder", (0, 0.5, 0), (0.9, 0.15, 0.9), (0.15, 0.6, 0.2), rot=(90, 0, 0)),
        prim("Hub", "cylinder", (0, 0.5, 0), (0.3, 0.2, 0.3), (0.85, 0.8, 0.2), rot=(90, 0, 0)),
        prim("Stand", "cube", (0, 0.15, 0), (1.0, 0.3, 0.4), (0.3, 0.3, 0.3)),
    ]))
    return t


def house_scenery():
    s = []
    s.append(prim("Lawn", "plane", (0, 0, 0), (4, 1, 4), GRASS, smooth=False))
    s.append(fence("Fence", 19.5))
    # the house
    house = [
        prim("Walls", "cube", (0, 3, 0), (10, 6, 7), (0.96, 0.9, 0.78)),
        prim("Door", "cube", (2.5, 1.2, 3.52), (1.3, 2.4, 0.06), (0.55, 0.2, 0.15)),
        prim("Window L", "cube", (-2.5, 3.5, 3.52), (1.6, 1.3, 0.06), (0.6, 0.8, 0.95)),
        prim("Window R", "cube", (-2.5, 3.5, -3.52), (1.6, 1.3, 0.06), (0.6, 0.8, 0.95)),
        prim("Window Up", "cube", (2.5, 4.6, 3.52), (1.2, 0.9, 0.06), (0.6, 0.8, 0.95)),
        prim("Chimney", "cube", (-3, 8.2, -1), (0.9, 2.2, 0.9), (0.6, 0.3, 0.25)),
        prim("Step", "cube", (2.5, 0.1, 4.0), (1.8, 0.2, 0.8), STONE),
    ] + gabled_roof("Roof", 10, 7, 2.8, (0.72, 0.25, 0.2), 6)
    s.append(obj("House", (-6, 0, -11), children=house))
    shed = [
        prim("Walls", "cube", (0, 1.4, 0), (4, 2.8, 3.5), (0.6, 0.42, 0.27)),
        prim("Door", "cube", (0, 1.0, 1.76), (1.2, 2.0, 0.05), (0.4, 0.26, 0.15)),
    ] + gabled_roof("Roof", 4, 3.5, 1.2, (0.3, 0.35, 0.3), 2.8)
    s.append(obj("Shed", (12, 0, -14), children=shed))
    s.append(prim("Pond", "cylinder", (8, 0.02, 6), (7, 0.02, 5), (0.3, 0.6, 0.9), smooth=True))
    for i in range(14):
        a = i / 14 * 2 * math.pi
        s.append(prim("Pond Stone %d" % i, "sphere", (8 + 3.6 * math.cos(a), 0.1, 6 + 2.6 * math.sin(a)),
                      (0.7, 0.35, 0.6), STONE))
    # flower beds in front of the house
    bed = [prim("Soil", "cube", (0, 0.12, 0), (8, 0.24, 1.4), (0.4, 0.26, 0.16))]
    flower_cols = [(0.95, 0.3, 0.35), (1.0, 0.85, 0.2), (0.8, 0.4, 0.95), (1.0, 0.6, 0.2), (0.95, 0.95, 0.95)]
    for i in range(12):
        x = -3.6 + i * 0.65
        bed.append(prim("Flower %d" % i, "sphere", (x, 0.45 + 0.1 * (i % 2), 0.25 * ((i % 3) - 1)), (0.32, 0.32, 0.32),
                        flower_cols[i % len(flower_cols)]))
    s.append(obj("Flower Bed", (-7, 0, -5.8), children=bed))
    # vegetable patch with cabbages
    patch = [prim("Soil", "cube", (0, 0.1, 0), (5, 0.2, 4), (0.42, 0.28, 0.17))]
    for i in range(3):
        for j in range(3):
            patch.append(prim("Cabbage %d%d" % (i, j), "sphere", (-1.5 + i * 1.5, 0.4, -1.2 + j * 1.2), (0.7, 0.55, 0.7),
                              (0.45, 0.75, 0.35)))
    s.append(obj("Vegetable Patch", (-11, 0, 12), children=patch))
    # stepping stones from the gate to the door
    for i in range(9):
        s.append(prim("Path Stone %d" % i, "cylinder", (0.5 - i * 0.3, 0.03, 18 - i * 3.0), (1.2, 0.03, 1.0), STONE))
    s.append(tree("Apple Tree", (-16, 0, 4), 2.8, 3.2))
    s.append(tree("Oak", (16, 0, 1), 3.5, 4.0))
    s.append(tree("Back Tree", (-15, 0, -16), 3.0, 3.0, (0.2, 0.5, 0.25)))
    s.append(tree("Shed Tree", (17, 0, -8), 2.5, 2.6))
    s.append(tree("Little Tree", (4, 0, -17), 2.0, 2.2, (0.35, 0.6, 0.2)))
    for i, (x, z) in enumerate([(-18, 18), (18, 18), (-18, -10), (10, 17), (-8, 8)]):
        s.append(prim("Bush %d" % i, "sphere", (x, 0.6, z), (1.8, 1.2, 1.6), (0.3, 0.6, 0.25)))
    return s


def level_root(name, targets_parent, targets, scenery, settings_extra=None, moving=None, music=None):
    target_paths = ["%s/%s/%s" % (name, targets_parent, t["name"]) for t in targets]
    settings = {
        "type": "LevelSettings",
        "targetList": target_paths,
        "numberOfTargetsToFindPerRound": 5,
        "LevelBasicsPrefab": "LevelBasics",
        "LevelUIPrefab": "LevelUI",
    }
    if music:
        settings["levelBackgroundMusic"] = music
    if settings_extra:
        settings.update(settings_extra)
    children = scenery + [obj(targets_parent, (0, 0, 0), children=targets),
                          obj("MovingObjects", (0, 0, 0), tag="MovingObjects", children=moving or [])]
    return obj(name, (0, 0, 0), tag="LevelRoot", components=[settings], children=children)


def sun():
    return obj("Sun", (0, 30, 0), rot=(50, -35, 0), components=[
        {"type": "Light", "color": [1.0, 0.94, 0.82], "intensity": 1.1, "shadows": True}])


def sky(top, horizon, ground, ambient):
    return obj("Sky", (0, 0, 0), components=[
        {"type": "RenderSettings", "skyTop": list(top), "skyHorizon": list(horizon), "skyBottom": list(ground),
         "ambientColor": list(ambient)}])


def house():
    targets = house_targets()
    root = level_root("House Garden", "Targets", targets, house_scenery(), music="music_garden")
    write_scene(os.path.join(ROOT, "House.json"), [
        sky((0.35, 0.6, 0.95), (0.85, 0.92, 1.0), (0.55, 0.7, 0.45), (0.45, 0.45, 0.5)),
        sun(),
        root,
    ])


if __name__ == "__main__":
    house()
