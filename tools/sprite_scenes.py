"""The illustrated pictures of the game: level previews (little toy dioramas), the title logos,
the rabbit card, the found egg and the confetti sheet. Drawn with tools/gfx.py; make_sprites.py
registers everything in SCENES and writes the files.

Every scene sits on a rounded toy board in front of a painted backdrop, like a tabletop model.
Random scatter (stars, flowers, snow) uses random.Random with a fixed seed per picture.
"""

import math
import random

from gfx import (Canvas, Circle, Ellipse, RoundRect, Rect, Polygon, Path, Line, Union, Intersect,
                 Linear, Radial, Star, arc_pts, bezier_pts, text_shape, glyph_shape,
                 GLYPHS, col, mix, lighter, darker, alpha)

W, H = 512, 288
SHADOW = (0.16, 0.08, 0.04)
SCENES = {}


def scene(name):
    def reg(fn):
        SCENES[name] = fn
        return fn
    return reg


# ----------------------------------------------------------------------------- basics


def shade(shape, base, light=0.3, dark=0.25, spot=(0.3, 0.2)):
    x0, y0, x1, y1 = shape.bbox()
    w, h = x1 - x0, y1 - y0
    return Radial(x0 + w * spot[0], y0 + h * spot[1], max(w, h) * 1.0,
                  [(0.0, lighter(base, light)), (0.6, col(base)), (1.0, darker(base, dark))])


def vgrad(shape, top, bottom):
    x0, y0, x1, y1 = shape.bbox()
    return Linear(0, y0, 0, y1, [(0, col(top)), (1, col(bottom))])


def toy(c, shape, base, outline=True, light=0.3, dark=0.25, ow=1.6):
    c.fill(shape, shade(shape, base, light, dark))
    if outline:
        c.fill(shape.outline(ow), darker(base, 0.4), 0.65)


def contact(c, x, y, w, op=0.28):
    """The soft shadow a prop casts on the board."""
    c.fill(Ellipse(x, y, w * 0.55, max(3.0, w * 0.09)), SHADOW, op, soft=max(4.0, w * 0.12))


def sky(c, stops):
    c.fill(Rect(0, 0, W, H), Linear(0, 0, 0, H * 0.75, stops))


def board(c, top, side, y0=176, x0=18, x1=494, y1=258, depth=18):
    """The toy board everything stands on; returns its top face (for clipping patterns)."""
    face = RoundRect(x0, y0, x1, y1, 34)
    under = RoundRect(x0, y0 + depth, x1, y1 + depth, 34)
    c.fill(under.moved(0, 6), SHADOW, 0.35, soft=16)
    c.fill(under, Linear(0, y0, 0, y1 + depth, [(0, darker(side, 0.05)), (1, darker(side, 0.3))]))
    c.fill(under.outline(1.6), darker(side, 0.45), 0.6)
    c.fill(face, Linear(0, y0, 0, y1, [(0, lighter(top, 0.12)), (1, darker(top, 0.08))]))
    c.fill(face.grown(-3).outline(2), (1, 1, 1, 0.25))
    c.fill(face.outline(1.6), darker(side, 0.35), 0.55)
    return face


def sun(c, x, y, r, rays=True, colour="#ffd84a"):
    c.fill(Circle(x, y, r * 1.9), alpha(colour, 0.25), soft=r * 1.6)
    if rays:
        for i in range(12):
            a = i * 30
            ray = RoundRect(x - r * 0.12, y - r * 1.7, x + r * 0.12, y - r * 1.22, r * 0.12).rotated(a, x, y)
            c.fill(ray, colour, 0.85)
    disc = Circle(x, y, r)
    c.fill(disc, Radial(x - r * 0.3, y - r * 0.3, r * 1.4, [(0, "#fffbe0"), (0.5, colour), (1, darker(colour, 0.1))]))


def moon(c, x, y, r, crescent=False, colour="#fff4c8"):
    c.fill(Circle(x, y, r * 2.0), alpha(colour, 0.22), soft=r * 2.0)
    disc = Circle(x, y, r)
    if crescent:
        disc = disc - Circle(x + r * 0.45, y - r * 0.25, r * 0.85)
    c.fill(disc, Radial(x - r * 0.3, y - r * 0.3, r * 1.4, [(0, "#ffffff"), (1, colour)]))
    if not crescent:
        for dx, dy, rr in ((-0.3, 0.2, 0.18), (0.25, -0.15, 0.12), (0.3, 0.35, 0.1)):
            c.fill(Circle(x + dx * r, y + dy * r, rr * r), darker(colour, 0.1), 0.6)


def cloud(c, x, y, s, colour="#ffffff", op=0.95, shadow=True):
    parts = Union(Circle(x - s * 0.5, y + s * 0.08, s * 0.36), Circle(x, y - s * 0.12, s * 0.5),
                  Circle(x + s * 0.5, y + s * 0.05, s * 0.38), RoundRect(x - s * 0.86, y, x + s * 0.88, y + s * 0.42, s * 0.21))
    if shadow:
        c.fill(parts.moved(0, s * 0.08), darker(colour, 0.25), op * 0.4)
    c.fill(parts, Linear(0, y - s * 0.6, 0, y + s * 0.42, [(0, col(colour)), (1, darker(colour, 0.08))]), op)


def stars(c, rnd, n, y1=150, colour="#fff8d8"):
    for _ in range(n):
        x, y, r = rnd.uniform(6, W - 6), rnd.uniform(6, y1), rnd.uniform(1.0, 2.6)
        if r > 2.1:
            c.fill(Star(x, y, r * 2.2, r * 0.8, 4, 0), colour, 0.9)
        else:
            c.fill(Circle(x, y, r * 0.7), colour, rnd.uniform(0.5, 1.0))


def hills(c, y, colour, rnd, n=5, amp=26, op=1.0):
    parts = []
    for i in range(n):
        x = (i + rnd.uniform(0.2, 0.8)) * W / (n - 1) - 40
        r = rnd.uniform(60, 110)
        parts.append(Ellipse(x, y + r * 0.6, r * 1.3, r * 0.6 + amp * 0.5))
    shape = Union(*parts) | Rect(-5, y + 30, W + 5, H)
    c.fill(shape, vgrad(shape, lighter(colour, 0.1), darker(colour, 0.1)), op)


def egg(c, x, y, s, colour, band="#ffffff", rot=0.0):
    """A tiny decorated egg (the game's hunting prize), standing on the board at (x, y)."""
    contact(c, x, y, s * 1.2, 0.3)
    e = Ellipse(x, y - s * 0.62, s * 0.46, s * 0.62).rotated(rot, x, y)
    c.fill(e, shade(e, colour, 0.4, 0.2))
    zig = Path([(x - s * 0.5 + i * s * 0.2, y - s * 0.62 + (s * 0.1 if i % 2 else -s * 0.1)) for i in range(6)], s * 0.14)
    c.fill(zig.rotated(rot, x, y) & e, band)
    c.fill(Circle(x - s * 0.15, y - s * 0.9, s * 0.1).rotated(rot, x, y), (1, 1, 1, 0.6))


# ----------------------------------------------------------------------------- props


def house(c, x, y, w, wall, roof, door="#a0623a", h=None, lit=False, snow=False, chimney=True, windows=2,
          roof_h=None):
    h = h or w * 0.68
    rh = roof_h or w * 0.46
    contact(c, x, y, w * 1.15)
    if chimney:
        ch = Rect(x + w * 0.18, y - h - rh * 0.85, x + w * 0.32, y - h - rh * 0.2)
        toy(c, ch, "#b45a42")
        if snow:
            c.fill(RoundRect(x + w * 0.16, y - h - rh * 0.92, x + w * 0.34, y - h - rh * 0.8, 3), "#ffffff")
    body = RoundRect(x - w / 2, y - h, x + w / 2, y, w * 0.04)
    toy(c, body, wall)
    rf = Polygon([(x - w * 0.62, y - h + w * 0.03), (x, y - h - rh), (x + w * 0.62, y - h + w * 0.03)]).grown(w * 0.035)
    toy(c, rf, roof, dark=0.3)
    # roof tiles as soft stripes
    for i in range(1, 4):
        t = i / 4.0
        yy = y - h - rh + rh * t
        half = w * 0.62 * t
        c.fill(Line(x - half + 2, yy, x + half - 2, yy, 1.6), darker(roof, 0.2), 0.45)
    if snow:
        cap = Polygon([(x - w * 0.64, y - h + w * 0.0), (x, y - h - rh - w * 0.04), (x + w * 0.64, y - h + w * 0.0),
                       (x + w * 0.55, y - h - w * 0.08), (x + w * 0.3, y - h - rh * 0.5),
                       (x, y - h - rh * 0.75), (x - w * 0.3, y - h - rh * 0.45), (x - w * 0.55, y - h - w * 0.06)]).grown(w * 0.03)
        c.fill(cap, vgrad(cap, "#ffffff", "#dfeaf6"))
    dw = w * 0.13
    d = RoundRect(x - dw, y - h * 0.55, x + dw, y + 0.5, dw * 0.9)
    c.fill(d, vgrad(d, lighter(door, 0.15), darker(door, 0.15)))
    c.fill(Circle(x + dw * 0.5, y - h * 0.25, w * 0.02), "#ffd86a")
    win_col = "#ffe27a" if lit else "#bfe6ff"
    slots = [x - w * 0.32, x + w * 0.32] if windows == 2 else [x - w * 0.3]
    for wx in slots:
        win = RoundRect(wx - w * 0.1, y - h * 0.72, wx + w * 0.1, y - h * 0.38, w * 0.03)
        if lit:
            c.fill(win.grown(4), (1.0, 0.85, 0.4, 0.35), soft=8)
        c.fill(win.grown(w * 0.022), "#ffffff")
        c.fill(win, vgrad(win, lighter(win_col, 0.3), win_col))
        c.fill(Line(wx, y - h * 0.72, wx, y - h * 0.38, 1.4), "#ffffff", 0.9)
        c.fill(Line(wx - w * 0.1, y - h * 0.55, wx + w * 0.1, y - h * 0.55, 1.4), "#ffffff", 0.9)


def tree(c, x, y, s, leaf="#5cb845", trunk="#9a6236", fruit=None, rnd=None):
    contact(c, x, y, s * 0.9)
    t = RoundRect(x - s * 0.08, y - s * 0.7, x + s * 0.08, y, s * 0.05)
    c.fill(t, vgrad(t, lighter(trunk, 0.1), darker(trunk, 0.2)))
    crown = Union(Circle(x, y - s * 1.05, s * 0.42), Circle(x - s * 0.3, y - s * 0.8, s * 0.3),
                  Circle(x + s * 0.3, y - s * 0.82, s * 0.32), Circle(x + s * 0.05, y - s * 0.72, s * 0.3))
    c.fill(crown.moved(0, s * 0.04), darker(leaf, 0.35))
    c.fill(crown, shade(crown, leaf, 0.3, 0.2))
    c.fill(Circle(x - s * 0.14, y - s * 1.22, s * 0.12), (1, 1, 1, 0.25))
    if fruit:
        rr = rnd or random.Random(int(x * 7 + y))
        for _ in range(6):
            a = rr.uniform(0, 2 * math.pi)
            d = rr.uniform(0.1, 0.36) * s
            c.fill(Circle(x + math.cos(a) * d, y - s * 0.92 + math.sin(a) * d * 0.8, s * 0.055), fruit)


def pine(c, x, y, s, leaf="#3f9a4e", snow=False, lights=None):
    contact(c, x, y, s * 0.7)
    c.fill(Rect(x - s * 0.07, y - s * 0.25, x + s * 0.07, y), "#8a5a32")
    tiers = [(y - s * 0.2, s * 0.42, s * 0.5), (y - s * 0.52, s * 0.34, s * 0.46), (y - s * 0.82, s * 0.25, s * 0.42)]
    for i, (by, hw, hh) in enumerate(tiers):
        tri = Polygon([(x - hw, by), (x, by - hh), (x + hw, by)]).grown(s * 0.03)
        c.fill(tri, shade(tri, leaf, 0.25, 0.3))
        if snow:
            cap = Polygon([(x - hw * 0.55, by - hh * 0.45), (x, by - hh - s * 0.02), (x + hw * 0.55, by - hh * 0.45),
                           (x + hw * 0.25, by - hh * 0.36), (x, by - hh * 0.5), (x - hw * 0.25, by - hh * 0.36)]).grown(s * 0.02)
            c.fill(cap, "#ffffff")
        if lights:
            for j in range(4):
                t = (j + 0.5) / 4
                lx = x - hw * 0.8 + hw * 1.6 * t
                ly = by - hh * 0.15 - math.sin(t * math.pi) * hh * 0.12
                lc = lights[(i + j) % len(lights)]
                c.fill(Circle(lx, ly, s * 0.06), alpha(lc, 0.4), soft=s * 0.1)
                c.fill(Circle(lx, ly, s * 0.032), lc)


def bush(c, x, y, s, leaf="#4faa3e", flowers=None):
    b = Union(Circle(x - s * 0.3, y - s * 0.22, s * 0.28), Circle(x + s * 0.05, y - s * 0.34, s * 0.34),
              Circle(x + s * 0.36, y - s * 0.2, s * 0.26), RoundRect(x - s * 0.55, y - s * 0.25, x + s * 0.6, y, s * 0.1))
    contact(c, x, y, s * 1.1)
    c.fill(b, shade(b, leaf, 0.3, 0.2))
    if flowers:
        rr = random.Random(int(x * 13 + y * 3))
        for _ in range(5):
            fx, fy = x + rr.uniform(-0.45, 0.45) * s, y - rr.uniform(0.12, 0.5) * s
            c.fill(Circle(fx, fy, s * 0.07), flowers)
            c.fill(Circle(fx, fy, s * 0.03), "#fff3a0")


def flower(c, x, y, s, petal):
    c.fill(Line(x, y, x, y - s, s * 0.14), "#4a9a3a")
    for i in range(5):
        a = math.radians(i * 72 - 90)
        c.fill(Circle(x + math.cos(a) * s * 0.26, y - s + math.sin(a) * s * 0.26, s * 0.2), petal)
    c.fill(Circle(x, y - s, s * 0.15), "#ffe04a")


