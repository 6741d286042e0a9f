#!/usr/bin/env python3
"""Writes the level scenes of the game (assets/scenes/<level>.json) from the descriptions below.

Run from the repository root:  python3 tools/make_levels.py
The levels are those of the catalogue (assets/levels/catalogue.json, read by tools/catalogue.py):
one scene per catalogue entry, named by its "scene". GARDENING (scene "House") is laid out below
from the engine's primitives and a few models of the kit; every other level has its own module in
tools/levels/. The generated files are committed, and these scripts are their source.
"""

import json
import math
import os
import sys

sys.path.insert(0, os.path.dirname(__file__))
import catalogue  # noqa: E402
import levels as level_modules  # noqa: E402
from levels.common import swing, camera_offset  # noqa: E402
from scenebuild import obj, prim, renderer, target, box_collider, write_scene  # noqa: E402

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
    t.append(target("Watering Can", (-6.5, 0, -4.3), [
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
    t.append(target("Garden Bench", (0.8, 0, -7.0), [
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
    t.append(target("Pink Flamingo", (3.0, 0, 11.0), [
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
    # beside the house, against its east wall (x = -1) rather than inside it
    t.append(target("Hose Reel", (0.4, 0, -12.6), [
        prim("Reel", "cylinder", (0, 0.5, 0), (0.9, 0.15, 0.9), (0.15, 0.6, 0.2), rot=(90, 0, 0)),
        prim("Hub", "cylinder", (0, 0.5, 0), (0.3, 0.2, 0.3), (0.85, 0.8, 0.2), rot=(90, 0, 0)),
        prim("Stand", "cube", (0, 0.15, 0), (1.0, 0.3, 0.4), (0.3, 0.3, 0.3)),
    ]))
    # kit models: the dog asleep by its house, a crow on a fence post
    t.append(kit_target("Sleeping Dog", "dog", (12.0, 0, 15.4), rot=150, tint=(0.95, 0.8, 0.6)))
    t.append(kit_target("Crow on the Fence", "crow", (19.5, 1.0, -3.5), rot=-90,
                        extra=[camera_offset(radius=1.1)]))
    return t


def kit_target(name, model, pos, rot=0.0, tint=None, extra=None):
    from levels.common import model_box, model_renderer
    c, s = model_box(model)
    return obj(name, pos, rot=(0, rot, 0) if rot else None,
               components=[model_renderer(model, tint), box_collider(c, s)] + (extra or []))


def house_scenery():
    s = []
    s.append(prim("Lawn", "plane", (0, 0, 0), (4, 1, 4), GRASS, smooth=False))
    s.append(fence("Fence", 19.5))
    # the house
    house = [
        prim("Walls", "cube", (0, 3, 0), (10, 6, 7), (0.96, 0.9, 0.78)),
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
    s.append(obj("Flower Bed", (-8.3, 0, -5.8), children=bed))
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


def egg(egg_id, pos, col, band):
    return obj("Egg " + egg_id, pos, tag="EasterEgg", components=[
        renderer("sphere", col, True),
        {"type": "SphereCollider", "radius": 0.5},
        {"type": "EasterEgg", "eggId": egg_id},
    ], scale=(0.32, 0.42, 0.32), children=[
        prim("Band", "cylinder", (0, 0, 0), (1.04, 0.12, 1.04), band),
    ])


def house_eggs():
    eggs = [
        egg("HOUSE_EGG_SHED", (10.2, 0.22, -12.0), (0.55, 0.8, 1.0), (1.0, 0.85, 0.3)),
        egg("HOUSE_EGG_CABBAGE", (-12.3, 0.42, 12.6), (1.0, 0.6, 0.75), (0.5, 0.3, 0.8)),
        egg("HOUSE_EGG_POND", (12.8, 0.22, 9.8), (1.0, 0.9, 0.35), (0.3, 0.7, 0.4)),
    ]
    # the rabbit of the all-eggs notice sits behind the shed facing its camera, which only draws it
    from levels.common import model_renderer
    bunny = obj("Rabbit", (14.6, 0, -16.8), layer="RabbitCam", scale=2.0, components=[model_renderer("rabbit")])
    rabbit_cam = obj("Rabbit Camera", (14.6, 0.9, -14.2), rot=(5, 180, 0), components=[
        {"type": "Camera", "fieldOfView": 40, "cullingMask": 512, "depth": 2, "clearFlags": "SolidColor",
         "backgroundColor": [0.98, 0.93, 0.75, 1], "rect": [0.36, 0.3, 0.28, 0.42]}])
    controller = obj("Egg Hunt", (0, 0, 0), components=[
        {"type": "EasterEggController", "RabbitCam": "Egg Hunt/Rabbit Camera", "rabbit": "House Garden/Rabbit"}],
        children=[rabbit_cam])
    return eggs, bunny, controller


ROOT_NAME = "House Garden"
MOVING = ROOT_NAME + "/MovingObjects/"


def limb(name, pos, size, col):
    """A leg or an arm: a pivot at the joint with the limb hanging below it (the walk swings the pivot)."""
    return obj(name, pos, children=[prim("Limb", "cube", (0, -size[1] / 2, 0), size, col)])


def person(name, path, shirt, trousers, skin=(0.98, 0.8, 0.65), hair=(0.35, 0.2, 0.1), speed=0.03, hat=None,
           start=(0, 0, 0)):
    parts = [
        prim("Body", "capsule", (0, 1.05, 0), (0.5, 0.35, 0.35), shirt),
        prim("Head", "sphere", (0, 1.65, 0), (0.42, 0.42, 0.42), skin),
        prim("Hair", "sphere", (0, 1.78, -0.03), (0.44, 0.26, 0.44), hair),
        limb("Leg L", (-0.12, 0.72, 0), (0.16, 0.7, 0.18), trousers),
        limb("Leg R", (0.12, 0.72, 0), (0.16, 0.7, 0.18), trousers),
        limb("Arm L", (-0.33, 1.3, 0), (0.12, 0.55, 0.12), shirt),
        limb("Arm R", (0.33, 1.3, 0), (0.12, 0.55, 0.12), shirt),
    ]
    if hat:
        parts.append(prim("Hat", "cylinder", (0, 1.92, 0), (0.5, 0.06, 0.5), hat))
    return obj(name, start, tag="Person", components=[
        box_collider((0, 0.95, 0), (0.6, 1.9, 0.45)),
        {"type": "MoveAlongPath", "path": MOVING + path, "speed": speed},
        {"type": "Animator", "controller": "walk"},
    ], children=parts)


def path(name, points, waits=None, speeds=None, snap=()):
    waits = waits or {}
    speeds = speeds or {}
    kids = []
    for i, p in enumerate(points):
        comp = {"type": "Waypoint"}
        if i in waits:
            comp["waitAtThisPoint"] = waits[i]
        if i in speeds:
            comp["changeSpeedAtThisPoint"] = speeds[i]
        if i in snap:
            comp["instantY_Adjustment"] = True
        kids.append(obj("Waypoint %d" % i, p, components=[comp]))
    return obj(name, (0, 0, 0), children=kids)


def house_movers():
    m = []
    # Every mover starts on the first stop of its path, so that no two cross the garden to get there.
    gardener = [(1.5, 0, 17.0), (1.5, 0, 9.0), (-1.0, 0, 4.0), (-3.5, 0, -6.3), (-1.0, 0, 4.0), (1.5, 0, 9.0)]
    m.append(path("Path Gardener", gardener, waits={3: 2.0, 0: 1.0}))
    m.append(person("Gardener", "Path Gardener", (0.25, 0.55, 0.3), (0.3, 0.25, 0.2), hat=(0.85, 0.75, 0.35),
                    start=gardener[0]))
    kid_points = [(8 + 4.0 * math.cos(a), 0, 6 + 4.0 * math.sin(a)) for a in [i * math.pi / 4 for i in range(8)]]
    m.append(path("Path Kid", kid_points, waits={2: 1.5}))
    m.append(person("Kid", "Path Kid", (0.95, 0.35, 0.3), (0.2, 0.3, 0.6), hair=(0.95, 0.8, 0.3), speed=0.035,
                    start=kid_points[0]))
    neighbour = [(-9.0, 0, 7.0), (-9.0, 0, -2.0)]
    m.append(path("Path Neighbour", neighbour, waits={0: 2.0, 1: 2.0}))
    m.append(person("Neighbour", "Path Neighbour", (0.55, 0.4, 0.8), (0.25, 0.25, 0.3), hair=(0.2, 0.15, 0.1),
                    speed=0.025, start=neighbour[0]))
    # the garden cart with turning wheels
    cart = [(4.0, 0, 13.5), (9.0, 0, 15.5), (11.5, 0, 12.0), (6.5, 0, 12.0)]
    m.append(path("Path Cart", cart))
    wheel = lambda n, x, z: obj(n, (x, 0.3, z), children=[
        prim("Tyre", "cylinder", (0, 0, 0), (0.55, 0.08, 0.55), (0.12, 0.12, 0.12), rot=(0, 0, 90))])
    m.append(obj("Garden Cart", cart[0], components=[
        box_collider((0, 0.55, 0), (1.1, 0.9, 1.8)),
        {"type": "MoveAlongPath", "path": MOVING + "Path Cart", "speed": 0.04},
    ], children=[
        prim("Bed", "cube", (0, 0.6, 0), (1.0, 0.35, 1.6), (0.95, 0.55, 0.15), smooth=False),
        prim("Seat", "cube", (0, 0.95, -0.45), (0.8, 0.35, 0.5), (0.3, 0.3, 0.35), smooth=False),
        prim("Hood", "cube", (0, 0.85, 0.55), (0.8, 0.3, 0.5), (0.95, 0.55, 0.15), smooth=False),
        wheel("Wheel FL", -0.55, 0.55), wheel("Wheel FR", 0.55, 0.55), wheel("Wheel BL", -0.55, -0.55),
        wheel("Wheel BR", 0.55, -0.55),
    ]))
    # a float with the rubber duck on it, circling the pond: the duck is a target that moves
    duck_points = [(8 + 1.8 * math.cos(a), 0, 6 + 1.2 * math.sin(a)) for a in [i * math.pi / 3 for i in range(6)]]
    m.append(path("Path Duck", duck_points))
    m.append(obj("Pond Float", duck_points[0], components=[
        {"type": "MoveAlongPath", "path": MOVING + "Path Duck", "speed": 0.012, "lookAheadDistanceFactor": 0.0},
    ], children=[
        target("Rubber Duck", (0, 0.02, 0), [
            prim("Body", "sphere", (0, 0.3, 0), (0.6, 0.45, 0.75), (1.0, 0.9, 0.15)),
            prim("Head", "sphere", (0, 0.65, 0.2), (0.35, 0.35, 0.35), (1.0, 0.9, 0.15)),
            prim("Beak", "cube", (0, 0.62, 0.42), (0.2, 0.08, 0.15), (1.0, 0.5, 0.1)),
        ], extra=[camera_offset(offset=(0, 0.8, -1.5), angles=(28, 0, 0))]),  # far enough back to show it whole
    ]))
    # a duck waddling round the east lawn, and a wood pigeon circling over the garden
    duck_walk = [(12.6, 0, 3.5), (15.0, 0, 5.5), (14.5, 0, 9.0), (12.8, 0, 9.5)]
    m.append(path("Path Mother Duck", duck_walk, waits={0: 2.0, 2: 3.0}, speeds={1: 0.012, 3: 0.02}))
    m.append(kit_mover("Mother Duck", "duck", duck_walk[0], "Path Mother Duck", 0.02))
    pigeon = [(10.0 * math.cos(a), 7.0, 10.0 * math.sin(a)) for a in [i * math.pi / 5 for i in range(10)]]
    m.append(path("Path Wood Pigeon", pigeon, snap={0}))
    m.append(kit_mover("Wood Pigeon", "crow", pigeon[0], "Path Wood Pigeon", 0.05, tint=(0.8, 0.8, 0.85), lookahead=0.0))
    return m


def kit_mover(name, model, start, path_name, speed, tint=None, lookahead=1.0):
    from levels.common import model_box, model_renderer
    c, s = model_box(model)
    return obj(name, start, components=[model_renderer(model, tint), box_collider(c, s),
                                        {"type": "MoveAlongPath", "path": MOVING + path_name, "speed": speed,
                                         "lookAheadDistanceFactor": lookahead}])


def house_decoys():
    """Garden things that are no target, among which the targets hide."""
    from levels.common import model_renderer
    out = []

    def d(model, pos, rot=0.0, tint=None, scale=None):
        out.append(obj("%s %d" % (model.replace("_", " ").title(), len(out) + 1), pos, rot=(0, rot, 0) if rot else None,
                       scale=scale, components=[model_renderer(model, tint)]))
    for i, (x, z) in enumerate([(-18.3, 12), (-18.3, 0.5), (-18.3, -6.5), (18.3, 9.5), (18.3, -11.5), (6, 18.3), (-6, 18.3),
                                (-3, -18.3), (7.5, -18.3), (-18.3, -14), (-18.3, -2.5), (15.5, 18.3)]):
        d("bush", (x, 0, z), i * 37)
    for i, (x, z) in enumerate([(-12, -18), (14.0, -18.3), (18.3, 5), (-18.3, 16)]):
        d("pine", (x, 0, z), i * 20, scale=0.8)
    for i, (x, z) in enumerate([(18.3, 16), (-8, -17.5)]):
        d("birch", (x, 0, z), i * 50)
    for i, (x, z) in enumerate([(2.6, -10.2), (2.6, -9.2), (-0.3, -8.4), (13.6, -11.8), (-2.9, 18.8), (4.2, 18.8),
                                (-12.8, -6.8), (-0.5, -6.2)]):
        d("flower_pot", (x, 0, z), 0, (0.6, 0.7, 1.0))
    for i, (x, z) in enumerate([(-11.2, 16.6), (-8.8, 16.5), (-10.5, 17.3), (-9.3, 15.3)]):
        d("pumpkin", (x, 0, z), i * 60, (0.55, 0.9, 0.45))  # marrows round the prize pumpkin
    for i, (x, y, z) in enumerate([(14.8, 0, -12.5), (14.8, 0, -11.6), (14.8, 0.7, -12.05), (-11.8, 0, -13.0), (-11.8, 0, -12.1)]):
        d("crate", (x, y, z), i * 15)
    for i, (x, z) in enumerate([(-11.8, -10.0), (-11.9, -8.8), (14.6, -14.8)]):
        d("barrel", (x, 0, z), i * 40)
    d("table", (6.5, 0, -8.5))
    for i, (x, z, r) in enumerate([(5.7, -8.5, 90), (7.3, -8.5, -90), (6.5, -9.3, 0), (6.5, -7.7, 180)]):
        d("chair", (x, 0, z), r)
    for i, (x, z) in enumerate([(-2.0, 15.5), (-2.6, 8.0), (5.5, -5.5), (-7.0, -1.5), (9.5, -1.2)]):
        d("lamp_post", (x, 0, z))
    for i, (x, z) in enumerate([(10.4, 7.0), (5.6, 7.0), (8.0, 4.0)]):
        d("duck", (x, 0.02, z), i * 120)
    for i, x in enumerate((-12.6, -10.7, -8.8)):
        d("fence", (x, 0, 14.6))
    for i, x in enumerate((-11.6, -9.7)):
        d("fence", (x, 0, 9.4))
    d("trash_can", (15.0, 0, -6.5))
    d("trash_can", (-12.2, 0, -14.8))
    d("bicycle", (-0.5, 0, -10.5), 0, (0.6, 0.7, 1.0))
    d("sign_post", (-4.5, 0, 18.5), 180)
    for i, (x, z) in enumerate([(-17.0, 9.5), (-18.4, 7.6), (-4.0, -16.5)]):
        d("bamboo", (x, 0, z), i * 70)
    d("cherry_blossom", (-5.5, 0, 15.5), 30)
    return obj("Props", (0, 0, 0), children=out)


def house_ambient():
    a = []
    # the front door opens for people walking up to it
    # (its trigger sits on the ignore-rays layer: walkers' look-ahead and the player's picks pass it)
    a.append(obj("Front Door", (-4.15, 0, -7.47), layer="Ignore Raycast", components=[
        box_collider((0.65, 1.0, 0.9), (1.8, 2.0, 1.4), trigger=True),
        {"type": "Animator", "controller": "door"},
        {"type": "AutomaticDoor", "waitForOtherGameObjectWithTag": "Person", "delayOfAnimation": 3.0},
    ], children=[obj("Hinge", (0, 0, 0), children=[
        prim("Panel", "cube", (0.65, 1.2, 0), (1.3, 2.4, 0.08), (0.55, 0.2, 0.15)),
        prim("Knob", "sphere", (1.1, 1.15, 0.06), (0.1, 0.1, 0.1), (1.0, 0.85, 0.3)),
    ])]))
    # a string of chasing lights under the eaves
    bulbs = []
    for i in range(8):
        x = -10.4 + i * 1.2
        col = [(1.0, 0.3, 0.3), (1.0, 0.85, 0.3), (0.4, 0.9, 0.4), (0.4, 0.7, 1.0)][i % 4]
        bulbs.append(obj("Bulb %d" % i, (x, 5.7, -7.35), components=[
            {"type": "Light", "lightType": "Point", "color": list(col), "intensity": 1.6, "shadows": False,
             "range": 3.0},
            {"type": "MeshRenderer", "mesh": "sphere", "color": list(col), "castShadows": False},
        ], scale=0.22))
    a.append(obj("Fairy Lights", (0, 0, 0), components=[{"type": "BlinkLights", "delay": 0.25}], children=bulbs))
    a.append(swing("Swing Set", (-13.7, 0, -1.0), ROOT_NAME))
    # a windmill whose sails turn
    a.append(obj("Windmill", (16.5, 0, -16.0), children=[
        prim("Tower", "cone", (0, 2.0, 0), (1.6, 4.0, 1.6), (0.95, 0.92, 0.85)),
        prim("Cap", "sphere", (0, 4.0, 0), (0.8, 0.6, 0.8), (0.7, 0.25, 0.2)),
        obj("Sails", (0, 3.9, 0.55), components=[{"type": "Spin", "speed": 1.5}], children=[
            obj("Arm %d" % i, (0, 0, 0), rot=(0, 0, i * 90), children=[
                prim("Sail", "cube", (0, 1.0, 0), (0.4, 2.0, 0.05), WHITE)]) for i in range(4)
        ] + [prim("Hub", "sphere", (0, 0, 0), (0.3, 0.3, 0.3), (0.4, 0.3, 0.2))]),
    ]))
    return a


def house():
    targets = house_targets()
    eggs, bunny, controller = house_eggs()
    root = level_root(ROOT_NAME, "Targets", targets, house_scenery() + [house_decoys()] + eggs + [bunny], music="music_garden",
                      moving=house_movers() + house_ambient())
    settings = root["components"][0]
    settings["targetList"].append(MOVING + "Pond Float/Rubber Duck")
    write_scene(os.path.join(ROOT, "House.json"), [
        sky((0.35, 0.6, 0.95), (0.85, 0.92, 1.0), (0.55, 0.7, 0.45), (0.45, 0.45, 0.5)),
        sun(),
        root,
        controller,
    ])



# ----------------------------------------------------------------------------- the catalogue

# GARDENING is laid out here; every other catalogue level has a module of its own in tools/levels/.
HAND_BUILT = {"House": house}


def levels():
    """The catalogue's levels, each checked to have a builder here."""
    rows = catalogue.load()
    missing = [lv.scene for lv in rows if lv.scene not in HAND_BUILT and not level_modules.builder(lv.scene)]
    if missing:
        raise SystemExit("make_levels: no layout for the catalogue's scene(s) %s" % ", ".join(missing))
    return rows


def outputs():
    """The files this tool writes, relative to assets/."""
    return ["scenes/%s.json" % lv.scene for lv in levels()] + [EGG_LIST]


# The eggs each level hides, for the menu's level details (one line per level: the scene name, a
# tab, the egg identifiers separated by ","; a level without eggs has nothing after the tab).
EGG_LIST = "levels/eggs.txt"


def egg_ids(node, found):
    """Every eggId in a scene file's object tree, in file order."""
    if isinstance(node, dict):
        if node.get("type") == "EasterEgg" and "eggId" in node:
            found.append(node["eggId"])
        for v in node.values():
            egg_ids(v, found)
    elif isinstance(node, list):
        for v in node:
            egg_ids(v, found)
    return found


def write_egg_list():
    lines = []
    for lv in levels():
        with open(os.path.join(ROOT, lv.scene + ".json"), encoding="utf-8") as f:
            ids = egg_ids(json.load(f), [])
        lines.append(lv.scene + "\t" + ",".join(ids) + "\n")
    with open(os.path.join(ROOT, "..", EGG_LIST), "w", encoding="utf-8") as f:
        f.write("".join(lines))


def main(argv=()):
    for lv in levels():
        if lv.scene in HAND_BUILT:
            HAND_BUILT[lv.scene]()
        else:
            level_modules.builder(lv.scene)()
    write_egg_list()


if __name__ == "__main__":
    main(sys.argv[1:])
