#!/usr/bin/env python3
"""Writes the renderer's showcase: assets/scenes/Showcase.json (a little toy diorama with a sun,
a main camera, a preview camera that draws into a texture, and an interface panel) and the
picture it shows, assets/sprites/showcase_badge.png (a star badge drawn here, pixel by pixel).

Run from the repository root:  python3 tools/make_showcase.py
"""

import math
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import gfx  # noqa: E402
from scenebuild import obj, prim, write_scene  # noqa: E402

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
BADGE = "showcase_badge"  # the picture on the panel, drawn here

# ----------------------------------------------------------------------------- the picture


def inside_star(x, y, points=5, outer=1.0, inner=0.45):
    """Whether (x, y) (centre 0, 0; y up) lies inside a star with its first point straight up."""
    angle = math.atan2(x, y)  # 0 at the top, clockwise
    r = math.hypot(x, y)
    sector = 2 * math.pi / points
    a = (angle % sector) / sector  # 0..1 across one point
    t = abs(a - 0.5) * 2  # 1 at a tip, 0 between tips
    # The edge between a tip (outer) and a notch (inner) is a straight line; approximate its
    # radius at this angle by the polar form of that line.
    half = sector / 2
    phi = (1 - t) * half  # angle from the tip
    tip = (outer, 0.0)
    notch = (inner * math.cos(half), inner * math.sin(half))
    # Intersect the ray at angle phi with the tip-notch segment.
    dx, dy = notch[0] - tip[0], notch[1] - tip[1]
    cx, cy = math.cos(phi), math.sin(phi)
    denom = cx * dy - cy * dx
    if abs(denom) < 1e-9:
        return r <= outer
    s = (tip[0] * dy - tip[1] * dx) / denom
    return r <= s


def badge_pixel(u, v):
    """Colour at (u, v) in -1..1 (v up): a blue disc, a cream ring and a golden star."""
    r = math.hypot(u, v)
    if r > 0.98:
        return (0, 0, 0, 0)
    if r > 0.86:
        return (250, 240, 214, 255)
    if inside_star(u, v + 0.03, outer=0.72, inner=0.32):
        shade = 0.85 + 0.15 * (v + 1) / 2
        return (int(255 * shade), int(196 * shade), int(48 * shade), 255)
    shade = 0.8 + 0.2 * (v + 1) / 2
    return (int(52 * shade), int(110 * shade), int(196 * shade), 255)


def make_badge(path, size=128, samples=4):
    rows = []
    for y in range(size):
        row = []
        for x in range(size):
            acc = [0, 0, 0, 0]
            for sy in range(samples):
                for sx in range(samples):
                    u = ((x + (sx + 0.5) / samples) / size) * 2 - 1
                    v = 1 - ((y + (sy + 0.5) / samples) / size) * 2
                    c = badge_pixel(u, v)
                    # premultiply for the average, so transparent edges do not darken
                    acc[0] += c[0] * c[3]
                    acc[1] += c[1] * c[3]
                    acc[2] += c[2] * c[3]
                    acc[3] += c[3]
            n = samples * samples
            a = acc[3] / n
            if a > 0:
                row.append((round(acc[0] / acc[3]), round(acc[1] / acc[3]), round(acc[2] / acc[3]), round(a)))
            else:
                row.append((0, 0, 0, 0))
        rows.append(row)
    gfx.write_png(path, size, size, bytes(v for row in rows for px in row for v in px))


# ----------------------------------------------------------------------------- the diorama

GRASS = "#7cc26b"
TABLE = "#b98552"
PATH = "#ead9b0"
TRUNK = "#8a5a36"
LEAVES = ["#4f9e4a", "#5fb356", "#3f8c45"]
ROOF = "#d9574a"
WALLS = ["#f3e6c8", "#f6d2a8", "#d9e7f2"]
CAR_RED = "#e23b2e"


def house(name, x, z, walls, roof, width=2.2, depth=2.0, height=1.6, turn=0):
    body = prim("Walls", "cube", (0, height / 2, 0), (width, height, depth), walls, smooth=False)
    top = prim("Roof", "cone", (0, height + 0.7, 0), (max(width, depth) * 1.25, 1.4, max(width, depth) * 1.25), roof,
               smooth=False)
    door = prim("Door", "cube", (0, 0.45, -depth / 2 - 0.02), (0.5, 0.9, 0.06), "#7a4b2a", smooth=False)
    win_l = prim("Window L", "cube", (-width * 0.3, height * 0.62, -depth / 2 - 0.02), (0.4, 0.4, 0.05), "#9fd3f0",
                 smooth=False, shadows=False)
    win_r = prim("Window R", "cube", (width * 0.3, height * 0.62, -depth / 2 - 0.02), (0.4, 0.4, 0.05), "#9fd3f0",
                 smooth=False, shadows=False)
    chimney = prim("Chimney", "cube", (width * 0.28, height + 0.9, depth * 0.15), (0.3, 0.9, 0.3), "#a05a44",
                   smooth=False)
    return obj(name, (x, 0.25, z), rot=(0, turn, 0), children=[body, top, door, win_l, win_r, chimney])