def fence(c, x0, x1, y, h, colour="#ffffff", gap=16):
    n = int((x1 - x0) / gap) + 1
    c.fill(Rect(x0, y - h * 0.7, x1, y - h * 0.56), darker(colour, 0.08))
    c.fill(Rect(x0, y - h * 0.34, x1, y - h * 0.2), darker(colour, 0.08))
    for i in range(n):
        px = x0 + i * gap
        post = Polygon([(px - 4, y), (px - 4, y - h * 0.85), (px, y - h), (px + 4, y - h * 0.85), (px + 4, y)])
        c.fill(post, vgrad(post, colour, darker(colour, 0.12)))
        c.fill(post.outline(1.2), darker(colour, 0.35), 0.6)


def lamp(c, x, y, s, lit=False, colour="#3a4a5a"):
    contact(c, x, y, s * 0.35)
    c.fill(Line(x, y, x, y - s, s * 0.06), colour)
    c.fill(RoundRect(x - s * 0.1, y - s * 0.05, x + s * 0.1, y, 2), colour)
    head = RoundRect(x - s * 0.1, y - s * 1.18, x + s * 0.1, y - s * 0.98, s * 0.05)
    if lit:
        c.fill(Circle(x, y - s * 1.08, s * 0.35), (1.0, 0.9, 0.5, 0.35), soft=s * 0.4)
    c.fill(head, "#fff1a8" if lit else "#e8f4ff")
    c.fill(Polygon([(x - s * 0.15, y - s * 1.18), (x, y - s * 1.3), (x + s * 0.15, y - s * 1.18)]).grown(1), colour)


def car(c, x, y, s, colour):
    contact(c, x, y, s * 1.05)
    body = RoundRect(x - s * 0.5, y - s * 0.36, x + s * 0.5, y - s * 0.1, s * 0.1)
    cab = RoundRect(x - s * 0.28, y - s * 0.6, x + s * 0.22, y - s * 0.3, s * 0.12)
    toy(c, cab, colour)
    toy(c, body, colour)
    c.fill(RoundRect(x - s * 0.22, y - s * 0.54, x - s * 0.05, y - s * 0.36, s * 0.04), "#cdeeff")
    c.fill(RoundRect(x, y - s * 0.54, x + s * 0.16, y - s * 0.36, s * 0.04), "#cdeeff")
    c.fill(Circle(x + s * 0.44, y - s * 0.26, s * 0.05), "#fff3a0")
    for wx in (x - s * 0.28, x + s * 0.28):
        c.fill(Circle(wx, y - s * 0.1, s * 0.13), "#2d2d33")
        c.fill(Circle(wx, y - s * 0.1, s * 0.06), "#c8c8d0")


def awning(c, x0, x1, y, h, a, b):
    n = 6
    w = (x1 - x0) / n
    for i in range(n):
        seg = Polygon([(x0 + i * w, y), (x0 + (i + 1) * w, y), (x0 + (i + 1) * w + 2, y + h), (x0 + i * w - 2, y + h)])
        c.fill(seg, a if i % 2 == 0 else b)
        c.fill(Circle(x0 + i * w + w / 2, y + h, w / 2), a if i % 2 == 0 else b)


def shop(c, x, y, w, h, wall, roof, aw, sign):
    contact(c, x, y, w * 1.05)
    body = RoundRect(x - w / 2, y - h, x + w / 2, y, 3)
    toy(c, body, wall, light=0.15, dark=0.15)
    c.fill(RoundRect(x - w / 2 - 4, y - h - 8, x + w / 2 + 4, y - h + 2, 4), roof)
    sg = RoundRect(x - w * 0.32, y - h + 8, x + w * 0.32, y - h + 22, 6)
    c.fill(sg, sign)
    c.fill(Line(x - w * 0.2, y - h + 15, x + w * 0.2, y - h + 15, 3), (1, 1, 1, 0.8))
    awning(c, x - w / 2 - 3, x + w / 2 + 3, y - h * 0.58, 12, aw, "#ffffff")
    c.fill(RoundRect(x - w * 0.42, y - h * 0.42, x - w * 0.04, y - h * 0.1, 3), "#cdeeff")
    c.fill(RoundRect(x + w * 0.08, y - h * 0.42, x + w * 0.36, y, 3), darker(wall, 0.4))


def skyscraper(c, x, y, w, h, colour, lit=False, top="flat"):
    contact(c, x, y, w * 1.1)
    body = RoundRect(x - w / 2, y - h, x + w / 2, y, 3)
    c.fill(body, Linear(x - w / 2, 0, x + w / 2, 0, [(0, lighter(colour, 0.2)), (0.6, colour), (1, darker(colour, 0.25))]))
    c.fill(body.outline(1.4), darker(colour, 0.4), 0.6)
    cols = max(2, int(w / 13))
    rows = int((h - 14) / 14)
    for r in range(rows):
        for k in range(cols):
            wx = x - w / 2 + (k + 0.5) * w / cols
            wy = y - h + 10 + r * 14
            on = ((r * 7 + k * 3 + int(x)) % 5) != 0
            cc = ("#ffe27a" if on else "#5a6a88") if lit else ("#d8f0ff" if on else "#9cc4e4")
            c.fill(RoundRect(wx - w / cols * 0.3, wy, wx + w / cols * 0.3, wy + 8, 1.5), cc)
    if top == "spire":
        c.fill(Polygon([(x - w * 0.3, y - h), (x, y - h - w * 0.8), (x + w * 0.3, y - h)]), darker(colour, 0.1))
        c.fill(Line(x, y - h - w * 0.8, x, y - h - w * 1.3, 2), "#888888")
        c.fill(Circle(x, y - h - w * 1.3, 2.5), "#ff5a4a")
    elif top == "dome":
        c.fill(Ellipse(x, y - h, w * 0.4, w * 0.3) & Rect(x - w, y - h - w, x + w, y - h), lighter(colour, 0.1))


def snowman(c, x, y, s):
    contact(c, x, y, s * 0.9)
    for cy, r in ((y - s * 0.3, s * 0.32), (y - s * 0.78, s * 0.24), (y - s * 1.12, s * 0.17)):
        b = Circle(x, cy, r)
        c.fill(b, shade(b, "#ffffff", 0.0, 0.15))
    c.fill(Polygon([(x, y - s * 1.12), (x + s * 0.22, y - s * 1.08), (x, y - s * 1.06)]), "#f08a2c")
    for dx in (-0.06, 0.06):
        c.fill(Circle(x + dx * s, y - s * 1.17, s * 0.025), "#2a2a2a")
    c.fill(RoundRect(x - s * 0.2, y - s * 0.96, x + s * 0.2, y - s * 0.88, s * 0.03), "#e8463c")
    c.fill(RoundRect(x + s * 0.06, y - s * 0.92, x + s * 0.14, y - s * 0.72, s * 0.03), "#e8463c")
    c.fill(Rect(x - s * 0.13, y - s * 1.48, x + s * 0.13, y - s * 1.26), "#2e2e38")
    c.fill(RoundRect(x - s * 0.2, y - s * 1.29, x + s * 0.2, y - s * 1.24, 2), "#2e2e38")
    for k in range(3):
        c.fill(Circle(x, y - s * 0.86 + k * s * 0.1 + s * 0.04, s * 0.025), "#2a2a2a")


def present(c, x, y, s, box, ribbon):
    contact(c, x, y, s * 1.1)
    b = RoundRect(x - s / 2, y - s * 0.8, x + s / 2, y, s * 0.06)
    toy(c, b, box)
    lid = RoundRect(x - s * 0.56, y - s * 0.92, x + s * 0.56, y - s * 0.72, s * 0.05)
    toy(c, lid, lighter(box, 0.08))
    c.fill(Rect(x - s * 0.09, y - s * 0.92, x + s * 0.09, y), ribbon)
    c.fill(Ellipse(x - s * 0.2, y - s * 1.0, s * 0.2, s * 0.1).rotated(-20, x - s * 0.2, y - s * 1.0), ribbon)
    c.fill(Ellipse(x + s * 0.2, y - s * 1.0, s * 0.2, s * 0.1).rotated(20, x + s * 0.2, y - s * 1.0), ribbon)


def cactus(c, x, y, s, colour="#4fae5a"):
    contact(c, x, y, s * 0.6)
    parts = Union(RoundRect(x - s * 0.12, y - s, x + s * 0.12, y, s * 0.12),
                  Path([(x - s * 0.1, y - s * 0.45), (x - s * 0.32, y - s * 0.45), (x - s * 0.32, y - s * 0.72)], s * 0.16),
                  Path([(x + s * 0.1, y - s * 0.58), (x + s * 0.3, y - s * 0.58), (x + s * 0.3, y - s * 0.82)], s * 0.15))
    c.fill(parts, shade(parts, colour, 0.3, 0.25))
    c.fill(Line(x, y - s * 0.9, x, y - s * 0.1, 1.2), darker(colour, 0.25), 0.6)
    c.fill(Circle(x, y - s * 1.0, s * 0.06), "#ff6fa0")


def western_front(c, x, y, w, h, colour, sign_col="#f3d9a0", label_lines=2, porch=True):
    contact(c, x, y, w * 1.1)
    front = Polygon([(x - w / 2, y), (x - w / 2, y - h), (x - w * 0.3, y - h), (x - w * 0.3, y - h - 14),
                     (x + w * 0.3, y - h - 14), (x + w * 0.3, y - h), (x + w / 2, y - h), (x + w / 2, y)])
    c.fill(front, vgrad(front, lighter(colour, 0.1), darker(colour, 0.15)))
    for i in range(1, int(w / 9)):
        xx = x - w / 2 + i * 9
        c.fill(Line(xx, y - h + 2, xx, y - 2, 1.0), darker(colour, 0.25), 0.5)
    c.fill(front.outline(1.6), darker(colour, 0.45), 0.7)
    sg = RoundRect(x - w * 0.36, y - h - 10, x + w * 0.36, y - h + 8, 3)
    c.fill(sg, sign_col)
    for k in range(label_lines):
        c.fill(Line(x - w * 0.26, y - h - 4 + k * 7, x + w * 0.26 - k * 8, y - h - 4 + k * 7, 2.2), "#7a4a26", 0.8)
    c.fill(RoundRect(x - w * 0.12, y - h * 0.48, x + w * 0.12, y, 2), darker(colour, 0.5))
    for wx in (x - w * 0.32, x + w * 0.32):
        c.fill(RoundRect(wx - w * 0.08, y - h * 0.62, wx + w * 0.08, y - h * 0.36, 2), "#ffe9b0")
    if porch:
        c.fill(Rect(x - w / 2 - 3, y - h * 0.7, x + w / 2 + 3, y - h * 0.64), darker(colour, 0.3))
        for px in (x - w / 2, x + w / 2):
            c.fill(Rect(px - 1.5, y - h * 0.66, px + 1.5, y), darker(colour, 0.35))


def water_tower(c, x, y, s):
    contact(c, x, y, s * 0.8)
    for dx in (-0.3, 0.3):
        c.fill(Line(x + dx * s * 0.6, y - s * 0.6, x + dx * s, y, 3), "#8a5a32")
    c.fill(Line(x - s * 0.26, y - s * 0.3, x + s * 0.26, y - s * 0.3, 2), "#8a5a32")
    tank = RoundRect(x - s * 0.32, y - s * 1.05, x + s * 0.32, y - s * 0.6, 4)
    toy(c, tank, "#b8743e")
    for k in range(3):
        c.fill(Line(x - s * 0.32, y - s * (0.68 + k * 0.13), x + s * 0.32, y - s * (0.68 + k * 0.13), 1.6), "#6a4220")
    c.fill(Polygon([(x - s * 0.38, y - s * 1.04), (x, y - s * 1.28), (x + s * 0.38, y - s * 1.04)]).grown(1), "#9a5a2e")


def barrel(c, x, y, s, colour="#b0703a"):
    contact(c, x, y, s * 0.9)
    b = RoundRect(x - s * 0.32, y - s * 0.85, x + s * 0.32, y, s * 0.16)
    toy(c, b, colour)
    for yy in (0.2, 0.65):
        c.fill(Line(x - s * 0.32, y - s * yy, x + s * 0.32, y - s * yy, s * 0.08), "#6b6b70")


def palm(c, x, y, s, lean=0.15):
    contact(c, x, y, s * 0.7)
    top = (x + s * lean * 2, y - s * 1.3)
    trunk = bezier_pts((x, y), (x, y - s * 0.5), (top[0] - s * 0.05, y - s * 0.9), top, 12)
    for i in range(len(trunk) - 1):
        c.fill(Line(trunk[i][0], trunk[i][1], trunk[i + 1][0], trunk[i + 1][1], s * (0.14 - i * 0.004)),
               "#b07a42" if i % 2 else "#9a6636")
    for a, l in ((-160, 0.75), (-120, 0.6), (-60, 0.65), (-20, 0.75), (20, 0.5), (160, 0.55)):
        r = math.radians(a)
        ex, ey = top[0] + math.cos(r) * s * l, top[1] + math.sin(r) * s * l * 0.6 + s * 0.2
        mx, my = (top[0] + ex) / 2, min(top[1], ey) - s * 0.12
        leaf = Polygon(bezier_pts(top, (mx, my - s * 0.08), (mx, my), (ex, ey), 8)
                       + bezier_pts((ex, ey), (mx, my + s * 0.14), (mx, my + s * 0.08), top, 8)[1:])
        c.fill(leaf, shade(leaf, "#47a83e", 0.2, 0.25))
    for dx in (-0.06, 0.06):
        c.fill(Circle(top[0] + dx * s, top[1] + s * 0.06, s * 0.07), "#7a4a1e")


def flag(c, x, y, w, h, colour, skull=True):
    f = Polygon([(x, y), (x + w, y + h * 0.1), (x + w * 0.92, y + h * 0.55), (x + w, y + h), (x, y + h * 0.9)])
    c.fill(f, colour)
    if skull:
        cx, cy = x + w * 0.48, y + h * 0.45
        c.fill(Line(cx - w * 0.22, cy + h * 0.28, cx + w * 0.22, cy - h * 0.05, h * 0.1), "#ffffff")
        c.fill(Line(cx - w * 0.22, cy - h * 0.05, cx + w * 0.22, cy + h * 0.28, h * 0.1), "#ffffff")
        c.fill(Circle(cx, cy, h * 0.2), "#ffffff")
        for dx in (-0.07, 0.07):
            c.fill(Circle(cx + dx * w, cy - h * 0.02, h * 0.05), colour)


def ship(c, x, y, s, hull="#9a5a2e", sail="#fff6e0", flag_col="#2a2a30"):
    # hull sits with its waterline at y
    for mx, mh in ((x - s * 0.22, 1.1), (x + s * 0.2, 0.9)):
        c.fill(Line(mx, y - s * 0.2, mx, y - s * mh, s * 0.04), "#6a3e1e")
    for mx, mh, sw in ((x - s * 0.22, 1.05, 0.34), (x + s * 0.2, 0.85, 0.28)):
        for k, frac in enumerate((0.0, 0.42)):
            top = y - s * mh + s * frac * 0.9 + s * 0.06
            hgt = s * 0.34
            sl = Polygon(bezier_pts((mx - s * sw / 2, top), (mx - s * sw / 2 + s * 0.06, top + hgt * 0.5),
                                    (mx - s * sw / 2 + s * 0.06, top + hgt * 0.7), (mx - s * sw / 2, top + hgt), 6)
                         + bezier_pts((mx + s * sw / 2, top + hgt), (mx + s * sw / 2 + s * 0.08, top + hgt * 0.6),
                                      (mx + s * sw / 2 + s * 0.08, top + hgt * 0.4), (mx + s * sw / 2, top), 6))
            c.fill(sl, shade(sl, sail, 0.0, 0.12))
            c.fill(sl.outline(1.2), darker(sail, 0.35), 0.6)
    flag(c, x - s * 0.22, y - s * 1.28, s * 0.22, s * 0.15, flag_col)
    hl = Polygon([(x - s * 0.62, y - s * 0.32), (x + s * 0.62, y - s * 0.32), (x + s * 0.48, y), (x - s * 0.48, y)]).grown(2)
    toy(c, hl, hull)
    c.fill(Line(x - s * 0.6, y - s * 0.24, x + s * 0.6, y - s * 0.24, s * 0.035), "#e8c16a")
    for k in range(4):
        c.fill(Circle(x - s * 0.3 + k * s * 0.2, y - s * 0.13, s * 0.04), "#3a2414")


def waves(c, y0, y1, base, rnd):
    water = Rect(0, y0, W, y1)
    c.fill(water, Linear(0, y0, 0, y1, [(0, lighter(base, 0.15)), (1, darker(base, 0.15))]))
    for k in range(int((y1 - y0) / 12) + 1):
        yy = y0 + 6 + k * 12
        off = rnd.uniform(0, 30)
        for i in range(10):
            x = off + i * 56
            c.fill(Path(arc_pts(x, yy + 5, 12, 5, 200, 340, 8), 2.2), (1, 1, 1, 0.55))


def chest(c, x, y, s):
    contact(c, x, y, s * 1.1)
    b = RoundRect(x - s * 0.5, y - s * 0.55, x + s * 0.5, y, s * 0.06)
    toy(c, b, "#a4632e")
    lid = Ellipse(x, y - s * 0.55, s * 0.5, s * 0.32) & Rect(x - s, y - s * 0.9, x + s, y - s * 0.55)
    toy(c, lid, "#b8743a")
    for gx, gy in ((-0.28, 0.62), (0.0, 0.72), (0.26, 0.6), (-0.12, 0.78), (0.14, 0.8)):
        c.fill(Circle(x + gx * s, y - gy * s - s * 0.12, s * 0.1), "#ffd23a")
    c.fill(Rect(x - s * 0.5, y - s * 0.6, x + s * 0.5, y - s * 0.5), "#e0b040")
    c.fill(RoundRect(x - s * 0.08, y - s * 0.5, x + s * 0.08, y - s * 0.3, 2), "#e0b040")


def lantern(c, x, y, s, colour="#e8383a", glow=True):
    if glow:
        c.fill(Circle(x, y, s * 1.1), (1.0, 0.6, 0.3, 0.3), soft=s * 1.2)
    c.fill(Line(x, y - s * 1.0, x, y - s * 0.5, 1.2), "#4a3020")
    body = Ellipse(x, y, s * 0.55, s * 0.48)
    c.fill(body, shade(body, colour, 0.4, 0.3))
    for dx in (-0.2, 0.0, 0.2):
        c.fill(Path(arc_pts(x, y, s * abs(dx) * 1.8 + 0.5, s * 0.47, -90, 90, 8) if dx >= 0 else
                    arc_pts(x, y, s * abs(dx) * 1.8 + 0.5, s * 0.47, 90, 270, 8), 1.0), darker(colour, 0.35), 0.6)
    c.fill(RoundRect(x - s * 0.25, y - s * 0.56, x + s * 0.25, y - s * 0.42, 1.5), "#e8b83a")
    c.fill(RoundRect(x - s * 0.25, y + s * 0.42, x + s * 0.25, y + s * 0.56, 1.5), "#e8b83a")
    c.fill(Line(x, y + s * 0.56, x, y + s * 0.9, 1.4), "#e8b83a")


def string_of(c, x0, y0, x1, y1, sag, n, draw_item):
    pts = [(x0 + (x1 - x0) * i / 20, y0 + (y1 - y0) * i / 20 + sag * math.sin(math.pi * i / 20)) for i in range(21)]
    c.fill(Path(pts, 1.2), "#3a2a20", 0.8)
    for k in range(n):
        t = (k + 0.5) / n
        draw_item(x0 + (x1 - x0) * t, y0 + (y1 - y0) * t + sag * math.sin(math.pi * t), k)


def bulbs(c, x0, y0, x1, y1, sag, n, colours):
    def item(x, y, k):
        cc = colours[k % len(colours)]
        c.fill(Circle(x, y + 4, 7), alpha(cc, 0.35), soft=8)
        c.fill(Ellipse(x, y + 4, 2.6, 3.6), cc)
    string_of(c, x0, y0, x1, y1, sag, n, item)


def pagoda_roof(c, x, y, w, colour="#2f7a78", h=None):
    h = h or w * 0.22
    pts = (bezier_pts((x - w * 0.62, y - h * 0.55), (x - w * 0.45, y - h * 0.1), (x - w * 0.3, y - h * 0.3), (x - w * 0.16, y - h), 8)
           + bezier_pts((x + w * 0.16, y - h), (x + w * 0.3, y - h * 0.3), (x + w * 0.45, y - h * 0.1), (x + w * 0.62, y - h * 0.55), 8)
           + [(x + w * 0.5, y), (x - w * 0.5, y)])
    r = Polygon(pts)
    c.fill(r, shade(r, colour, 0.25, 0.3))
    c.fill(Line(x - w * 0.5, y, x + w * 0.5, y, 2.5), darker(colour, 0.35))


def pagoda(c, x, y, w, tiers=3, wall="#e8463c", roof="#2f7a78"):
    contact(c, x, y, w * 1.2)
    cur = y
    tw = w
    for i in range(tiers):
        bh = tw * 0.42
        body = Rect(x - tw * 0.36, cur - bh, x + tw * 0.36, cur)
        c.fill(body, vgrad(body, lighter(wall, 0.1), darker(wall, 0.15)))
        c.fill(RoundRect(x - tw * 0.1, cur - bh * 0.7, x + tw * 0.1, cur, 3), "#ffe9a8" if i else "#6a2a18")
        for k in (-1, 1):
            c.fill(Rect(x + k * tw * 0.3 - 2, cur - bh, x + k * tw * 0.3 + 2, cur), darker(wall, 0.35))
        cur -= bh
        pagoda_roof(c, x, cur, tw * 1.1, roof)
        cur -= tw * 0.18
        tw *= 0.78
    c.fill(Line(x, cur + 4, x, cur - w * 0.3, 3), "#e8b83a")
    c.fill(Circle(x, cur - w * 0.3, 4), "#e8b83a")


def blossom(c, x, y, s, rnd):
    contact(c, x, y, s * 0.9)
    trunk = Path([(x, y), (x - s * 0.05, y - s * 0.5), (x + s * 0.1, y - s * 0.8)], s * 0.1)
    c.fill(trunk, "#6e4030")
    c.fill(Path([(x - s * 0.03, y - s * 0.5), (x - s * 0.35, y - s * 0.75)], s * 0.06), "#6e4030")
    crown = Union(Circle(x, y - s * 0.95, s * 0.38), Circle(x - s * 0.38, y - s * 0.78, s * 0.28),
                  Circle(x + s * 0.36, y - s * 0.8, s * 0.3))
    c.fill(crown, shade(crown, "#ffb4cf", 0.35, 0.15))
    for _ in range(18):
        a, d = rnd.uniform(0, 6.283), rnd.uniform(0.05, 0.5) * s
        c.fill(Circle(x + math.cos(a) * d, y - s * 0.88 + math.sin(a) * d * 0.7, s * 0.04), "#ffffff", 0.8)


def arch_bridge(c, x, y, w, colour="#e0403a"):
    deck = Path(arc_pts(x, y + w * 0.05, w * 0.5, w * 0.28, 190, 350, 20), 6)
    c.fill(deck, colour)
    rail = Path(arc_pts(x, y - w * 0.06, w * 0.5, w * 0.28, 195, 345, 20), 3)
    c.fill(rail, darker(colour, 0.1))
    for i in range(7):
        a = math.radians(200 + i * 23.3)
        px, py = x + math.cos(a) * w * 0.5, y + math.sin(a) * w * 0.28
        c.fill(Line(px, py + 5, px, py - 10, 2.5), darker(colour, 0.2))


def mountains(c, base_y, peaks, colour, op=1.0, snow=None):
    for px, ph, pw in peaks:
        m = Polygon([(px - pw, base_y), (px - pw * 0.2, base_y - ph * 0.9), (px, base_y - ph),
                     (px + pw * 0.25, base_y - ph * 0.85), (px + pw, base_y)]).grown(4)
        c.fill(m, vgrad(m, lighter(colour, 0.15), colour), op)
        if snow:
            cap = Polygon([(px - pw * 0.33, base_y - ph * 0.72), (px - pw * 0.2, base_y - ph * 0.9), (px, base_y - ph),
                           (px + pw * 0.25, base_y - ph * 0.85), (px + pw * 0.36, base_y - ph * 0.7),
                           (px + pw * 0.12, base_y - ph * 0.76), (px - pw * 0.1, base_y - ph * 0.68)]).grown(3)
            c.fill(cap, snow, op)


def mesa(c, x, y, w, h, colour):
    m = Polygon([(x - w / 2, y), (x - w * 0.36, y - h), (x + w * 0.3, y - h), (x + w / 2, y)]).grown(3)
    c.fill(m, vgrad(m, lighter(colour, 0.1), darker(colour, 0.1)))
    for k in range(1, 3):
        yy = y - h + h * k / 3
        c.fill(Line(x - w * 0.4 + k * 3, yy, x + w * 0.38, yy, 2), darker(colour, 0.15), 0.6)


def windmill(c, x, y, s, rot=20):
    contact(c, x, y, s * 0.7)
    tower = Polygon([(x - s * 0.28, y), (x - s * 0.17, y - s * 0.95), (x + s * 0.17, y - s * 0.95), (x + s * 0.28, y)]).grown(1)
    toy(c, tower, "#f4e8d0")
    c.fill(Polygon([(x - s * 0.24, y - s * 0.92), (x, y - s * 1.18), (x + s * 0.24, y - s * 0.92)]).grown(2), "#c8383a")
    hx, hy = x, y - s * 0.95
    for k in range(4):
        blade = RoundRect(hx - s * 0.07, hy - s * 0.62, hx + s * 0.07, hy - s * 0.08, 2).rotated(rot + k * 90, hx, hy)
        c.fill(blade, "#fffaf0")
        c.fill(blade.outline(1.2), "#8a6a50", 0.7)
    c.fill(Circle(hx, hy, s * 0.06), "#6a4a30")
    c.fill(RoundRect(x - s * 0.07, y - s * 0.3, x + s * 0.07, y, 3), "#8a5030")


def gem(c, x, y, s, colour="#e0204a"):
    c.fill(Circle(x, y, s * 1.1), alpha(colour, 0.3), soft=s)
    outline = [(x - s * 0.6, y - s * 0.25), (x - s * 0.3, y - s * 0.6), (x + s * 0.3, y - s * 0.6), (x + s * 0.6, y - s * 0.25),
               (x, y + s * 0.65)]
    c.fill(Polygon(outline), colour)
    c.fill(Polygon([(x - s * 0.3, y - s * 0.6), (x + s * 0.3, y - s * 0.6), (x + s * 0.18, y - s * 0.25), (x - s * 0.18, y - s * 0.25)]),
           lighter(colour, 0.35))
    c.fill(Polygon([(x - s * 0.6, y - s * 0.25), (x - s * 0.18, y - s * 0.25), (x, y + s * 0.65)]), darker(colour, 0.15))
    c.fill(Polygon([(x + s * 0.6, y - s * 0.25), (x + s * 0.18, y - s * 0.25), (x, y + s * 0.65)]), darker(colour, 0.3))
    c.fill(Polygon(outline).outline(1.4), darker(colour, 0.5), 0.7)
    spark(c, x - s * 0.3, y - s * 0.45, s * 0.25)


def spark(c, x, y, r, colour=(1, 1, 1, 1), op=1.0):
    s = Polygon([(x, y - r), (x + r * 0.22, y - r * 0.22), (x + r, y), (x + r * 0.22, y + r * 0.22),
                 (x, y + r), (x - r * 0.22, y + r * 0.22), (x - r, y), (x - r * 0.22, y - r * 0.22)])
    c.fill(s, colour, op)


def tombstone(c, x, y, s, colour="#9aa3b5", hat=None):
    contact(c, x, y, s * 0.9, 0.35)
    t = Union(RoundRect(x - s * 0.32, y - s * 0.8, x + s * 0.32, y, 3), Circle(x, y - s * 0.8, s * 0.32))
    toy(c, t, colour)
    c.fill(Line(x - s * 0.14, y - s * 0.72, x + s * 0.14, y - s * 0.72, 2.2), darker(colour, 0.3))
    c.fill(Line(x, y - s * 0.86, x, y - s * 0.5, 2.2), darker(colour, 0.3))
    c.fill(Line(x - s * 0.18, y - s * 0.3, x + s * 0.18, y - s * 0.3, 1.6), darker(colour, 0.2), 0.7)
    if hat:
        h = Polygon([(x - s * 0.16, y - s * 1.08), (x + s * 0.04, y - s * 1.52), (x + s * 0.2, y - s * 1.06)]).grown(1)
        c.fill(h, hat)
        c.fill(Circle(x + s * 0.04, y - s * 1.52, s * 0.06), "#ffffff")
        c.fill(Line(x - s * 0.1, y - s * 1.2, x + s * 0.14, y - s * 1.24, 2), "#ffffff", 0.8)