def tree(name, x, z, size=1.0, leaves=LEAVES[0]):
    trunk = prim("Trunk", "cylinder", (0, 0.5 * size, 0), (0.28 * size, 0.5 * size, 0.28 * size), TRUNK)
    crown = prim("Crown", "sphere", (0, 1.45 * size, 0), (1.3 * size, 1.2 * size, 1.3 * size), leaves)
    top = prim("Top", "sphere", (0.1 * size, 2.05 * size, 0.05 * size), (0.8 * size, 0.75 * size, 0.8 * size), leaves)
    return obj(name, (x, 0.25, z), children=[trunk, crown, top])


def pine(name, x, z, size=1.0):
    trunk = prim("Trunk", "cylinder", (0, 0.35 * size, 0), (0.22 * size, 0.35 * size, 0.22 * size), TRUNK)
    low = prim("Low", "cone", (0, 1.1 * size, 0), (1.3 * size, 1.2 * size, 1.3 * size), "#3b8a4f")
    high = prim("High", "cone", (0, 1.75 * size, 0), (0.95 * size, 1.0 * size, 0.95 * size), "#47a05a")
    return obj(name, (x, 0.25, z), children=[trunk, low, high])


def car(name, pos, body_color, turn=0, extra=None):
    parts = [
        prim("Body", "cube", (0, 0.32, 0), (0.9, 0.36, 1.7), body_color, smooth=False),
        prim("Cabin", "cube", (0, 0.66, -0.1), (0.8, 0.34, 0.9), body_color, smooth=False),
        prim("Glass", "cube", (0, 0.68, -0.1), (0.82, 0.24, 0.7), "#bfe3f5", smooth=False, shadows=False),
    ]
    for i, (wx, wz) in enumerate(((-0.46, 0.55), (0.46, 0.55), (-0.46, -0.55), (0.46, -0.55))):
        parts.append(prim("Wheel %d" % (i + 1), "cylinder", (wx, 0.2, wz), (0.38, 0.06, 0.38), "#2b2b30",
                          rot=(0, 0, 90)))
    comps = extra or []
    return obj(name, pos, rot=(0, turn, 0), children=parts, components=comps or None)


def ui_rect(anchor_min, anchor_max, pivot, pos, size):
    return {"type": "RectTransform", "anchorMin": list(anchor_min), "anchorMax": list(anchor_max),
            "pivot": list(pivot), "anchoredPosition": list(pos), "sizeDelta": list(size)}


def top_child(name, y, size, components, children=None):
    """An element hanging from the top centre of its parent, `y` canvas units below the top."""
    return {"name": name, "layer": "UI",
            "components": [ui_rect((0.5, 1), (0.5, 1), (0.5, 1), (0, -y), size)] + components,
            **({"children": children} if children else {})}