def ghost(c, x, y, s, tilt=0.0):
    pts = arc_pts(x, y - s * 0.55, s * 0.38, s * 0.45, 180, 360, 16)
    for i in range(7):
        t = i / 6
        pts.append((x + s * 0.38 - t * s * 0.76, y + (s * 0.05 if i % 2 else -s * 0.05)))
    g = Polygon([(px, py) for px, py in pts]).grown(1).rotated(tilt, x, y)
    c.fill(g.grown(3), (0.8, 0.9, 1.0, 0.25), soft=10)
    c.fill(g, Linear(0, y - s, 0, y, [(0, "#ffffff"), (1, "#dfe8f6")]))
    for dx in (-0.12, 0.12):
        c.fill(Ellipse(x + dx * s, y - s * 0.58, s * 0.06, s * 0.09).rotated(tilt, x, y), "#2e2a40")
    c.fill(Ellipse(x, y - s * 0.38, s * 0.07, s * 0.08).rotated(tilt, x, y), "#2e2a40")


def bat(c, x, y, s, colour="#2a2238"):
    wing = Polygon([(x, y), (x - s * 0.5, y - s * 0.3), (x - s, y - s * 0.05), (x - s * 0.75, y + s * 0.02),
                    (x - s * 0.6, y + s * 0.18), (x - s * 0.4, y + s * 0.08), (x - s * 0.2, y + s * 0.25),
                    (x, y + s * 0.1), (x + s * 0.2, y + s * 0.25), (x + s * 0.4, y + s * 0.08), (x + s * 0.6, y + s * 0.18),
                    (x + s * 0.75, y + s * 0.02), (x + s, y - s * 0.05), (x + s * 0.5, y - s * 0.3)])
    c.fill(wing, colour)
    c.fill(Circle(x, y, s * 0.2), colour)
    c.fill(Polygon([(x - s * 0.16, y - s * 0.1), (x - s * 0.12, y - s * 0.32), (x - s * 0.02, y - s * 0.14)]), colour)
    c.fill(Polygon([(x + s * 0.16, y - s * 0.1), (x + s * 0.12, y - s * 0.32), (x + s * 0.02, y - s * 0.14)]), colour)
    for dx in (-0.07, 0.07):
        c.fill(Circle(x + dx * s, y - s * 0.02, s * 0.035), "#ffd84a")


def pumpkin_prop(c, x, y, s, face=True, glow=True):
    contact(c, x, y, s * 1.1)
    c.fill(Polygon([(x - s * 0.05, y - s * 0.75), (x + s * 0.06, y - s * 0.75), (x + s * 0.12, y - s * 1.0),
                    (x + s * 0.02, y - s * 1.02)]), "#5c8a2c")
    for dx, w in ((-0.3, 0.34), (0.3, 0.34), (0.0, 0.3)):
        lb = Ellipse(x + dx * s, y - s * 0.4, s * w, s * 0.4)
        c.fill(lb, shade(lb, "#f28a1e", 0.3, 0.3))
        c.fill(lb.outline(1.2), "#b85a10", 0.7)
    if face:
        fc = "#ffd84a" if glow else "#4a2208"
        if glow:
            c.fill(Circle(x, y - s * 0.4, s * 0.5), (1.0, 0.8, 0.2, 0.25), soft=s * 0.5)
        c.fill(Polygon([(x - s * 0.3, y - s * 0.42), (x - s * 0.1, y - s * 0.42), (x - s * 0.2, y - s * 0.6)]), fc)
        c.fill(Polygon([(x + s * 0.3, y - s * 0.42), (x + s * 0.1, y - s * 0.42), (x + s * 0.2, y - s * 0.6)]), fc)
        c.fill(Polygon([(x - s * 0.32, y - s * 0.3), (x - s * 0.16, y - s * 0.24), (x - s * 0.05, y - s * 0.3), (x + s * 0.05, y - s * 0.24),
                        (x + s * 0.16, y - s * 0.3), (x + s * 0.32, y - s * 0.3), (x + s * 0.18, y - s * 0.14), (x - s * 0.18, y - s * 0.14)]), fc)


def candy(c, x, y, s, colour, rot=0.0):
    body = Ellipse(x, y, s * 0.35, s * 0.25).rotated(rot, x, y)
    ends = Union(Polygon([(x - s * 0.3, y), (x - s * 0.65, y - s * 0.25), (x - s * 0.65, y + s * 0.25)]),
                 Polygon([(x + s * 0.3, y), (x + s * 0.65, y - s * 0.25), (x + s * 0.65, y + s * 0.25)])).rotated(rot, x, y)
    c.fill(ends, darker(colour, 0.1))
    c.fill(body, shade(body, colour, 0.4, 0.2))
    c.fill(Line(x - s * 0.1, y - s * 0.2, x + s * 0.02, y + s * 0.22, s * 0.08).rotated(rot, x, y), (1, 1, 1, 0.7))


def lollipop(c, x, y, s, a="#ff5a8a", b="#ffffff"):
    contact(c, x, y, s * 0.4)
    c.fill(Line(x, y, x, y - s, s * 0.08), "#f4f0e8")
    cx, cy, r = x, y - s - s * 0.3, s * 0.32
    c.fill(Circle(cx, cy, r), a)
    sw = [(cx + math.cos(t * 0.5) * r * t / 14, cy + math.sin(t * 0.5) * r * t / 14) for t in range(15)]
    c.fill(Path(sw, r * 0.16), b)
    c.fill(Circle(cx, cy, r).outline(1.4), darker(a, 0.3), 0.6)


def balloon(c, x, y, s, colour):
    c.fill(Path(bezier_pts((x, y), (x + s * 0.2, y - s * 0.4), (x - s * 0.2, y - s * 0.7), (x, y - s), 10), 1.0), "#555555", 0.8)
    b = Ellipse(x, y - s * 1.3, s * 0.26, s * 0.32)
    c.fill(b, shade(b, colour, 0.45, 0.2))
    c.fill(Polygon([(x - s * 0.05, y - s * 0.96), (x + s * 0.05, y - s * 0.96), (x, y - s * 1.0)]).grown(1), colour)


def rainbow(c, x, y, r, w, op=0.8):
    cols = ["#ff5a5a", "#ffa64a", "#ffe04a", "#6ad46a", "#5aa8ff", "#9a72e8"]
    for i, cc in enumerate(cols):
        rr = r - i * w
        band = (Circle(x, y, rr) - Circle(x, y, rr - w)) & Rect(x - r - 2, y - r - 2, x + r + 2, y)
        c.fill(band, cc, op)


def hot_air_balloon(c, x, y, s, a="#ff5a5a", b="#ffe04a"):
    env = Union(Circle(x, y, s * 0.5), Polygon([(x - s * 0.46, y + s * 0.18), (x + s * 0.46, y + s * 0.18), (x + s * 0.14, y + s * 0.7),
                                                (x - s * 0.14, y + s * 0.7)]))
    c.fill(env, a)
    for k in (-1, 1):
        stripe = Ellipse(x + k * s * 0.22, y + s * 0.05, s * 0.1, s * 0.62) & env
        c.fill(stripe, b)
    c.fill(env, Radial(x - s * 0.2, y - s * 0.25, s * 0.9, [(0, (1, 1, 1, 0.35)), (0.5, (1, 1, 1, 0)), (1, (0, 0, 0, 0.2))]))
    for k in (-1, 1):
        c.fill(Line(x + k * s * 0.14, y + s * 0.7, x + k * s * 0.1, y + s * 0.86, 1.2), "#5a3a20")
    bk = RoundRect(x - s * 0.13, y + s * 0.84, x + s * 0.13, y + s * 1.04, 3)
    toy(c, bk, "#b8743a")


def cloud_island(c, x, y, s, colour="#ffffff"):
    """A fluffy cloud big enough to carry a house (its flat top is at y)."""
    parts = Union(Ellipse(x, y + s * 0.12, s * 0.72, s * 0.2), Circle(x - s * 0.5, y + s * 0.16, s * 0.24),
                  Circle(x - s * 0.15, y + s * 0.24, s * 0.26), Circle(x + s * 0.25, y + s * 0.22, s * 0.26),
                  Circle(x + s * 0.58, y + s * 0.14, s * 0.2))
    c.fill(parts.moved(0, 8), (0.4, 0.45, 0.7, 0.25), soft=14)
    c.fill(parts, Linear(0, y, 0, y + s * 0.45, [(0, col(colour)), (1, mix(colour, "#c8d0f0", 0.6))]))


def xmas_tree(c, x, y, s, rnd):
    contact(c, x, y, s * 0.8)
    c.fill(RoundRect(x - s * 0.2, y - s * 0.18, x + s * 0.2, y, 3), "#c8383a")
    pine(c, x, y - s * 0.12, s * 1.0, "#2f8a48")
    cols = ["#ff4a4a", "#ffd84a", "#5ab0ff", "#ff8ad8", "#ffffff"]
    for i in range(14):
        t = rnd.uniform(0.15, 0.9)
        yy = y - s * 0.12 - s * t * 0.95
        half = s * 0.4 * (1.0 - t * 0.75)
        xx = x + rnd.uniform(-half, half) * 0.8
        cc = cols[i % len(cols)]
        c.fill(Circle(xx, yy, s * 0.035), cc)
        c.fill(Circle(xx - 1, yy - 1, s * 0.012), (1, 1, 1, 0.8))
    c.fill(Star(x, y - s * 1.12, s * 0.13, s * 0.055, 5, round_=1), "#ffd84a")
    c.fill(Circle(x, y - s * 1.12, s * 0.2), (1.0, 0.9, 0.4, 0.3), soft=s * 0.2)


def window_frame(c, x0, y0, x1, y1, outside, snow=True, rnd=None):
    c.fill(RoundRect(x0 - 6, y0 - 6, x1 + 6, y1 + 10, 5), "#f4ead8")
    inside = Rect(x0, y0, x1, y1)
    c.fill(inside, Linear(0, y0, 0, y1, outside))
    if snow and rnd:
        for _ in range(24):
            c.fill(Circle(rnd.uniform(x0, x1), rnd.uniform(y0, y1), rnd.uniform(1, 2.2)), "#ffffff", 0.9)
        c.fill(Ellipse((x0 + x1) / 2, y1, (x1 - x0) * 0.6, 10) & inside, "#ffffff")
    c.fill(Line((x0 + x1) / 2, y0, (x0 + x1) / 2, y1, 4), "#f4ead8")
    c.fill(Line(x0, (y0 + y1) / 2, x1, (y0 + y1) / 2, 4), "#f4ead8")


def fireplace(c, x, y, w, h):
    contact(c, x, y, w * 1.05)
    body = RoundRect(x - w / 2, y - h, x + w / 2, y, 4)
    c.fill(body, vgrad(body, "#d8785a", "#a8503a"))
    for r in range(int(h / 10)):
        for k in range(int(w / 20) + 1):
            bx = x - w / 2 + k * 20 + (10 if r % 2 else 0)
            c.fill(Rect(bx, y - h + r * 10 + 1, bx + 1.4, y - h + r * 10 + 9) & body, "#8a3a2a", 0.5)
        c.fill(Line(x - w / 2, y - h + r * 10, x + w / 2, y - h + r * 10, 1.2) & body, "#8a3a2a", 0.5)
    c.fill(RoundRect(x - w / 2 - 8, y - h - 10, x + w / 2 + 8, y - h + 2, 3), "#f4ead8")
    hole = Union(Rect(x - w * 0.3, y - h * 0.55, x + w * 0.3, y), Ellipse(x, y - h * 0.55, w * 0.3, h * 0.18))
    c.fill(hole, "#2a1a14")
    c.fill(Circle(x, y - h * 0.15, w * 0.25), (1.0, 0.6, 0.2, 0.45), soft=w * 0.25)
    for dx, fh, cc in ((-0.1, 0.35, "#ff7a2a"), (0.08, 0.42, "#ff9a2a"), (0.0, 0.3, "#ffd84a")):
        fl = Polygon(bezier_pts((x + dx * w - w * 0.1, y - 4), (x + dx * w - w * 0.12, y - h * fh * 0.6),
                                (x + dx * w, y - h * fh * 0.8), (x + dx * w + w * 0.02, y - h * fh), 8)
                     + bezier_pts((x + dx * w + w * 0.02, y - h * fh), (x + dx * w + w * 0.08, y - h * fh * 0.6),
                                  (x + dx * w + w * 0.12, y - h * fh * 0.4), (x + dx * w + w * 0.1, y - 4), 8))
        c.fill(fl, cc)
    c.fill(RoundRect(x - w * 0.22, y - 8, x + w * 0.22, y - 2, 3), "#7a4a26")
    for k, sc in enumerate(("#e8383a", "#3aa85a", "#e8383a")):
        sx = x - w * 0.3 + k * w * 0.3
        sock = Union(RoundRect(sx - 6, y - h + 2, sx + 6, y - h + 26, 3), RoundRect(sx - 6, y - h + 18, sx + 12, y - h + 30, 6))
        c.fill(sock, sc)
        c.fill(RoundRect(sx - 7, y - h + 1, sx + 7, y - h + 8, 2), "#ffffff")


def sleigh(c, x, y, s, colour="#2a2450"):
    body = Polygon([(x - s * 0.5, y - s * 0.3), (x + s * 0.3, y - s * 0.3), (x + s * 0.45, y - s * 0.55), (x + s * 0.55, y - s * 0.5),
                    (x + s * 0.4, y), (x - s * 0.45, y)]).grown(1)
    c.fill(body, colour)
    c.fill(Path([(x - s * 0.55, y + s * 0.1), (x + s * 0.5, y + s * 0.1), (x + s * 0.62, y - s * 0.02)], 2.5), colour)
    c.fill(Circle(x - s * 0.15, y - s * 0.45, s * 0.16), colour)
    c.fill(RoundRect(x - s * 0.3, y - s * 0.45, x + s * 0.0, y - s * 0.25, 3), colour)
    for k in range(3):
        dx = x - s * 1.0 - k * s * 0.55
        deer = Union(Ellipse(dx, y - s * 0.3, s * 0.2, s * 0.1), Circle(dx - s * 0.2, y - s * 0.45, s * 0.07),
                     Line(dx - s * 0.15, y - s * 0.3, dx - s * 0.2, y - s * 0.45, s * 0.06),
                     Line(dx - s * 0.1, y - s * 0.25, dx - s * 0.16, y - s * 0.08, 1.6),
                     Line(dx + s * 0.12, y - s * 0.25, dx + s * 0.2, y - s * 0.1, 1.6),
                     Path([(dx - s * 0.2, y - s * 0.5), (dx - s * 0.16, y - s * 0.64), (dx - s * 0.08, y - s * 0.68)], 1.4))
        c.fill(deer, colour)
    c.fill(Line(x - s * 0.45, y - s * 0.2, x - s * 1.0, y - s * 0.3, 1.0), colour)


def snowfall(c, rnd, n, y1=H):
    for _ in range(n):
        x, y, r = rnd.uniform(0, W), rnd.uniform(0, y1), rnd.uniform(0.8, 2.4)
        c.fill(Circle(x, y, r), "#ffffff", rnd.uniform(0.55, 0.95))


def polar_bear(c, x, y, s):
    contact(c, x, y, s * 1.1)
    body = Union(Ellipse(x, y - s * 0.32, s * 0.5, s * 0.3), Circle(x + s * 0.45, y - s * 0.45, s * 0.22),
                 RoundRect(x - s * 0.4, y - s * 0.3, x - s * 0.22, y, s * 0.08), RoundRect(x + s * 0.16, y - s * 0.3, x + s * 0.34, y, s * 0.08))
    c.fill(body, shade(body, "#fbfbf6", 0.0, 0.15))
    c.fill(body.outline(1.2), "#b8c4d4", 0.8)
    for dx, dy in ((0.34, -0.62), (0.56, -0.62)):
        c.fill(Circle(x + dx * s, y + dy * s, s * 0.07), "#fbfbf6")
        c.fill(Circle(x + dx * s, y + dy * s, s * 0.07).outline(1.0), "#b8c4d4")
    c.fill(Circle(x + s * 0.64, y - s * 0.42, s * 0.045), "#2a2a2a")
    c.fill(Circle(x + s * 0.5, y - s * 0.5, s * 0.03), "#2a2a2a")


def igloo(c, x, y, s):
    contact(c, x, y, s * 1.1)
    dome = Ellipse(x, y, s * 0.55, s * 0.48) & Rect(x - s, y - s, x + s, y)
    c.fill(dome, shade(dome, "#eef6ff", 0.0, 0.15))
    for k in range(1, 4):
        yy = y - s * 0.12 * k
        half = s * 0.55 * math.sqrt(max(0.0, 1 - (0.12 * k / 0.48) ** 2))
        c.fill(Line(x - half + 2, yy, x + half - 2, yy, 1.3), "#b8cce4")
    door = Union(Rect(x - s * 0.14, y - s * 0.16, x + s * 0.14, y), Circle(x, y - s * 0.16, s * 0.14))
    c.fill(door, "#6a88b0")
    c.fill(dome.outline(1.2), "#a8bcd8")


def candy_pole(c, x, y, s):
    contact(c, x, y, s * 0.3)
    pole = RoundRect(x - s * 0.06, y - s, x + s * 0.06, y, s * 0.05)
    c.fill(pole, "#ffffff")
    for k in range(8):
        yy = y - s + k * s * 0.125
        c.fill(Polygon([(x - s * 0.06, yy + s * 0.05), (x + s * 0.06, yy), (x + s * 0.06, yy + s * 0.05), (x - s * 0.06, yy + s * 0.1)]) & pole,
               "#e8383a")
    c.fill(Circle(x, y - s - s * 0.05, s * 0.1), shade(Circle(x, y - s - s * 0.05, s * 0.1), "#ffd84a", 0.4, 0.2))


def bench(c, x, y, s, colour="#b8743a"):
    contact(c, x, y, s)
    for k in range(2):
        c.fill(RoundRect(x - s * 0.5, y - s * 0.5 + k * s * 0.12, x + s * 0.5, y - s * 0.42 + k * s * 0.12, 2), colour)
    c.fill(RoundRect(x - s * 0.52, y - s * 0.22, x + s * 0.52, y - s * 0.14, 2), darker(colour, 0.1))
    for dx in (-0.42, 0.42):
        c.fill(Line(x + dx * s, y - s * 0.5, x + dx * s, y, 3), "#3a3a44")


def duck(c, x, y, s, colour="#ffd84a"):
    body = Union(Ellipse(x, y - s * 0.2, s * 0.32, s * 0.2), Circle(x + s * 0.22, y - s * 0.48, s * 0.15))
    c.fill(body, shade(body, colour, 0.3, 0.15))
    c.fill(Polygon([(x + s * 0.34, y - s * 0.5), (x + s * 0.52, y - s * 0.44), (x + s * 0.34, y - s * 0.4)]).grown(0.5), "#ff8a2a")
    c.fill(Circle(x + s * 0.26, y - s * 0.52, s * 0.03), "#2a2a2a")


def clock_tower(c, x, y, w, h, colour="#d8a46a"):
    contact(c, x, y, w * 1.1)
    body = Rect(x - w / 2, y - h, x + w / 2, y)
    c.fill(body, vgrad(body, lighter(colour, 0.1), darker(colour, 0.15)))
    c.fill(body.outline(1.6), darker(colour, 0.45), 0.7)
    c.fill(Polygon([(x - w * 0.62, y - h), (x, y - h - w * 0.7), (x + w * 0.62, y - h)]).grown(2), "#a84a32")
    cy = y - h + w * 0.55
    c.fill(Circle(x, cy, w * 0.34), "#fffaf0")
    c.fill(Circle(x, cy, w * 0.34).outline(2.5), "#4a3020")
    c.fill(Line(x, cy, x, cy - w * 0.26, 2.6), "#2a2a2a")
    c.fill(Line(x, cy, x + 0.5, cy - w * 0.18, 3.2), "#2a2a2a")
    c.fill(RoundRect(x - w * 0.2, y - h * 0.35, x + w * 0.2, y, 4), darker(colour, 0.45))


def tumbleweed(c, x, y, s):
    contact(c, x, y, s * 0.9, 0.2)
    for k in range(6):
        c.fill(Circle(x + (k - 3) * 0.3, y - s * 0.42, s * (0.42 - k * 0.05)).outline(1.3), "#b8904a", 0.8)


def confetti_bits(c, rnd, n, x0, y0, x1, y1, size=(3, 7)):
    cols = ["#ff5a5a", "#ffd84a", "#5ad46a", "#5aa8ff", "#ff8ad8", "#ffa64a", "#9a72e8"]
    for _ in range(n):
        x, y = rnd.uniform(x0, x1), rnd.uniform(y0, y1)
        s = rnd.uniform(*size)
        cc = rnd.choice(cols)
        kind = rnd.random()
        rot = rnd.uniform(0, 180)
        if kind < 0.45:
            c.fill(RoundRect(x - s, y - s * 0.4, x + s, y + s * 0.4, s * 0.2).rotated(rot, x, y), cc)
        elif kind < 0.7:
            c.fill(Circle(x, y, s * 0.55), cc)
        elif kind < 0.85:
            c.fill(Star(x, y, s * 0.9, s * 0.4, 5, rot), cc)
        else:
            pts = [(x - s * 1.2 + i * s * 0.4, y + (s * 0.35 if i % 2 else -s * 0.35)) for i in range(7)]
            c.fill(Path(pts, s * 0.35).rotated(rot, x, y), cc)


# ----------------------------------------------------------------------------- level pictures


@scene("level_image_house")
def lv_house():
    rnd = random.Random(1)
    c = Canvas(W, H)
    sky(c, [(0, "#7cc8ff"), (1, "#dff4ff")])
    sun(c, 440, 52, 24)
    cloud(c, 110, 50, 40)
    cloud(c, 290, 34, 28)
    hills(c, 150, "#9ad67a", rnd, 5, op=0.9)
    face = board(c, "#7fcf5a", "#8a5a32")
    # a stone path from the door
    path = Polygon([(236, 200), (262, 200), (300, 258), (200, 258)]) & face
    c.fill(path, "#e8d8b0")
    house(c, 250, 202, 124, "#fff1d6", "#e8553f", door="#5a9ad8")
    tree(c, 400, 214, 84, "#5cb845", fruit="#ff5a4a")
    tree(c, 92, 206, 70, "#6cc04a")
    bush(c, 170, 214, 40, flowers="#ff7ab0")
    bush(c, 334, 216, 36, flowers="#ffd84a")
    fence(c, 40, 190, 246, 26)
    fence(c, 312, 472, 246, 26)
    for i in range(9):
        flower(c, 60 + i * 46 + rnd.uniform(-8, 8), 236 + rnd.uniform(-4, 4), 10, rnd.choice(["#ff5a8a", "#ffd84a", "#b07aff", "#ff8a3a"]))
    egg(c, 135, 238, 13, "#5ab0ff")
    egg(c, 372, 240, 12, "#ff8ad8", rot=12)
    return c


def cow(c, x, y, s, coat="#fff8f0", patch="#3a3030"):
    """A side-on cow facing right; returns the point on its back where a rider sits."""
    contact(c, x, y, s * 1.1)
    for dx in (-0.34, -0.2, 0.22, 0.36):
        c.fill(Line(x + dx * s, y - s * 0.3, x + dx * s, y - 1, s * 0.08), darker(coat, 0.25))
        c.fill(RoundRect(x + dx * s - s * 0.05, y - s * 0.06, x + dx * s + s * 0.05, y, 1.5), "#4a3a30")
    body = RoundRect(x - s * 0.46, y - s * 0.66, x + s * 0.44, y - s * 0.26, s * 0.16)
    toy(c, body, coat, light=0.15, dark=0.2)
    c.fill(Ellipse(x - s * 0.16, y - s * 0.5, s * 0.14, s * 0.1) & body, patch)
    c.fill(Ellipse(x + s * 0.2, y - s * 0.36, s * 0.12, s * 0.08) & body, patch)
    c.fill(Path([(x - s * 0.45, y - s * 0.58), (x - s * 0.56, y - s * 0.34)], s * 0.03), darker(coat, 0.3))
    head = RoundRect(x + s * 0.4, y - s * 0.78, x + s * 0.66, y - s * 0.5, s * 0.1)
    toy(c, head, coat, light=0.15, dark=0.2)
    c.fill(RoundRect(x + s * 0.52, y - s * 0.62, x + s * 0.7, y - s * 0.48, s * 0.06), "#ffb8b0")
    c.fill(Circle(x + s * 0.5, y - s * 0.68, s * 0.03), "#2a2a2a")
    for k in (0.42, 0.6):
        c.fill(Path([(x + s * k, y - s * 0.78), (x + s * (k - 0.04), y - s * 0.9)], s * 0.03), "#e8dcc0")
    return x - s * 0.06, y - s * 0.64


def stall(c, x, y, w, h, awn, goods, rnd):
    """A market stall: a counter of goods under a striped awning on two poles."""
    contact(c, x, y, w * 1.05)
    for k in (-1, 1):
        c.fill(Line(x + k * w * 0.45, y, x + k * w * 0.45, y - h, 2.5), "#7a5030")
    counter = RoundRect(x - w * 0.48, y - h * 0.42, x + w * 0.48, y, 3)
    toy(c, counter, "#c8925a", light=0.15, dark=0.2)
    for i in range(5):
        gx = x - w * 0.36 + i * w * 0.18
        g = Circle(gx, y - h * 0.46, w * 0.075)
        c.fill(g, shade(g, goods[(i + rnd.randrange(3)) % len(goods)], 0.35, 0.2))
    awning(c, x - w * 0.52, x + w * 0.52, y - h, h * 0.22, awn, "#fff6e8")


def lotus(c, x, y, s, rnd):
    for _ in range(5):
        px, py = x + rnd.uniform(-s, s), y + rnd.uniform(-s * 0.3, s * 0.3)
        c.fill(Ellipse(px, py, s * 0.22, s * 0.08), "#4fae5a")
    for _ in range(3):
        px, py = x + rnd.uniform(-s * 0.8, s * 0.8), y + rnd.uniform(-s * 0.2, s * 0.2)
        c.fill(Polygon([(px - s * 0.1, py), (px, py - s * 0.16), (px + s * 0.1, py)]).grown(1), "#ff9ac8")