def make_scene(path):
    objects = []
    objects.append(obj("Main Camera", (1.6, 8.2, -13.5), rot=(31, -6, 0), tag="MainCamera", components=[
        {"type": "Camera", "fieldOfView": 48, "nearClipPlane": 0.3, "farClipPlane": 200, "depth": 0,
         "clearFlags": "Skybox"}]))
    objects.append(obj("Sun", (0, 10, 0), rot=(46, 58, 0), components=[
        {"type": "Light", "color": "#fff0d4", "intensity": 1.12, "shadows": True}]))
    objects.append(obj("Look", components=[
        {"type": "RenderSettings", "skyTop": "#6fa8e8", "skyHorizon": "#e6eff7", "skyBottom": "#b9cde0",
         "ambientColor": "#b4c8e6", "groundColor": "#9c8a6a", "ambientIntensity": 0.6, "shadowStrength": 0.8,
         "fogDensity": 0.006}]))

    diorama = []
    diorama.append(prim("Table", "cylinder", (0, -0.15, 0), (17, 0.2, 17), TABLE, smooth=True))
    diorama.append(prim("Grass", "cylinder", (0, 0.1, 0), (16, 0.15, 16), GRASS, smooth=True))
    diorama.append(prim("Road", "cube", (0, 0.26, -1.2), (13.5, 0.04, 1.8), PATH, smooth=False))
    diorama.append(prim("Lane", "cube", (2.6, 0.26, 2.6), (1.4, 0.04, 6.0), PATH, smooth=False))
    diorama.append(house("House Cream", -4.2, 1.6, WALLS[0], ROOF, turn=8))
    diorama.append(house("House Peach", -0.6, 3.6, WALLS[1], "#c9493f", width=2.4, height=1.9, turn=-6))
    diorama.append(house("House Blue", 5.3, 2.8, WALLS[2], "#e07a3e", width=2.0, depth=2.2, height=1.5, turn=12))
    diorama.append(tree("Tree 1", -6.4, -2.9, 1.0, LEAVES[0]))
    diorama.append(tree("Tree 2", -2.0, 5.9, 1.15, LEAVES[1]))
    diorama.append(tree("Tree 3", 6.0, -3.6, 0.9, LEAVES[2]))
    diorama.append(pine("Pine 1", -6.2, 4.3, 1.1))
    diorama.append(pine("Pine 2", 1.8, 6.2, 0.9))
    diorama.append(pine("Pine 3", 6.9, 0.4, 1.0))
    diorama.append(car("Blue Car", (-3.0, 0.28, -1.5), "#3b7bd6", turn=90))
    # The star of the preview: a red car on a little turntable.
    diorama.append(prim("Stand", "cylinder", (3.0, 0.33, -3.9), (2.2, 0.06, 2.2), "#f4f1ea"))
    diorama.append(car("Red Car", (3.0, 0.4, -3.9), CAR_RED, turn=30,
                       extra=[{"type": "Turntable", "degreesPerSecond": 25}]))
    diorama.append(prim("Ball", "sphere", (-0.2, 0.65, -3.6), 0.8, "#f2c53d"))
    diorama.append(prim("Block A", "cube", (0.9, 0.55, -4.6), 0.6, "#9b6fd1", rot=(0, 20, 0), smooth=False))
    diorama.append(prim("Block B", "cube", (1.2, 1.05, -4.5), 0.4, "#56c1c4", rot=(0, 50, 0), smooth=False))
    diorama.append(prim("Pillar", "capsule", (-5.2, 0.85, -4.0), (0.5, 0.6, 0.5), "#ef8fb3"))
    diorama.append(prim("Lamp Post", "cylinder", (1.1, 1.3, -2.4), (0.12, 1.0, 0.12), "#4a4a55"))
    diorama.append(prim("Lamp", "sphere", (1.1, 2.4, -2.4), 0.35, "#fff4c2", shadows=False))
    objects.append(obj("Diorama", (-2.6, 0, 0), children=diorama))

    objects.append(obj("Preview Camera", (0.4, 2.3, -7.2), rot=(22, -12, 0), components=[
        {"type": "Camera", "fieldOfView": 30, "depth": 1, "targetTextureSize": [256, 256],
         "clearFlags": "SolidColor", "backgroundColor": "#fdf6e3"}]))

    panel_children = [
        top_child("Title", 30, (500, 80), [
            {"type": "Text", "text": "Tovalinn AR", "fontSize": 58, "fontStyle": "Bold", "color": "#5a3a22",
             "alignment": "MiddleCenter"}]),
        top_child("Badge", 125, (150, 150), [{"type": "Image", "sprite": BADGE}]),
        top_child("Preview Frame", 300, (440, 440), [{"type": "Image", "color": "#6b4a2f"}], children=[
            {"name": "Preview", "layer": "UI", "components": [
                ui_rect((0, 0), (1, 1), (0.5, 0.5), (0, 0), (-20, -20)),
                {"type": "RawImage", "camera": "Preview Camera"}]}]),
        top_child("Caption", 760, (500, 60), [
            {"type": "Text", "text": "Find the red car!", "fontSize": 38, "color": "#2f5d8a",
             "alignment": "MiddleCenter"}]),
        top_child("Play Button", 845, (340, 110), [
            {"type": "Image", "color": "#4caf50"},
            {"type": "Button"}], children=[
            {"name": "Label", "layer": "UI", "components": [
                ui_rect((0, 0), (1, 1), (0.5, 0.5), (0, 0), (0, 0)),
                {"type": "Text", "text": "Play", "fontSize": 48, "fontStyle": "Bold", "color": "#ffffff",
                 "alignment": "MiddleCenter"}]}]),
    ]
    panel = {"name": "Panel", "layer": "UI",
             "components": [ui_rect((1, 1), (1, 1), (1, 1), (-40, -40), (560, 1000)),
                            {"type": "Image", "color": "#f6ecd6"}],
             "children": panel_children}
    objects.append({"name": "Canvas", "layer": "UI", "components": [
        {"type": "Canvas", "referenceResolution": [1920, 1080], "matchWidthOrHeight": 0.5}],
        "children": [panel]})
    write_scene(path, objects)


def outputs():
    """The files this tool writes, relative to assets/."""
    return ["sprites/%s.png" % BADGE, "scenes/Showcase.json"]


def main(argv=()):
    os.makedirs(os.path.join(ROOT, "assets", "sprites"), exist_ok=True)
    make_badge(os.path.join(ROOT, "assets", "sprites", BADGE + ".png"))
    make_scene(os.path.join(ROOT, "assets", "scenes", "Showcase.json"))
    print("wrote assets/sprites/%s.png and assets/scenes/Showcase.json" % BADGE)


if __name__ == "__main__":
    main(sys.argv[1:])