@scene("level_image_eat_pray_hunt")
def lv_eat_pray_hunt():
    """The market street from the red gate up to the temple, lanterns strung over the stalls, the
    lotus pond, and the cow with a duck riding on its back."""
    rnd = random.Random(2)
    c = Canvas(W, H)
    sky(c, [(0, "#ff9a5a"), (0.55, "#ffd49a"), (1, "#fff0d8")])
    sun(c, 256, 92, 34, rays=False, colour="#fff2b0")
    cloud(c, 90, 46, 26, "#fff0e0")
    cloud(c, 430, 56, 22, "#fff0e0")
    mountains(c, 182, [(60, 70, 110), (180, 50, 90), (340, 62, 100), (470, 56, 110)], "#d8a890", op=0.55)
    face = board(c, "#e6cf98", "#9a6a3a")
    # the paved street narrowing towards the temple
    street = Polygon([(226, 178), (286, 178), (356, 258), (156, 258)]) & face
    c.fill(street, Linear(0, 178, 0, 258, [(0, "#d8c8b0"), (1, "#c4ae90")]))
    for k in range(1, 6):
        yy = 178 + k * 16
        half = 30 + k * 16 * 1.25
        c.fill(Line(256 - half, yy, 256 + half, yy, 1.0), "#a89070", 0.6)
    # the temple at the far end: a wide hall under a curved roof, gold on its ridge
    contact(c, 256, 180, 150)
    hall = Rect(196, 144, 316, 180)
    c.fill(hall, vgrad(hall, "#f4e2c0", "#d8c09a"))
    for k in range(6):
        c.fill(Rect(202 + k * 21, 150, 208 + k * 21, 180), "#c8302a")
    c.fill(RoundRect(242, 156, 270, 180, 3), "#6a2a18")
    pagoda_roof(c, 256, 144, 170, "#b8382a", h=30)
    c.fill(Line(206, 118, 306, 118, 3), "#e8b83a")
    c.fill(Circle(256, 112, 6), "#e8b83a")
    pagoda(c, 78, 196, 64, tiers=3, wall="#d84a3a", roof="#2f6a78")
    # the lotus pond on the right
    pond = Ellipse(420, 212, 62, 18) & face
    c.fill(pond.grown(3), "#b8d890")
    c.fill(pond, Linear(0, 194, 0, 230, [(0, "#7ac8e8"), (1, "#3a98c8")]))
    lotus(c, 420, 212, 44, rnd)
    palm(c, 478, 218, 74)
    palm(c, 40, 238, 60, lean=-0.12)
    # stalls down both sides of the street
    goods = ["#ff8a3a", "#ffd84a", "#7ac84a", "#e8383a", "#b07aff"]
    stall(c, 176, 212, 62, 42, "#e8463c", goods, rnd)
    stall(c, 336, 212, 62, 42, "#3d9a8a", goods, rnd)
    stall(c, 132, 246, 76, 50, "#ffb02a", goods, rnd)
    stall(c, 380, 248, 76, 50, "#c8486a", goods, rnd)
    # lanterns strung across the street
    string_of(c, 110, 120, 402, 120, 22, 6, lambda x, y, k: lantern(c, x, y + 12, 11, "#e8303a"))
    string_of(c, 70, 150, 442, 150, 26, 8, lambda x, y, k: lantern(c, x, y + 12, 12, ["#e8303a", "#ffb02a"][k % 2]))
    # the red gate at the near end of the street
    for gx in (196, 316):
        post = Rect(gx - 6, 188, gx + 6, 262)
        c.fill(post, vgrad(post, "#e8463c", "#a8281e"))
    lintel = RoundRect(178, 186, 334, 196, 4)
    c.fill(lintel, "#2a1a14")
    beam = Polygon([(170, 176), (342, 176), (336, 186), (176, 186)])
    c.fill(beam, vgrad(beam, "#f05a48", "#b8302a"))
    c.fill(Rect(250, 196, 262, 210), "#e8b83a")
    # the joke of the level: a duck riding the cow through the market
    rx, ry = cow(c, 256, 246, 52)
    duck(c, rx, ry + 2, 22)
    egg(c, 456, 248, 11, "#5ab0ff")
    return c


@scene("level_image_walk_in_the_park")
def lv_busy_streets():
    """BUSY STREETS: shops along the crossroads, the cafe table, traffic, the park corner with its
    fountain, and the duck on the baker's roof."""
    rnd = random.Random(2)
    c = Canvas(W, H)
    sky(c, [(0, "#ffb86a"), (1, "#ffe8c0")])
    sun(c, 80, 60, 20, rays=False, colour="#fff0a0")
    cloud(c, 390, 40, 30, "#fff4ea")
    # far skyline
    for i in range(10):
        x = i * 56 + 10
        h = rnd.uniform(50, 100)
        c.fill(RoundRect(x, 180 - h, x + 46, 190, 4), "#f4c8a0", 0.8)
    face = board(c, "#9aa0aa", "#5a5f6a")
    c.fill(Rect(18, 176, 494, 200) & face, "#e6d8c4")
    for i in range(9):
        c.fill(RoundRect(48 + i * 48, 226, 76 + i * 48, 232, 2), "#ffffff", 0.9)
    shop(c, 95, 194, 110, 92, "#ffd9e6", "#c8486a", "#e8466a", "#ffffff")
    shop(c, 225, 194, 110, 100, "#fff2c8", "#a86a2a", "#4cb04a", "#ffd84a")
    shop(c, 355, 194, 110, 88, "#d6ecff", "#2a6aa8", "#3d8fe6", "#ffffff")
    lamp(c, 32 + 130, 200, 44)
    lamp(c, 292, 200, 44)
    lamp(c, 460, 200, 44)
    # cafe table with a parasol
    contact(c, 460, 230, 40)
    c.fill(Line(460, 230, 460, 190, 2.2), "#555")
    c.fill(Polygon([(430, 196), (460, 176), (490, 196)]).grown(2), "#ff6a5a")
    c.fill(Ellipse(460, 216, 16, 4), "#ffffff")
    # the park corner: a tree and the fountain
    tree(c, 40, 214, 52, "#5cb845")
    basin = Ellipse(52, 240, 26, 7)
    c.fill(basin.grown(3), "#c8ccd4")
    c.fill(basin, "#6ac8f0")
    c.fill(Line(52, 240, 52, 226, 3), "#c8ccd4")
    for dx in (-8, 0, 8):
        c.fill(Path(bezier_pts((52, 226), (52 + dx * 0.5, 216), (52 + dx, 218), (52 + dx * 1.6, 236), 8), 1.4), "#bfe8ff", 0.8)
    duck(c, 95, 108, 22)
    car(c, 150, 250, 64, "#ff5a4a")
    car(c, 330, 252, 60, "#3db0e6")
    egg(c, 430, 252, 11, "#ffd84a")
    return c


@scene("level_image_metropolis")
def lv_metropolis():
    rnd = random.Random(4)
    c = Canvas(W, H)
    sky(c, [(0, "#5aa8f0"), (1, "#cfeaff")])
    cloud(c, 420, 40, 26)
    for i in range(14):
        x = i * 38 + rnd.uniform(-6, 6)
        h = rnd.uniform(60, 130)
        c.fill(RoundRect(x, 186 - h, x + 32, 190, 3), "#a8c8ea", 0.9)
    face = board(c, "#8a92a0", "#4a505c")
    c.fill(Rect(18, 226, 494, 234) & face, "#ffd84a")
    skyscraper(c, 70, 200, 60, 120, "#6aa0d8")
    skyscraper(c, 145, 196, 56, 160, "#f0a85a", top="spire")
    skyscraper(c, 220, 198, 64, 100, "#ff7a6a")
    skyscraper(c, 300, 196, 70, 150, "#5ac0a8", top="dome")
    skyscraper(c, 380, 198, 54, 110, "#b08ae0")
    skyscraper(c, 448, 200, 60, 134, "#6ab0e8", top="spire")
    car(c, 110, 252, 56, "#ffd84a")
    car(c, 260, 250, 60, "#ff5a4a")
    car(c, 410, 252, 54, "#4cb04a")
    egg(c, 340, 250, 11, "#ff8ad8")
    return c


@scene("level_image_north_pole")
def lv_north_pole():
    rnd = random.Random(5)
    c = Canvas(W, H)
    sky(c, [(0, "#2a3a78"), (0.6, "#5a7ac8"), (1, "#bcd4f4")])
    for k, (cc, yy) in enumerate((("#6affc8", 60), ("#b07aff", 84), ("#6ad4ff", 100))):
        band = Path(bezier_pts((-20, yy + 20), (150, yy - 40), (330, yy + 50), (540, yy - 10), 24), 22)
        c.fill(band, alpha(cc, 0.35), soft=26)
    stars(c, rnd, 40, 120)
    mountains(c, 186, [(90, 80, 110), (260, 110, 130), (430, 90, 120)], "#d8e6f8", snow="#ffffff")
    face = board(c, "#f4f8ff", "#8aa8d0")
    igloo(c, 120, 214, 100)
    house(c, 300, 200, 100, "#c8383a", "#2f7a48", door="#2f6a48", lit=True, snow=True)
    candy_pole(c, 205, 232, 70)
    pine(c, 420, 210, 80, "#3a8a5a", snow=True)
    pine(c, 470, 220, 56, "#3a8a5a", snow=True)
    pine(c, 42, 214, 56, "#3a8a5a", snow=True)
    snowman(c, 380, 246, 50)
    polar_bear(c, 240, 254, 50)
    present(c, 160, 252, 22, "#5ab0ff", "#ffffff")
    present(c, 186, 254, 16, "#ffd84a", "#e8383a")
    snowfall(c, rnd, 50)
    egg(c, 450, 252, 11, "#ff8ad8")
    return c


@scene("level_image_western_town")
def lv_western():
    rnd = random.Random(6)
    c = Canvas(W, H)
    sky(c, [(0, "#ff9a4a"), (0.6, "#ffd08a"), (1, "#fff0c8")])
    sun(c, 390, 84, 34, rays=False, colour="#fff1a0")
    mesa(c, 90, 180, 150, 70, "#d8784a")
    mesa(c, 300, 180, 120, 50, "#e08a5a")
    mesa(c, 460, 180, 130, 80, "#c86a40")
    face = board(c, "#f0c88a", "#a8703a")
    for _ in range(16):
        c.fill(Ellipse(rnd.uniform(40, 470), rnd.uniform(200, 252), rnd.uniform(4, 10), 1.6), "#d8a86a", 0.7)
    western_front(c, 110, 200, 100, 90, "#c88a52")
    western_front(c, 230, 198, 110, 104, "#e0a25a", "#fff0c8", 2)
    western_front(c, 350, 200, 96, 80, "#b8784a")
    water_tower(c, 448, 206, 80)
    cactus(c, 40, 226, 50)
    cactus(c, 470, 248, 40, "#5ab85a")
    barrel(c, 168, 236, 26)
    barrel(c, 190, 240, 22)
    tumbleweed(c, 300, 250, 26)
    egg(c, 400, 250, 11, "#5ab0ff")
    return c


@scene("level_image_piratebay")
def lv_piratebay():
    rnd = random.Random(7)
    c = Canvas(W, H)
    sky(c, [(0, "#4ab8f0"), (1, "#d8f4ff")])
    sun(c, 70, 56, 22)
    cloud(c, 250, 44, 34)
    cloud(c, 430, 66, 26)
    c.fill(Rect(0, 150, W, 200), Linear(0, 150, 0, 200, [(0, "#4ac0e0"), (1, "#2a98c8")]))
    face = board(c, "#3aa8d8", "#2a6a98")
    waves(c, 176, 258, "#3ab0e0", rnd)
    ship(c, 330, 206, 150)
    sand = Ellipse(110, 252, 110, 34) & face
    c.fill(sand, Linear(0, 220, 0, 258, [(0, "#fbe2a0"), (1, "#e8c070")]))
    palm(c, 90, 244, 80)
    chest(c, 150, 250, 34)
    c.fill(Circle(470, 232, 10), "#ffffff", 0.5)
    for k in range(3):
        c.fill(Path(arc_pts(470, 240 + k * 6, 16 + k * 5, 3, 180, 360, 8), 1.5), (1, 1, 1, 0.5))
    egg(c, 190, 254, 11, "#ff5a8a")
    return c


@scene("level_image_tortuga")
def lv_tortuga():
    rnd = random.Random(8)
    c = Canvas(W, H)
    sky(c, [(0, "#ff7a8a"), (0.5, "#ffb07a"), (1, "#ffe6b0")])
    sun(c, 256, 150, 40, rays=False, colour="#ffe08a")
    c.fill(Rect(0, 150, W, 200), Linear(0, 150, 0, 200, [(0, "#5a8ad0"), (1, "#3a6ab0")]))
    face = board(c, "#3a7ac0", "#2a4a80")
    waves(c, 226, 258, "#3a80c8", rnd)
    # the wooden quay
    quay = Rect(18, 190, 494, 226) & face
    c.fill(quay, Linear(0, 190, 0, 226, [(0, "#c8905a"), (1, "#a06a3a")]))
    for k in range(16):
        c.fill(Line(30 + k * 30, 192, 30 + k * 30, 224, 1.2), "#7a4a26", 0.5)
    cols = [("#ffd84a", "#c8483a"), ("#5ac0b0", "#8a4a2a"), ("#ff8ab0", "#5a6ac8"), ("#a8e06a", "#c8483a"),
            ("#ffa64a", "#2f7a78")]
    for i, (wall, roof) in enumerate(cols):
        house(c, 60 + i * 74, 200, 62 + (i % 2) * 8, wall, roof, h=60 + (i % 3) * 14, chimney=False, windows=2,
              roof_h=26)
    bulbs(c, 20, 110, 492, 110, 30, 16, ["#ffd84a", "#ff5a5a", "#5ad46a", "#5aa8ff"])
    ship(c, 430, 240, 90, hull="#7a4a2a")
    barrel(c, 80, 222, 24)
    barrel(c, 102, 224, 20, "#9a5a2e")
    chest(c, 200, 224, 26)
    palm(c, 24 + 6, 206, 64)
    egg(c, 160, 224, 10, "#5ad46a")
    return c


@scene("level_image_ruby_village")
def lv_ruby():
    rnd = random.Random(9)
    c = Canvas(W, H)
    sky(c, [(0, "#c89aff"), (0.6, "#ffc8e0"), (1, "#fff0f4")])
    cloud(c, 120, 46, 30, "#fff4fa")
    cloud(c, 380, 36, 24, "#fff4fa")
    hills(c, 130, "#a8d47a", rnd, 4)
    face = board(c, "#9ad66a", "#8a4a3a")
    hill = Ellipse(256, 196, 70, 26)
    c.fill(hill, shade(hill, "#7ac05a", 0.2, 0.2))
    c.fill(Rect(238, 150, 274, 176), vgrad(Rect(238, 150, 274, 176), "#e8e0d0", "#b8b0a0"))
    gem(c, 256, 122, 30)
    house(c, 100, 206, 90, "#fff4e0", "#d8204a")
    house(c, 400, 206, 94, "#ffe8d0", "#b81840", door="#5a8a3a")
    windmill(c, 185, 224, 70)
    house(c, 320, 230, 64, "#fff8ee", "#e03a5a", chimney=False, windows=1)
    tree(c, 470, 226, 56, "#5cb845", fruit="#e8204a")
    tree(c, 34, 232, 50, "#6cc04a")
    for i in range(12):
        flower(c, 40 + i * 38 + rnd.uniform(-6, 6), 250 + rnd.uniform(-3, 3), 8, rnd.choice(["#e8204a", "#ff5a8a", "#ffffff"]))
    for x, y, r in ((220, 96, 6), (296, 110, 5), (240, 150, 4)):
        spark(c, x, y, r)
    egg(c, 250, 250, 11, "#ffd84a")
    return c


@scene("level_image_tang_shi_village")
def lv_tang_shi():
    rnd = random.Random(10)
    c = Canvas(W, H)
    sky(c, [(0, "#ffc89a"), (0.6, "#ffe8c8"), (1, "#fff8ec")])
    sun(c, 400, 66, 30, rays=False, colour="#ff7a5a")
    mountains(c, 180, [(80, 110, 90), (200, 80, 100), (330, 120, 90), (470, 90, 100)], "#c8b4c8", op=0.6)
    mountains(c, 186, [(140, 60, 100), (400, 70, 110)], "#a8a0b8", op=0.7)
    face = board(c, "#a8d880", "#7a5a3a")
    stream = Polygon(bezier_pts((300, 176), (260, 210), (340, 230), (300, 258), 16)
                     + bezier_pts((360, 258), (400, 230), (320, 210), (340, 176), 16)) & face
    c.fill(stream, Linear(0, 176, 0, 258, [(0, "#8ad4f0"), (1, "#4aa8e0")]))
    pagoda(c, 120, 214, 110)
    arch_bridge(c, 330, 220, 110)
    house_x = 430
    contact(c, house_x, 214, 90)
    body = Rect(house_x - 40, 170, house_x + 40, 214)
    c.fill(body, vgrad(body, "#fff0d8", "#e8d0b0"))
    for k in range(3):
        c.fill(Rect(house_x - 40 + k * 28 + 6, 178, house_x - 40 + k * 28 + 22, 214), "#e8463c", 0.85)
    pagoda_roof(c, house_x, 170, 108, "#2f6a78")
    blossom(c, 230, 210, 74, rnd)
    string_of(c, 20, 56, 492, 56, 30, 7, lambda x, y, k: lantern(c, x, y + 14, 14, "#e8303a"))
    for i in range(6):
        c.fill(Line(470 + i * 4, 258, 466 + i * 4, 220 - (i % 3) * 6, 3), "#6ab04a")
    egg(c, 190, 248, 11, "#5ab0ff")
    return c


@scene("level_image_high_noon")
def lv_high_noon():
    rnd = random.Random(11)
    c = Canvas(W, H)
    sky(c, [(0, "#ffd040"), (0.7, "#fff0a0"), (1, "#fffbe0")])
    sun(c, 256, 40, 30, colour="#ffffff")
    for k in range(5):
        c.fill(Rect(0, 150 + k * 6, W, 151 + k * 6), (1, 1, 1, 0.15))
    face = board(c, "#f4d08a", "#b8803a")
    western_front(c, 70, 198, 90, 96, "#d89858", label_lines=1)
    western_front(c, 170, 198, 96, 84, "#a8c0d8", "#ffffff", 2)
    clock_tower(c, 270, 200, 54, 124)
    western_front(c, 368, 198, 100, 100, "#e08a6a", "#fff0c8", 2)
    western_front(c, 460, 198, 70, 74, "#c8a070", label_lines=1)
    for x in (110, 330):
        c.fill(Rect(x - 20, 214, x + 20, 218), "#8a5a32")
        for dx in (-18, 18):
            c.fill(Rect(x + dx - 2, 214, x + dx + 2, 232), "#8a5a32")
    cactus(c, 30, 246, 40)
    cactus(c, 486, 244, 36)
    tumbleweed(c, 200, 250, 22)
    tumbleweed(c, 412, 248, 18)
    egg(c, 300, 252, 11, "#ff5a8a")
    return c


@scene("level_image_trouble_in_the_clouds")
def lv_clouds():
    rnd = random.Random(12)
    c = Canvas(W, H)
    sky(c, [(0, "#6ab8ff"), (0.6, "#c8a8ff"), (1, "#ffd0ea")])
    rainbow(c, 256, 240, 210, 12, 0.55)
    for _ in range(6):
        cloud(c, rnd.uniform(20, 500), rnd.uniform(20, 120), rnd.uniform(16, 30), "#ffffff", 0.7, shadow=False)
    # a grumpy storm cloud is the trouble
    cloud(c, 410, 46, 34, "#7a7a98", 1.0)
    bolt = Polygon([(410, 70), (420, 70), (412, 86), (424, 86), (402, 112), (408, 92), (398, 92)]).grown(1)
    c.fill(bolt, "#ffe04a")
    for dx in (-10, 8):
        c.fill(Line(410 + dx - 4, 40, 410 + dx + 4, 44, 2.4), "#3a3a50")
        c.fill(Circle(410 + dx, 48, 2.4), "#3a3a50")
    cloud_island(c, 130, 200, 190)
    cloud_island(c, 380, 218, 170)
    cloud_island(c, 260, 126, 110)
    house(c, 110, 206, 88, "#fff2d8", "#5a8ae8", door="#ff7a5a")
    tree(c, 190, 208, 50, "#6cc04a")
    house(c, 395, 224, 80, "#ffe0ec", "#ff6a8a", door="#5ab0ff")
    house(c, 260, 132, 56, "#e8f8ff", "#ffb04a", chimney=False, windows=1)
    hot_air_balloon(c, 470, 120, 50)
    for x, y in ((300, 70), (330, 84), (60, 100)):
        c.fill(Path([(x - 8, y - 3), (x - 3, y), (x, y - 2), (x + 3, y), (x + 8, y - 3)], 1.8), "#4a4a6a")
    egg(c, 340, 228, 11, "#ffd84a")
    return c


@scene("level_image_xmas_morning")
def lv_xmas_morning():
    rnd = random.Random(13)
    c = Canvas(W, H)
    # the living-room wall with soft stripes
    c.fill(Rect(0, 0, W, H), Linear(0, 0, 0, H, [(0, "#ffe8c8"), (1, "#f8d4a8")]))
    for i in range(18):
        c.fill(Rect(i * 30, 0, i * 30 + 14, 200), "#ffffff", 0.18)
    window_frame(c, 300, 30, 440, 140, [(0, "#9ad4ff"), (1, "#e8f6ff")], snow=True, rnd=rnd)
    c.fill(Path(arc_pts(256, -30, 280, 80, 20, 160, 30), 3), "#3a8a4a")
    bulbs(c, 0, 10, W, 10, 50, 14, ["#ff4a4a", "#ffd84a", "#5ab0ff", "#5ad46a"])
    face = board(c, "#d89a5a", "#8a5a32")
    for k in range(7):
        c.fill(Line(18, 186 + k * 11, 494, 186 + k * 11, 1.2) & face, "#a86a3a", 0.4)
    rug = Ellipse(250, 230, 140, 22)
    c.fill(rug, "#c8383a")
    c.fill(rug.grown(-8).outline(3), "#ffd84a")
    fireplace(c, 110, 214, 120, 100)
    xmas_tree(c, 380, 222, 130, rnd)
    present(c, 300, 240, 30, "#5ab0ff", "#ffd84a")
    present(c, 338, 248, 22, "#ff5a8a", "#ffffff")
    present(c, 440, 246, 26, "#5ad46a", "#e8383a")
    present(c, 250, 248, 18, "#ffd84a", "#c8383a")
    egg(c, 200, 250, 11, "#b07aff")
    return c


@scene("level_image_xmas_evening")
def lv_xmas_evening():
    rnd = random.Random(14)
    c = Canvas(W, H)
    sky(c, [(0, "#141c48"), (0.6, "#2c3a84"), (1, "#5a6ab8")])
    stars(c, rnd, 60, 160)
    moon(c, 400, 64, 34)
    sleigh(c, 380, 80, 40, "#1a1838")
    face = board(c, "#eef4ff", "#6a80b0")
    house(c, 100, 204, 100, "#c8805a", "#5a3a8a", lit=True, snow=True)
    house(c, 250, 200, 110, "#e8d0a8", "#c8383a", lit=True, snow=True, door="#3a8a4a")
    house(c, 400, 206, 96, "#a8c0e0", "#2f6a58", lit=True, snow=True)
    bulbs(c, 50, 150, 150, 150, 10, 6, ["#ff4a4a", "#ffd84a", "#5ad46a"])
    bulbs(c, 195, 144, 305, 144, 10, 7, ["#5ab0ff", "#ff8ad8", "#ffd84a"])
    bulbs(c, 352, 154, 448, 154, 10, 6, ["#ff4a4a", "#5ad46a", "#ffffff"])
    pine(c, 330, 236, 60, "#2f7a48", snow=True, lights=["#ffd84a", "#ff4a4a", "#5ab0ff"])
    pine(c, 470, 234, 54, "#2f7a48", snow=True, lights=["#ff8ad8", "#ffd84a"])
    pine(c, 34, 238, 48, "#2f7a48", snow=True)
    snowman(c, 180, 250, 44)
    present(c, 420, 252, 18, "#ff5a5a", "#ffffff")
    # a noisy party: music notes drifting out of the middle house
    for x, y in ((300, 110), (316, 92), (290, 80)):
        c.fill(Ellipse(x, y, 4, 3), "#ffd84a")
        c.fill(Line(x + 3.5, y, x + 3.5, y - 12, 1.6), "#ffd84a")
    snowfall(c, rnd, 60)
    egg(c, 240, 254, 11, "#ffd84a")
    return c


@scene("level_image_graveyard_party")
def lv_graveyard():
    rnd = random.Random(15)
    c = Canvas(W, H)
    sky(c, [(0, "#1e0e3a"), (0.6, "#4a2a78"), (1, "#8a5aa8")])
    stars(c, rnd, 40, 140)
    moon(c, 256, 90, 50, colour="#fff0b0")
    for k, (cc, x) in enumerate((("#ff5ad8", 90), ("#5affd8", 420))):
        beam = Polygon([(x, 200), (x - 60 + k * 150, 0), (x + 20 + k * 150 - 80, 0)])
        c.fill(beam, alpha(cc, 0.18), soft=10)
    bat(c, 120, 60, 22)
    bat(c, 380, 40, 18)
    bat(c, 330, 110, 14)
    # a crooked tree and an iron fence behind the stones
    c.fill(Path([(460, 186), (452, 120), (470, 90)], 9), "#2a1a2a")
    c.fill(Path([(454, 130), (430, 104), (420, 108)], 5), "#2a1a2a")
    c.fill(Path([(458, 112), (488, 92)], 5), "#2a1a2a")
    face = board(c, "#5a8a4a", "#3a2a3a")
    for i in range(30):
        x = 30 + i * 15.5
        c.fill(Line(x, 186, x, 160, 2.2), "#2a2238")
        c.fill(Polygon([(x - 3, 162), (x, 154), (x + 3, 162)]), "#2a2238")
    c.fill(Line(26, 168, 486, 168, 2), "#2a2238")
    bulbs(c, 20, 130, 250, 140, 30, 9, ["#ff5a5a", "#ffd84a", "#5ad46a", "#5aa8ff", "#ff8ad8"])
    bulbs(c, 250, 140, 492, 128, 30, 9, ["#ffd84a", "#5ad46a", "#ff8ad8", "#5aa8ff"])
    tombstone(c, 90, 212, 60, hat="#ff5a8a")
    tombstone(c, 190, 206, 52)
    tombstone(c, 330, 210, 58, "#a8a0c0", hat="#5ad4ff")
    tombstone(c, 430, 214, 50, "#8a98a8")
    ghost(c, 260, 200, 60, tilt=-8)
    ghost(c, 140, 232, 40, tilt=10)
    pumpkin_prop(c, 380, 250, 40)
    pumpkin_prop(c, 56, 250, 30)
    pumpkin_prop(c, 470, 250, 26, face=False, glow=False)
    confetti_bits(c, random.Random(150), 30, 40, 100, 470, 180, (2, 4))
    egg(c, 220, 252, 11, "#5ad46a")
    return c


@scene("level_image_trick_or_treats")
def lv_trick_or_treats():
    rnd = random.Random(16)
    c = Canvas(W, H)
    sky(c, [(0, "#3a1a5a"), (0.55, "#c8487a"), (1, "#ffa05a")])
    moon(c, 90, 60, 26, crescent=True, colour="#fff0a0")
    stars(c, rnd, 25, 100)
    bat(c, 300, 50, 18)
    bat(c, 350, 70, 12)
    bat(c, 430, 44, 16)
    face = board(c, "#6a8a4a", "#3a2a40")
    c.fill(Rect(18, 226, 494, 244) & face, "#8a7a8a")
    house(c, 110, 202, 110, "#6a4a8a", "#2a1a3a", door="#ff8a2a", lit=True)
    house(c, 300, 200, 118, "#e8843a", "#4a2a5a", door="#5a2a7a", lit=True)
    house(c, 450, 204, 80, "#4a6a6a", "#2a2a3a", lit=True, chimney=False)
    # cobwebs on a corner
    for k in range(3):
        c.fill(Path(arc_pts(241, 130, 8 + k * 7, 8 + k * 7, 0, 90, 8), 0.9), (1, 1, 1, 0.7))
    pumpkin_prop(c, 165, 222, 30)
    pumpkin_prop(c, 360, 222, 34)
    pumpkin_prop(c, 390, 224, 22)
    ghost(c, 220, 250, 44, 6)
    lollipop(c, 40, 250, 34)
    lollipop(c, 470, 252, 28, "#5ad4ff")
    bowl = Ellipse(300, 248, 36, 12) & Rect(240, 248, 360, 270)
    for i, cc in enumerate(("#ff5a5a", "#ffd84a", "#5ad46a", "#5aa8ff", "#ff8ad8")):
        candy(c, 276 + i * 12, 246 - (i % 2) * 5, 14, cc, rot=rnd.uniform(-30, 30))
    c.fill(bowl, shade(bowl, "#ff8a2a", 0.3, 0.2))
    c.fill(Ellipse(300, 248, 36, 4).outline(2), "#c85a10")
    egg(c, 420, 256, 11, "#ffd84a")
    return c


# ----------------------------------------------------------------------------- logos


def logo(ar):
    c = Canvas(1024, 360)
    # the emblem: a magnifier held over a little diorama of a house and trees
    ex, ey, er = 190, 176, 128
    c.fill(Circle(ex, ey + 12, er + 8), SHADOW, 0.3, soft=30)
    base = Circle(ex, ey, er)
    c.fill(base, Radial(ex - 40, ey - 50, er * 1.5, [(0, "#fff3c8"), (0.6, "#ffd56a"), (1, "#f0a83a")]))
    lens_c = (ex - 14, ey - 10)
    lens_r = 80
    lens = Circle(*lens_c, lens_r)
    # the scene inside the lens
    inner = Canvas(1024, 360)
    inner.fill(Rect(0, 0, 1024, 360), Linear(0, ey - 90, 0, ey + 60, [(0, "#8ad4ff"), (1, "#e8f8ff")]))
    inner.fill(Ellipse(lens_c[0], ey + 70, 120, 50), Linear(0, ey + 20, 0, ey + 100, [(0, "#7fd05a"), (1, "#4fa83a")]))
    sun(inner, lens_c[0] + 44, ey - 60, 12)
    cloud(inner, lens_c[0] - 40, ey - 56, 16)
    house(inner, lens_c[0] - 4, ey + 36, 70, "#fff1d6", "#e8553f", door="#5a9ad8")
    tree(inner, lens_c[0] + 52, ey + 44, 46, "#5cb845", fruit="#ff5a4a")
    pine(inner, lens_c[0] - 58, ey + 44, 44, "#3f9a4e")
    egg(inner, lens_c[0] + 24, ey + 58, 10, "#ff8ad8")
    # copy the lens part of the inner scene
    pad = lens_r + 2
    for y in range(int(lens_c[1] - pad), int(lens_c[1] + pad) + 1):
        for x in range(int(lens_c[0] - pad), int(lens_c[0] + pad) + 1):
            d = lens.sd(x + 0.5, y + 0.5)
            if d >= 0.5:
                continue
            k = 1.0 if d <= -0.5 else 0.5 - d
            i = (y * 1024 + x) * 4
            for ch in range(4):
                c.px[i + ch] = inner.px[i + ch] * k + c.px[i + ch] * (1 - k)
    c.fill(lens, Radial(lens_c[0] - 30, lens_c[1] - 40, lens_r * 1.4,
                        [(0, (1, 1, 1, 0.35)), (0.4, (1, 1, 1, 0.05)), (1, (0.2, 0.4, 0.8, 0.2))]))
    glare = Ellipse(lens_c[0] - 34, lens_c[1] - 40, 26, 12).rotated(-40, lens_c[0] - 34, lens_c[1] - 40)
    c.fill(glare, (1, 1, 1, 0.55))
    rim = lens.outline(16)
    c.fill(rim.moved(0, 4), darker("#c8483a", 0.4))
    c.fill(rim, Linear(lens_c[0] - lens_r, lens_c[1] - lens_r, lens_c[0] + lens_r, lens_c[1] + lens_r,
                       [(0, "#ff8a6a"), (0.5, "#e8463c"), (1, "#a82a2a")]))
    c.fill(Circle(*lens_c, lens_r + 8).outline(2), (1, 1, 1, 0.4))
    a = math.radians(45)
    hx0, hy0 = lens_c[0] + math.cos(a) * (lens_r + 8), lens_c[1] + math.sin(a) * (lens_r + 8)
    hx1, hy1 = hx0 + math.cos(a) * 74, hy0 + math.sin(a) * 74
    handle = Line(hx0 + 6, hy0 + 6, hx1, hy1, 30)
    c.fill(handle.moved(0, 5), darker("#7a3a9a", 0.4))
    c.fill(handle, Linear(hx0, hy0 - 20, hx0 + 20, hy0, [(0, "#b07ae8"), (1, "#6a3aa8")]))
    c.fill(Line(hx0 + 4, hy0 + 4, hx0 + 16, hy0 + 16, 34), "#ffd84a")
    for x, y, r in ((ex - 110, ey - 100, 14), (ex + 118, ey - 60, 10), (ex + 90, ey - 120, 8)):
        spark(c, x, y, r)
    # the title lettering, chunky round strokes in warm colours with a white and a dark outline
    title = "TOVALINN"
    size = 130
    stroke = 34
    x = 360
    y = 70 if ar else 110
    colours = ["#ff5a4a", "#ffa02a", "#ffd02a", "#5ac84a", "#2fb0e8", "#8a6ae8", "#ff6aa8", "#ff8a3a"]
    spacing = 0.2
    xs = []
    for ch in title:
        xs.append(x)
        x += (GLYPHS[ch][0] + spacing) * size
    total = x - spacing * size - 360
    scale = min(1.0, 596.0 / total)
    sz = size * scale
    st = stroke * scale
    letters = []
    for i, ch in enumerate(title):
        lx = 380 + (xs[i] - 360) * scale
        ly = y + (6 if i % 2 else -6)
        g = glyph_shape(ch, lx, ly, sz, st)
        cx = lx + GLYPHS[ch][0] * sz / 2
        g = g.rotated((-5, 4, -3, 5, -4, 3, -5, 4)[i], cx, ly + sz / 2)
        letters.append(g)
    whole = Union(*letters)
    c.fill(whole.grown(14).moved(0, 10), SHADOW, 0.35, soft=16)
    c.fill(whole.grown(14), "#4a2a5a")
    c.fill(whole.grown(8), "#ffffff")
    for i, g in enumerate(letters):
        base_col = colours[i % len(colours)]
        gb = g.bbox()
        c.fill(g, Linear(0, gb[1], 0, gb[3], [(0, lighter(base_col, 0.35)), (0.5, base_col), (1, darker(base_col, 0.2))]))
        c.fill(Intersect(g.grown(-st * 0.22), Rect(gb[0], gb[1], gb[2], gb[1] + (gb[3] - gb[1]) * 0.35)), (1, 1, 1, 0.35))
    if ar:
        # the AR badge: a phone showing a floating cube
        bx, by = 760, 272
        badge = RoundRect(bx - 150, by - 52, bx + 150, by + 52, 52)
        c.fill(badge.moved(0, 8), SHADOW, 0.3, soft=14)
        c.fill(badge, Linear(0, by - 52, 0, by + 52, [(0, "#7ad0ff"), (1, "#2f8ae0")]))
        c.fill(badge.outline(6), "#ffffff")
        c.fill(badge.grown(5).outline(4), "#4a2a5a")
        ar_txt = text_shape("AR", bx + 50, by, 64, 16, 0.22)
        c.fill(ar_txt.moved(0, 4), darker("#2f8ae0", 0.4), 0.6)
        c.fill(ar_txt, "#ffffff")
        phone = RoundRect(bx - 120, by - 40, bx - 66, by + 40, 10)
        c.fill(phone, "#2a2a40")
        c.fill(RoundRect(bx - 114, by - 32, bx - 72, by + 30, 4), "#bfe8ff")
        cx, cy, s = bx - 93, by - 2, 12
        top = Polygon([(cx, cy - s), (cx + s, cy - s * 0.5), (cx, cy), (cx - s, cy - s * 0.5)])
        left = Polygon([(cx - s, cy - s * 0.5), (cx, cy), (cx, cy + s), (cx - s, cy + s * 0.5)])
        right = Polygon([(cx + s, cy - s * 0.5), (cx, cy), (cx, cy + s), (cx + s, cy + s * 0.5)])
        c.fill(top, "#ffd84a")
        c.fill(left, "#ff8a3a")
        c.fill(right, "#e8463c")
        for k in (-1, 1):
            c.fill(Path(arc_pts(cx, cy, s * 1.7, s * 1.7, -90 + k * 60 - 20, -90 + k * 60 + 20, 6), 2), "#2f8ae0")
    else:
        # a row of little houses and trees under the title
        gy = 300
        c.fill(RoundRect(420, gy - 6, 980, gy + 14, 10), "#7fd05a")
        house(c, 500, gy, 56, "#fff1d6", "#e8553f", door="#5a9ad8")
        tree(c, 580, gy + 2, 40, "#5cb845")
        house(c, 660, gy, 50, "#ffe0ec", "#5a8ae8")
        pine(c, 740, gy + 2, 44, "#3f9a4e")
        house(c, 820, gy, 56, "#fff8d0", "#ffa02a")
        tree(c, 900, gy + 2, 42, "#6cc04a", fruit="#ff5a4a")
    return c


SCENES["logo_tovalinn"] = lambda: logo(True)
SCENES["logo_tovalinn_noar"] = lambda: logo(False)


# ----------------------------------------------------------------------------- cards and overlays


@scene("rabbit_card")
def rabbit_card():
    c = Canvas(256, 256)
    card = RoundRect(8, 8, 248, 248, 36)
    c.fill(card.moved(0, 5), SHADOW, 0.3, soft=12)
    c.fill(card, Radial(128, 110, 170, [(0, "#fff8e0"), (0.7, "#c8f0b0"), (1, "#8ad07a")]))
    c.fill(card.grown(-2).outline(4), "#5aa84a")
    c.fill(Ellipse(128, 224, 100, 18), "#6ac04a")
    cx, cy = 128, 150
    fur, inner = "#f6f2ec", "#ffb4c8"
    line = "#b8aca0"
    # ears
    for k in (-1, 1):
        ear = Ellipse(cx + k * 26, cy - 92, 17, 48).rotated(k * 12, cx + k * 26, cy - 60)
        c.fill(ear, shade(ear, fur, 0.1, 0.12))
        c.fill(ear.outline(2), line)
        c.fill(Ellipse(cx + k * 26, cy - 88, 8, 34).rotated(k * 12, cx + k * 26, cy - 60), inner)
    body = Ellipse(cx, cy + 40, 56, 48)
    c.fill(body.moved(0, 6), SHADOW, 0.2, soft=10)
    c.fill(body, shade(body, fur, 0.1, 0.12))
    c.fill(body.outline(2), line)
    c.fill(Ellipse(cx, cy + 48, 30, 30), "#ffffff")
    c.fill(Circle(cx + 56, cy + 56, 14), "#ffffff")
    c.fill(Circle(cx + 56, cy + 56, 14).outline(2), line)
    head = Ellipse(cx, cy - 14, 50, 44)
    c.fill(head, shade(head, fur, 0.1, 0.12))
    c.fill(head.outline(2), line)
    for k in (-1, 1):
        c.fill(Ellipse(cx + k * 18, cy - 20, 7, 9), "#3a2a30")
        c.fill(Circle(cx + k * 18 - 2, cy - 23, 2.6), "#ffffff")
        c.fill(Ellipse(cx + k * 32, cy - 2, 9, 6), "#ffb4c8", 0.8)
        for dy in (-3, 3):
            c.fill(Line(cx + k * 12, cy - 2 + dy * 0.5, cx + k * 40, cy - 4 + dy * 2, 1.2), line, 0.8)
    c.fill(Ellipse(cx, cy - 6, 5, 3.6), "#ff7aa0")
    c.fill(Path(arc_pts(cx - 5, cy - 2, 5, 5, 20, 160, 8), 1.8), "#8a6a6a")
    c.fill(Path(arc_pts(cx + 5, cy - 2, 5, 5, 20, 160, 8), 1.8), "#8a6a6a")
    for k in (-1, 1):
        c.fill(Ellipse(cx + k * 30, cy + 82, 18, 9), fur)
        c.fill(Ellipse(cx + k * 30, cy + 82, 18, 9).outline(2), line)
    # the rabbit holds an egg
    e = Ellipse(cx, cy + 40, 18, 23)
    c.fill(e, shade(e, "#5ab0ff", 0.4, 0.2))
    c.fill(Path([(cx - 18, cy + 38), (cx - 9, cy + 32), (cx, cy + 38), (cx + 9, cy + 32), (cx + 18, cy + 38)], 4) & e, "#ffffff")
    c.fill(Circle(cx, cy + 50, 3) , "#ffd84a")
    for k in (-1, 1):
        c.fill(Ellipse(cx + k * 20, cy + 44, 10, 8), fur)
        c.fill(Ellipse(cx + k * 20, cy + 44, 10, 8).outline(1.6), line)
    rnd = random.Random(17)
    for _ in range(6):
        flower(c, rnd.uniform(30, 226), rnd.uniform(222, 236), 9, rnd.choice(["#ff5a8a", "#ffd84a", "#b07aff"]))
    for x, y, r in ((40, 46, 8), (214, 60, 6), (200, 30, 5)):
        spark(c, x, y, r, (1, 1, 0.85, 1))
    return c


@scene("egg_found")
def egg_found():
    c = Canvas(128, 128)
    cx, cy = 64, 66
    c.fill(Circle(cx, cy, 40), (1.0, 0.9, 0.4, 0.5), soft=22)
    for i in range(12):
        ray = Polygon([(cx, cy), (cx + 54 * math.cos(math.radians(i * 30 - 6)), cy + 54 * math.sin(math.radians(i * 30 - 6))),
                       (cx + 54 * math.cos(math.radians(i * 30 + 6)), cy + 54 * math.sin(math.radians(i * 30 + 6)))])
        c.fill(ray, (1.0, 0.95, 0.6, 0.35), soft=4)
    e = Ellipse(cx, cy + 4, 34, 44)
    c.fill(e.moved(0, 4), SHADOW, 0.3, soft=8)
    c.fill(e, shade(e, "#ff7ab0", 0.45, 0.2))
    band1 = Path([(cx - 40 + i * 8, cy - 10 + (6 if i % 2 else -6)) for i in range(11)], 6) & e
    c.fill(band1, "#ffffff")
    band2 = Rect(cx - 40, cy + 12, cx + 40, cy + 22) & e
    c.fill(band2, "#5ab0ff")
    for i in range(5):
        c.fill(Circle(cx - 24 + i * 12, cy + 34 - abs(i - 2) * 2, 3.4) & e, "#ffd84a")
    for i in range(3):
        c.fill(Circle(cx - 12 + i * 12, cy - 28, 3.2) & e, "#ffd84a")
    c.fill(e.outline(2.4), darker("#ff7ab0", 0.35), 0.7)
    c.fill(Ellipse(cx - 13, cy - 20, 8, 13).rotated(-25, cx - 13, cy - 20), (1, 1, 1, 0.5))
    for x, y, r in ((22, 26, 9), (106, 34, 7), (104, 104, 6), (24, 100, 5)):
        spark(c, x, y, r)
    return c


@scene("confetti")
def confetti():
    c = Canvas(512, 512)
    rnd = random.Random(18)
    confetti_bits(c, rnd, 170, 14, 14, 498, 498, (6, 13))
    return c
