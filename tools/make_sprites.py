#!/usr/bin/env python3
"""Draws every picture of the game into assets/sprites/<name>.png.

Run from anywhere:  python3 tools/make_sprites.py [name ...]
With names, only those pictures are drawn. Everything is drawn from shapes by tools/gfx.py
(standard library only), so the output is the same bytes on every run. The pictures are drawn
in parallel worker processes; each one is independent of the others.
"""

import math
import os
import random
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from gfx import (Canvas, Circle, Ellipse, RoundRect, Rect, Polygon, Path, Line, Union,  # noqa: E402
                 Linear, Radial, Star, star_pts, arc_pts, text_shape, rgb, col, lighter, darker, alpha)

OUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "assets", "sprites")

SHADOW = (0.16, 0.08, 0.04)
INK = rgb("#3b2a20")
WHITE = (1.0, 1.0, 1.0, 1.0)

SPRITES = {}


def sprite(name):
    def reg(fn):
        SPRITES[name] = fn
        return fn
    return reg


def many(names, fn):
    """Registers one drawing function for several names (it gets the name)."""
    for n in names:
        SPRITES[n] = (lambda nm: (lambda: fn(nm)))(n)


# ----------------------------------------------------------------------------- shading helpers


def shade(shape, base, light=0.35, dark=0.22, spot=(0.32, 0.25)):
    """A soft toy-like radial shading for a shape: light spot up-left, darker rim."""
    x0, y0, x1, y1 = shape.bbox()
    w, h = x1 - x0, y1 - y0
    r = max(w, h) * 0.95
    return Radial(x0 + w * spot[0], y0 + h * spot[1], r,
                  [(0.0, lighter(base, light)), (0.55, col(base)), (1.0, darker(base, dark))])


def vshade(shape, base, light=0.25, dark=0.18):
    x0, y0, x1, y1 = shape.bbox()
    return Linear(0, y0, 0, y1, [(0.0, lighter(base, light)), (1.0, darker(base, dark))])


def toy(c, shape, base, outline=None, ow=2.0, light=0.35, dark=0.22, shadow=None, gloss=0.0, flat=False,
        spot=(0.32, 0.25)):
    """Fills a shape the house way: optional soft shadow, shaded body, outline, glossy highlight."""
    if shadow:
        dx, dy, blur, op = shadow
        c.shadow(shape, dx, dy, blur, op, SHADOW)
    if flat:
        c.fill(shape, base)
    else:
        c.fill(shape, shade(shape, base, light, dark, spot))
    if outline is not None:
        c.fill(shape.outline(ow), outline)
    if gloss > 0:
        x0, y0, x1, y1 = shape.bbox()
        w, h = x1 - x0, y1 - y0
        hl = Ellipse(x0 + w * 0.42, y0 + h * 0.26, w * 0.3, h * 0.16) & shape.grown(-max(2.0, w * 0.06))
        c.fill(hl, Linear(0, y0 + h * 0.1, 0, y0 + h * 0.42, [(0, (1, 1, 1, gloss)), (1, (1, 1, 1, 0.0))]))


def sparkle(c, x, y, r, color=WHITE, op=1.0):
    s = Polygon([(x, y - r), (x + r * 0.22, y - r * 0.22), (x + r, y), (x + r * 0.22, y + r * 0.22),
                 (x, y + r), (x - r * 0.22, y + r * 0.22), (x - r, y), (x - r * 0.22, y - r * 0.22)])
    c.fill(Circle(x, y, r * 0.9), alpha(color, 0.25 * op), soft=r)
    c.fill(s, color, op)


# ----------------------------------------------------------------------------- medals

METALS = {
    "bronze": ("#d08a4c", "#8a4f22", "#f3c18e"),
    "silver": ("#c9d2dc", "#7d8a99", "#f4f8fc"),
    "gold": ("#f5c13a", "#b07a10", "#fff0a8"),
    "grey": ("#a8a8a8", "#7a7a7a", "#bcbcbc"),
}

MEDAL_STYLE = {
    100: ("bronze", "#d9534f"),
    200: ("bronze", "#3f8fd8"),
    300: ("silver", "#4cb56a"),
    350: ("silver", "#e58a2e"),
    400: ("gold", "#d64575"),
    450: ("gold", "#2fa8a0"),
    470: ("gold", "#7a4cc9"),
}


def ribbon(c, cx, top, bottom, width, color, flat=False):
    """Two ribbon tails in a V behind a medal, with notched ends."""
    base = col(color)
    for side in (-1, 1):
        x_top = cx + side * width * 0.2
        x_bot = cx + side * width * 0.95
        hw = width * 0.42
        pts = [(x_top - hw, top), (x_top + hw, top), (x_bot + hw, bottom), (x_bot, bottom - width * 0.35),
               (x_bot - hw, bottom)]
        p = Polygon(pts)
        if flat:
            c.fill(p, base)
        else:
            c.fill(p, Linear(x_top - hw * side, 0, x_top + hw * side, 0,
                             [(0, lighter(base, 0.25)), (1, darker(base, 0.25))]))
            # a light stripe down the middle
            c.fill(Line(x_top, top, x_bot, bottom - width * 0.2, width * 0.18), lighter(base, 0.45), 0.8)
        c.fill(p.outline(1.5), darker(base, 0.4), 0.7)


def draw_medal(c, cx, cy, r, value, metal, ribbon_col, locked=False, star=False, with_ribbon=True, number=True):
    m0, m1, m2 = METALS["grey" if locked else metal]
    flat = locked
    if with_ribbon:
        ribbon(c, cx, cy - r * 1.45, cy + r * 0.1, r * 0.55, "#9a9a9a" if locked else ribbon_col, flat)
        # the ribbon's loop over the top
        top = RoundRect(cx - r * 0.62, cy - r * 1.48, cx + r * 0.62, cy - r * 1.22, r * 0.1)
        c.fill(top, "#8c8c8c" if locked else darker(ribbon_col, 0.15))
    disc = Circle(cx, cy, r)
    if not locked:
        c.shadow(disc, 0, r * 0.08, r * 0.22, 0.35, SHADOW)
    if star:
        burst = Polygon(star_pts(cx, cy, r * 1.16, r * 0.96, 16, -90 + 360 / 32))
        if locked:
            c.fill(burst.grown(1), m1)
        else:
            c.fill(burst.grown(1), Radial(cx, cy - r * 0.3, r * 1.3, [(0, lighter(m0, 0.3)), (1, darker(m1, 0.1))]))
    # rim
    if flat:
        c.fill(disc, m1)
        c.fill(Circle(cx, cy, r * 0.84), m0)
    else:
        c.fill(disc, Linear(cx - r, cy - r, cx + r, cy + r, [(0, m2), (0.45, m0), (1, m1)]))
        inner = Circle(cx, cy, r * 0.82)
        c.fill(inner.outline(r * 0.06), darker(m1, 0.15), 0.6)
        c.fill(inner, Radial(cx - r * 0.3, cy - r * 0.35, r * 1.4, [(0, m2), (0.5, m0), (1, m1)]))
        # little studs on the rim
        for i in range(24):
            a = math.radians(i * 15)
            c.fill(Circle(cx + math.cos(a) * r * 0.91, cy + math.sin(a) * r * 0.91, r * 0.035), lighter(m0, 0.5), 0.8)
    if number and value is not None:
        txt = str(value)
        size = r * 0.62
        if star:
            size = r * 0.52
        ty = cy + (r * 0.12 if star else 0)
        stroke = r * 0.15
        num = text_shape(txt, cx, ty, size, stroke, spacing=0.14)
        if flat:
            c.fill(num, darker(m1, 0.1))
        else:
            c.fill(num.moved(0, r * 0.04), darker(m1, 0.35), 0.7)
            c.fill(num, Linear(0, ty - size / 2, 0, ty + size / 2, [(0, "#ffffff"), (1, lighter(m0, 0.55))]))
        if star:
            s = Star(cx, cy - r * 0.5, r * 0.2, r * 0.09, 5, round_=1.0)
            if flat:
                c.fill(s, darker(m1, 0.1))
            else:
                c.fill(s.moved(0, 1.5), darker(m1, 0.35), 0.6)
                c.fill(s, "#fffbe8")
    if not flat:
        hl = Ellipse(cx - r * 0.22, cy - r * 0.48, r * 0.46, r * 0.2) & Circle(cx, cy, r * 0.8)
        c.fill(hl.rotated(-20, cx, cy), (1, 1, 1, 0.28))
        sparkle(c, cx + r * 0.55, cy - r * 0.55, r * 0.16, op=0.9)


def medal_sprite(value, locked):
    def fn():
        c = Canvas(128, 128)
        metal, rib = MEDAL_STYLE[value]
        draw_medal(c, 64, 74, 42, value, metal, rib, locked=locked, star=(value == 470))
        if locked:
            c.to_grey(0.85, 0.7)
            dim(c, 0.75)
        return c
    return fn


def dim(c, k):
    p = c.px
    for i in range(len(p)):
        p[i] *= k


for _v in MEDAL_STYLE:
    SPRITES["medal_%d_unlocked" % _v] = medal_sprite(_v, False)
    SPRITES["medal_%d_locked" % _v] = medal_sprite(_v, True)


def tiny_locked(value):
    def fn():
        # drawn large and shrunk, so the small strokes stay smooth
        big = Canvas(192, 192)
        draw_medal(big, 96, 96, 80, value, "grey", "#999999", locked=True, with_ribbon=False)
        big.to_grey(0.85, 0.7)
        c = big.scaled_down(4)
        dim(c, 0.8)
        return c
    return fn


for _v in (100, 200, 300, 350, 400, 450):
    SPRITES["medal_%d_locked_tiny" % _v] = tiny_locked(_v)


def bauble(c, cx, cy, r, base, locked):
    cap = RoundRect(cx - r * 0.28, cy - r * 1.22, cx + r * 0.28, cy - r * 0.86, r * 0.06)
    c.fill(Circle(cx, cy - r * 1.32, r * 0.14).outline(r * 0.07), "#8a8a8a" if locked else "#c9a227")
    c.fill(cap, "#9a9a9a" if locked else Linear(cx - r * 0.3, 0, cx + r * 0.3, 0,
                                                 [(0, "#fff0a8"), (0.5, "#e0b12c"), (1, "#9c7412")]))
    ball = Circle(cx, cy, r)
    if locked:
        c.fill(ball, "#9c9c9c")
        c.fill(Path(arc_pts(cx, cy - r * 0.1, r * 0.98, r * 0.35, 0, 180, 16), r * 0.14) & ball, "#b4b4b4")
    else:
        c.shadow(ball, 0, r * 0.08, r * 0.3, 0.3, SHADOW)
        c.fill(ball, shade(ball, base, 0.4, 0.3))
        band = Path(arc_pts(cx, cy - r * 0.1, r * 0.98, r * 0.35, 0, 180, 16), r * 0.16) & ball
        c.fill(band, "#fff3c4")
        for i in range(5):
            a = math.radians(20 + i * 35)
            sx, sy = cx + math.cos(a) * r * 0.7, cy - r * 0.1 + math.sin(a) * r * 0.25
            c.fill(Circle(sx, sy + r * 0.42, r * 0.07), "#fff3c4")
        c.fill(Ellipse(cx - r * 0.35, cy - r * 0.42, r * 0.26, r * 0.16).rotated(-35, cx - r * 0.35, cy - r * 0.42),
               (1, 1, 1, 0.55))


def pumpkin(c, cx, cy, r, locked, face=True):
    body_col = "#9c9c9c" if locked else "#f28a1e"
    stem = Polygon([(cx - r * 0.12, cy - r * 0.7), (cx + r * 0.1, cy - r * 0.7), (cx + r * 0.22, cy - r * 1.12),
                    (cx + r * 0.05, cy - r * 1.16)])
    c.fill(stem, "#7a7a7a" if locked else "#5c8a2c")
    lobes = [Ellipse(cx + dx * r, cy, r * w, r * 0.82) for dx, w in ((-0.5, 0.55), (0.5, 0.55), (-0.22, 0.55),
                                                                     (0.22, 0.55))]
    body = Union(*lobes)
    if not locked:
        c.shadow(body, 0, r * 0.1, r * 0.3, 0.3, SHADOW)
    order = [lobes[0], lobes[1], lobes[2], lobes[3]]
    for lb in order:
        if locked:
            c.fill(lb, body_col)
            c.fill(lb.outline(r * 0.04), "#858585")
        else:
            c.fill(lb, shade(lb, body_col, 0.3, 0.3))
            c.fill(lb.outline(r * 0.04), "#c0600e", 0.8)
    mid = Ellipse(cx, cy, r * 0.34, r * 0.84)
    c.fill(mid, body_col if locked else shade(mid, "#ff9a2e", 0.35, 0.2))
    c.fill(mid.outline(r * 0.04), "#858585" if locked else "#c0600e", 0.8)
    if face:
        fc = "#6e6e6e" if locked else "#4a2208"
        glow = None if locked else "#ffd23a"
        eyes = [Polygon([(cx - r * 0.52, cy - r * 0.02), (cx - r * 0.16, cy - r * 0.02), (cx - r * 0.34, cy - r * 0.36)]),
                Polygon([(cx + r * 0.52, cy - r * 0.02), (cx + r * 0.16, cy - r * 0.02), (cx + r * 0.34, cy - r * 0.36)])]
        mouth = Polygon([(cx - r * 0.6, cy + r * 0.2), (cx - r * 0.36, cy + r * 0.3), (cx - r * 0.22, cy + r * 0.2),
                         (cx - r * 0.08, cy + r * 0.32), (cx + r * 0.08, cy + r * 0.2), (cx + r * 0.22, cy + r * 0.32),
                         (cx + r * 0.36, cy + r * 0.2), (cx + r * 0.6, cy + r * 0.2), (cx + r * 0.3, cy + r * 0.56),
                         (cx - r * 0.3, cy + r * 0.56)])
        for f in eyes + [mouth]:
            c.fill(f, fc)
            if glow:
                c.fill(f.grown(-r * 0.06), Linear(0, f.bbox()[1], 0, f.bbox()[3], [(0, "#ffe98a"), (1, "#ff9a1a")]))
    if not locked:
        c.fill(Ellipse(cx - r * 0.45, cy - r * 0.42, r * 0.16, r * 0.1).rotated(-30, cx - r * 0.45, cy - r * 0.42),
               (1, 1, 1, 0.5))


def seasonal_tiny(kind, locked):
    def fn():
        big = Canvas(192, 192)
        if kind == "xmas":
            bauble(big, 96, 108, 64, "#d8283a", locked)
        else:
            pumpkin(big, 96, 110, 78, locked)
        c = big.scaled_down(4)
        if locked:
            c.to_grey(0.8, 0.85)
            dim(c, 0.9)
        return c
    return fn


for _k in ("xmas", "halloween"):
    SPRITES["medal_any_locked_tiny_" + _k] = seasonal_tiny(_k, True)
    SPRITES["medal_any_unlocked_tiny_" + _k] = seasonal_tiny(_k, False)


def multiplayer(metal):
    def fn():
        c = Canvas(128, 128)
        if metal == "none":
            ring = Circle(64, 66, 40).outline(12)
            c.fill(ring, "#9a9a9a", 0.85)
            c.fill(Circle(64, 66, 40).outline(3).moved(0, -1), "#c4c4c4", 0.6)
            return c
        rib = {"gold": "#d83a3a", "silver": "#3a6fd8", "bronze": "#3aa05a"}[metal]
        place = {"gold": "1", "silver": "2", "bronze": "3"}[metal]
        draw_medal(c, 64, 74, 42, None, metal, rib, number=False)
        m0, m1, m2 = METALS[metal]
        # the place number, big and centred
        if place == "1":
            glyph = text_shape("1", 64, 76, 40, 8)
        elif place == "2":
            glyph = text_shape("2", 64, 76, 38, 8)
        else:
            glyph = text_shape("3", 64, 76, 38, 8)
        c.fill(glyph.moved(0, 2), darker(m1, 0.35), 0.7)
        c.fill(glyph, Linear(0, 56, 0, 96, [(0, "#ffffff"), (1, lighter(m0, 0.5))]))
        if metal == "gold":
            for dx, s in ((-26, 0.8), (26, 0.8)):
                st = Star(64 + dx, 52, 7 * s, 3 * s, 5, round_=0.6)
                c.fill(st, "#fffbe8")
        return c
    return fn


for _m in ("gold", "silver", "bronze", "none"):
    SPRITES["medal_multiplayer_" + _m] = multiplayer(_m)


# ----------------------------------------------------------------------------- panels and buttons


def card(c, x0, y0, x1, y1, r, top, bottom, border, shadow=True, bw=3.0, inner_glow=True):
    body = RoundRect(x0, y0, x1, y1, r)
    if shadow:
        c.shadow(body, 0, 5, 14, 0.35, SHADOW)
    c.fill(body, Linear(0, y0, 0, y1, [(0, top), (1, bottom)]))
    if inner_glow:
        # a soft sheen over the top of the card
        sheen = body.grown(-bw * 1.5) & Rect(x0, y0, x1, y0 + (y1 - y0) * 0.4)
        c.fill(sheen, Linear(0, y0, 0, y0 + (y1 - y0) * 0.4, [(0, (1, 1, 1, 0.4)), (1, (1, 1, 1, 0.0))]))
    c.fill(body.grown(-bw * 0.5).outline(bw), border)
    return body


LEVEL_PANELS = {
    "white": ("#ffffff", "#eef0f4", "#c8cdd6", "#dde2ea"),
    "yellow": ("#fff6c8", "#ffd95a", "#d9a520", "#ffe68a"),
    "green": ("#e4f8d2", "#8fd66a", "#4f9c35", "#b5e69a"),
    "red": ("#ffd8d2", "#f08a7c", "#b54a3c", "#f5aa9e"),
}


def level_panel(kind):
    def fn():
        top, bottom, border, well = LEVEL_PANELS[kind]
        c = Canvas(320, 240)
        card(c, 8, 6, 312, 228, 26, top, bottom, border)
        # the preview's well at the top and the medal strip at the bottom
        prev = RoundRect(22, 18, 298, 172, 16)
        c.fill(prev, darker(border, 0.2), 0.35)
        c.fill(prev.outline(2).moved(0, 1), (1, 1, 1, 0.6))
        strip = RoundRect(22, 180, 298, 216, 18)
        c.fill(strip, well)
        c.fill(strip.outline(2), darker(border, 0.05), 0.7)
        if kind == "red":
            # a little padlock in the corner
            lock(c, 286, 30, 14)
        if kind == "green":
            for x, y, r in ((30, 22, 7), (292, 168, 6), (298, 26, 5)):
                sparkle(c, x, y, r, op=0.9)
        if kind == "yellow":
            for x, y in ((30, 24), (290, 24)):
                c.fill(Star(x, y, 9, 4, 5, round_=0.8), "#ffffff", 0.9)
        return c
    return fn


def lock(c, cx, cy, s):
    shackle = Path(arc_pts(cx, cy - s * 0.2, s * 0.55, s * 0.7, 180, 360, 14), s * 0.28)
    c.fill(shackle, "#6d6d6d")
    body = RoundRect(cx - s * 0.85, cy - s * 0.2, cx + s * 0.85, cy + s * 0.9, s * 0.25)
    c.fill(body, vshade(body, "#f2b233"))
    c.fill(body.outline(1.5), "#8a5a10")
    c.fill(Circle(cx, cy + s * 0.28, s * 0.18), "#6a4208")
    c.fill(Rect(cx - s * 0.07, cy + s * 0.3, cx + s * 0.07, cy + s * 0.6), "#6a4208")


for _k in LEVEL_PANELS:
    SPRITES["level_panel_" + _k] = level_panel(_k)


BUTTONS = {
    "red": "#e8463c", "green": "#4cbf4a", "blue": "#3d8fe6", "yellow": "#f7c331", "white": "#f6f6f2",
    "grey": "#9aa0a8",
}


def button(kind):
    def fn():
        base = col(BUTTONS[kind])
        c = Canvas(256, 96)
        r = 40
        body = RoundRect(4, 4, 252, 86, r)
        # a darker "thickness" under the pill makes it look pressable
        c.fill(RoundRect(4, 10, 252, 92, r), darker(base, 0.35))
        c.fill(body, Linear(0, 4, 0, 86, [(0, lighter(base, 0.3)), (0.5, base), (1, darker(base, 0.1))]))
        hl = RoundRect(18, 9, 238, 42, 18)
        c.fill(hl, Linear(0, 9, 0, 42, [(0, (1, 1, 1, 0.55)), (1, (1, 1, 1, 0.08))]))
        c.fill(body.grown(-1).outline(2), darker(base, 0.25), 0.8)
        return c
    return fn


for _k in BUTTONS:
    SPRITES["button_" + _k] = button(_k)


@sprite("button_checkmark_unchecked")
def check_off():
    c = Canvas(64, 64)
    box = RoundRect(6, 6, 58, 58, 13)
    c.shadow(box, 0, 2, 6, 0.3, SHADOW)
    c.fill(box, Linear(0, 6, 0, 58, [(0, "#ffffff"), (1, "#e6e9ee")]))
    c.fill(box.grown(-1.5).outline(3), "#9aa3ae")
    return c


@sprite("button_checkmark_checked")
def check_on():
    c = Canvas(64, 64)
    box = RoundRect(6, 6, 58, 58, 13)
    c.shadow(box, 0, 2, 6, 0.3, SHADOW)
    c.fill(box, Linear(0, 6, 0, 58, [(0, "#7fe07a"), (1, "#36a534")]))
    c.fill(box.grown(-1.5).outline(3), "#2a7f29")
    tick = Path([(18, 33), (28, 43), (47, 20)], 8)
    c.fill(tick.moved(0, 2), (0, 0.25, 0, 0.35))
    c.fill(tick, "#ffffff")
    return c


# ----------------------------------------------------------------------------- round icons

ICON_COLOURS = {
    "music_on": "#8a5ad8", "music_off": "#9a9aa6", "sound_on": "#3d8fe6", "sound_off": "#9a9aa6",
    "tap": "#f08a2c", "aim": "#e8463c", "menu": "#3d8fe6", "close": "#e8463c", "skip": "#f08a2c",
    "exit": "#d8583c", "restart": "#4cb04a", "help": "#2fa8c8", "back": "#3d8fe6", "forward": "#3d8fe6",
    "settings": "#7a8494", "egg": "#ec6fa8", "clock": "#f0a81e", "target": "#e8463c", "hint": "#e9a81c",
}


def note_glyph(cx, cy, s):
    heads = Union(Ellipse(cx - s * 0.32, cy + s * 0.42, s * 0.2, s * 0.15).rotated(-20, cx - s * 0.32, cy + s * 0.42),
                  Ellipse(cx + s * 0.34, cy + s * 0.3, s * 0.2, s * 0.15).rotated(-20, cx + s * 0.34, cy + s * 0.3))
    stems = Union(Line(cx - s * 0.15, cy + s * 0.4, cx - s * 0.15, cy - s * 0.42, s * 0.1),
                  Line(cx + s * 0.51, cy + s * 0.28, cx + s * 0.51, cy - s * 0.54, s * 0.1),
                  Polygon([(cx - s * 0.2, cy - s * 0.52), (cx + s * 0.56, cy - s * 0.64), (cx + s * 0.56, cy - s * 0.44),
                           (cx - s * 0.2, cy - s * 0.32)]))
    return heads | stems


def speaker_glyph(cx, cy, s):
    return Polygon([(cx - s * 0.62, cy - s * 0.22), (cx - s * 0.36, cy - s * 0.22), (cx - s * 0.02, cy - s * 0.52),
                    (cx - s * 0.02, cy + s * 0.52), (cx - s * 0.36, cy + s * 0.22), (cx - s * 0.62, cy + s * 0.22)]).grown(
        s * 0.04)


def gear_glyph(cx, cy, s):
    teeth = []
    for i in range(8):
        a = i * 45
        t = RoundRect(cx - s * 0.13, cy - s * 0.66, cx + s * 0.13, cy - s * 0.3, s * 0.04).rotated(a, cx, cy)
        teeth.append(t)
    return (Union(Circle(cx, cy, s * 0.47), *teeth)) - Circle(cx, cy, s * 0.18)


def icon_glyph(kind, cx, cy, s):
    """The white symbol of an icon button, as one shape (s ~ half the glyph size)."""
    w = s * 0.2
    if kind in ("music_on", "music_off"):
        return note_glyph(cx, cy, s)
    if kind in ("sound_on", "sound_off"):
        g = speaker_glyph(cx - s * 0.05, cy, s)
        if kind == "sound_on":
            g = g | Path(arc_pts(cx + s * 0.02, cy, s * 0.28, s * 0.28, -50, 50, 10), w * 0.8) \
                | Path(arc_pts(cx + s * 0.02, cy, s * 0.55, s * 0.55, -50, 50, 12), w * 0.8)
        return g
    if kind == "tap":
        # a pointing finger with a ripple
        finger = Union(RoundRect(cx - s * 0.13, cy - s * 0.55, cx + s * 0.13, cy + s * 0.2, s * 0.13),
                       RoundRect(cx - s * 0.35, cy - s * 0.05, cx + s * 0.38, cy + s * 0.6, s * 0.22))
        ripple = Path(arc_pts(cx, cy - s * 0.45, s * 0.38, s * 0.3, 200, 340, 10), w * 0.55)
        return finger | ripple
    if kind == "aim":
        ring = Circle(cx, cy, s * 0.45).outline(w * 0.7)
        cross = Union(Line(cx, cy - s * 0.72, cx, cy - s * 0.2, w * 0.7), Line(cx, cy + s * 0.2, cx, cy + s * 0.72, w * 0.7),
                      Line(cx - s * 0.72, cy, cx - s * 0.2, cy, w * 0.7), Line(cx + s * 0.2, cy, cx + s * 0.72, cy, w * 0.7))
        return ring | cross | Circle(cx, cy, w * 0.5)
    if kind == "menu":
        return Union(*[Line(cx - s * 0.48, cy + dy * s, cx + s * 0.48, cy + dy * s, w * 1.05) for dy in (-0.38, 0, 0.38)])
    if kind == "close":
        a = s * 0.42
        return Line(cx - a, cy - a, cx + a, cy + a, w * 1.2) | Line(cx - a, cy + a, cx + a, cy - a, w * 1.2)
    if kind == "skip":
        t1 = Polygon([(cx - s * 0.62, cy - s * 0.45), (cx - s * 0.02, cy), (cx - s * 0.62, cy + s * 0.45)]).grown(s * 0.05)
        t2 = Polygon([(cx + s * 0.0, cy - s * 0.45), (cx + s * 0.6, cy), (cx + s * 0.0, cy + s * 0.45)]).grown(s * 0.05)
        return t1 | t2
    if kind == "exit":
        door = RoundRect(cx - s * 0.55, cy - s * 0.6, cx + s * 0.05, cy + s * 0.6, s * 0.06).outline(w * 0.7)
        arrow = Union(Line(cx - s * 0.2, cy, cx + s * 0.55, cy, w * 0.8),
                      Path([(cx + s * 0.3, cy - s * 0.26), (cx + s * 0.6, cy), (cx + s * 0.3, cy + s * 0.26)], w * 0.8))
        return door | arrow
    if kind == "restart":
        arc = Path(arc_pts(cx, cy, s * 0.48, s * 0.48, -60, 230, 24), w * 0.85)
        a0 = math.radians(-60)
        ex, ey = cx + math.cos(a0) * s * 0.48, cy + math.sin(a0) * s * 0.48
        head = Polygon([(ex - s * 0.3, ey - s * 0.12), (ex + s * 0.16, ey - s * 0.3), (ex + s * 0.12, ey + s * 0.22)])
        return arc | head.grown(s * 0.03)
    if kind == "help":
        q = Path(arc_pts(cx, cy - s * 0.26, s * 0.3, s * 0.3, 180, 400, 16) + [(cx, cy + s * 0.12), (cx, cy + s * 0.22)],
                 w * 0.95)
        return q | Circle(cx, cy + s * 0.55, w * 0.6)
    if kind == "back":
        return Path([(cx + s * 0.2, cy - s * 0.5), (cx - s * 0.3, cy), (cx + s * 0.2, cy + s * 0.5)], w * 1.2)
    if kind == "forward":
        return Path([(cx - s * 0.2, cy - s * 0.5), (cx + s * 0.3, cy), (cx - s * 0.2, cy + s * 0.5)], w * 1.2)
    if kind == "settings":
        return gear_glyph(cx, cy, s * 1.05)
    if kind == "egg":
        egg = egg_shape(cx, cy + s * 0.02, s * 0.48, s * 0.62)
        band = Path([(cx - s * 0.6, cy + s * 0.1), (cx - s * 0.25, cy - s * 0.08), (cx, cy + s * 0.1),
                     (cx + s * 0.25, cy - s * 0.08), (cx + s * 0.6, cy + s * 0.1)], w * 0.5)
        return egg - band
    if kind == "clock":
        face = Circle(cx, cy, s * 0.58).outline(w * 0.75)
        hands = Path([(cx, cy - s * 0.36), (cx, cy), (cx + s * 0.26, cy + s * 0.12)], w * 0.7)
        return face | hands
    if kind == "hint":
        # a light bulb
        bulb = Union(Circle(cx, cy - s * 0.18, s * 0.42),
                     Polygon([(cx - s * 0.3, cy + 0.02 * s), (cx + s * 0.3, cy + 0.02 * s), (cx + s * 0.2, cy + s * 0.36),
                              (cx - s * 0.2, cy + s * 0.36)]))
        base = Union(Line(cx - s * 0.2, cy + s * 0.48, cx + s * 0.2, cy + s * 0.48, w * 0.6),
                     Line(cx - s * 0.14, cy + s * 0.64, cx + s * 0.14, cy + s * 0.64, w * 0.6))
        shine = Path(arc_pts(cx, cy - s * 0.18, s * 0.24, s * 0.24, 200, 260, 8), w * 0.45)
        return (bulb - shine) | base
    if kind == "target":
        return Union(Circle(cx, cy, s * 0.62).outline(w * 0.6), Circle(cx, cy, s * 0.38).outline(w * 0.6),
                     Circle(cx, cy, s * 0.14))
    raise KeyError(kind)


def egg_shape(cx, cy, rx, ry):
    """An egg: a circle-ish bottom and a narrower top."""
    pts = []
    n = 48
    for i in range(n):
        a = 2 * math.pi * i / n
        x = math.cos(a)
        y = math.sin(a)
        k = 1.0 - 0.18 * (-y if y < 0 else 0) ** 1.2  # narrower toward the top
        pts.append((cx + x * rx * k, cy + y * ry * (1.0 if y > 0 else 1.06)))
    return Polygon(pts)


def icon(kind):
    def fn():
        base = col(ICON_COLOURS[kind])
        c = Canvas(96, 96)
        disc = Circle(48, 46, 42)
        c.fill(Circle(48, 50, 42), darker(base, 0.35))
        c.fill(disc, Radial(36, 28, 64, [(0, lighter(base, 0.35)), (0.6, base), (1, darker(base, 0.15))]))
        c.fill(disc.grown(-1).outline(2), darker(base, 0.25), 0.8)
        hl = Ellipse(48, 24, 28, 13) & disc.grown(-4)
        c.fill(hl, Linear(0, 11, 0, 37, [(0, (1, 1, 1, 0.45)), (1, (1, 1, 1, 0.0))]))
        g = icon_glyph(kind, 48, 46, 26)
        c.fill(g.moved(0, 2), darker(base, 0.45), 0.55)
        c.fill(g, "#ffffff")
        if kind.endswith("_off"):
            slash = Line(26, 24, 70, 68, 7)
            c.fill(slash.grown(2.5), base)
            c.fill(slash, "#ffffff")
        return c
    return fn


for _k in ICON_COLOURS:
    SPRITES["icon_" + _k] = icon(_k)


@sprite("crosshair")
def crosshair():
    c = Canvas(128, 128)
    ring = Circle(64, 64, 34).outline(4)
    arms = Union(Line(64, 14, 64, 44, 4), Line(64, 84, 64, 114, 4), Line(14, 64, 44, 64, 4), Line(84, 64, 114, 64, 4))
    shape = ring | arms | Circle(64, 64, 3)
    c.fill(shape.grown(2.5), (0.08, 0.06, 0.1, 0.75))
    c.fill(shape, "#ffffff")
    return c


# ----------------------------------------------------------------------------- round feedback
# The hint's glow and ring, the cross of a wrong click and the sparkle of a find, each in a plain
# and a high-contrast form (a thick black edge around a bright yellow, readable on any scene).

YELLOW = rgb("#ffd23a")
BLACK = (0.0, 0.0, 0.0, 1.0)


@sprite("hint_glow")
def hint_glow():
    c = Canvas(256, 256)
    c.fill(Circle(128, 128, 126), Radial(128, 128, 126, [(0, (1.0, 0.95, 0.5, 0.85)), (0.6, (1.0, 0.88, 0.3, 0.55)),
                                                         (0.85, (1.0, 0.82, 0.2, 0.3)), (1, (1.0, 0.8, 0.2, 0.0))]))
    return c


@sprite("hint_glow_contrast")
def hint_glow_contrast():
    c = Canvas(256, 256)
    c.fill(Circle(128, 128, 118), Radial(128, 128, 118, [(0, (1.0, 0.9, 0.3, 0.55)), (1, (1.0, 0.85, 0.2, 0.2))]))
    c.fill(Circle(128, 128, 118).outline(12), BLACK)
    c.fill(Circle(128, 128, 118).outline(5), YELLOW)
    return c


@sprite("hint_ring")
def hint_ring():
    c = Canvas(256, 256)
    c.fill(Circle(128, 128, 112).outline(22), (1.0, 0.95, 0.6, 0.35), soft=4)
    c.fill(Circle(128, 128, 112).outline(9), YELLOW)
    return c


@sprite("hint_ring_contrast")
def hint_ring_contrast():
    c = Canvas(256, 256)
    c.fill(Circle(128, 128, 110).outline(24), BLACK)
    c.fill(Circle(128, 128, 110).outline(11), YELLOW)
    return c


def miss_cross_shape(s=34):
    return Line(48 - s, 48 - s, 48 + s, 48 + s, 12) | Line(48 - s, 48 + s, 48 + s, 48 - s, 12)


@sprite("miss_cross")
def miss_cross():
    c = Canvas(96, 96)
    shape = miss_cross_shape()
    c.fill(shape.grown(3), (0.1, 0.05, 0.05, 0.6))
    c.fill(shape, "#ff5a4a")
    return c


@sprite("miss_cross_contrast")
def miss_cross_contrast():
    c = Canvas(96, 96)
    shape = miss_cross_shape(32)
    c.fill(shape.grown(7), BLACK)
    c.fill(shape, YELLOW)
    return c


@sprite("sparkle_star")
def sparkle_star():
    c = Canvas(64, 64)
    c.fill(Circle(32, 32, 22), Radial(32, 32, 22, [(0, (1, 1, 0.85, 0.7)), (1, (1, 0.9, 0.4, 0.0))]))
    c.fill(Star(32, 32, 30, 7, 4, rot=-90.0), "#fff6c8")
    c.fill(Star(32, 32, 16, 4, 4, rot=-45.0), "#ffffff")
    return c


@sprite("found_mark_contrast")
def found_mark_contrast():
    c = Canvas(256, 256)
    c.fill(Circle(128, 128, 110).outline(22), BLACK)
    c.fill(Circle(128, 128, 110).outline(10), "#5cff6a")
    return c


PANELS = {
    "white": ("#ffffff", "#f1f3f6", "#cfd5de", 1.0),
    "dark": ("#2a2f3a", "#161a22", "#485064", 0.78),
    "cream": ("#fff8e6", "#f6e6c0", "#d8bf8a", 1.0),
}


def panel(kind):
    def fn():
        top, bottom, border, op = PANELS[kind]
        c = Canvas(512, 512)
        body = RoundRect(10, 8, 502, 500, 48)
        c.shadow(body, 0, 5, 14, 0.3 * op, SHADOW)
        c.fill(body, Linear(0, 8, 0, 500, [(0, alpha(top, op)), (1, alpha(bottom, op))]))
        c.fill(RoundRect(16, 14, 496, 494, 42).outline(2), (1, 1, 1, 0.35 if kind != "dark" else 0.12))
        c.fill(body.grown(-2).outline(4), alpha(border, min(1.0, op + 0.1)))
        return c
    return fn


for _k in PANELS:
    SPRITES["panel_" + _k] = panel(_k)


@sprite("page_dot")
def page_dot():
    """One dot of the level pages' indicator (tinted by the menu: dark for the page shown)."""
    c = Canvas(32, 32)
    c.fill(Circle(16, 16, 13), "#ffffff")
    return c


@sprite("focus_frame")
def focus_frame():
    """The frame around the button a gamepad or the keyboard has picked (drawn sliced, 40 px
    borders): a bright ring with a dark edge, seen on light and on dark buttons alike."""
    c = Canvas(128, 128)
    outer = RoundRect(2, 2, 126, 126, 40)
    c.fill(outer - RoundRect(14, 14, 114, 114, 30), "#1a1030")
    c.fill(RoundRect(5, 5, 123, 123, 37) - RoundRect(11, 11, 117, 117, 32), "#ffd23a")
    return c


@sprite("panel_preview_frame")
def preview_frame():
    c = Canvas(512, 512)
    outer = RoundRect(8, 8, 504, 504, 48)
    hole = RoundRect(44, 44, 468, 468, 22)
    frame = outer - hole
    c.shadow(frame, 0, 5, 14, 0.3, SHADOW)
    c.fill(frame, Linear(0, 8, 0, 504, [(0, "#ffe48a"), (0.5, "#f5b93a"), (1, "#d88f1e")]))
    c.fill(outer.grown(-2).outline(4), "#a8680e")
    c.fill(hole.outline(5), "#a8680e")
    c.fill(hole.grown(6).outline(3), (1, 1, 1, 0.55))
    # studs at the corners, like a toy picture frame
    for x, y in ((26, 26), (486, 26), (26, 486), (486, 486)):
        c.fill(Circle(x, y, 8), Radial(x - 2, y - 3, 10, [(0, "#fff6c8"), (1, "#d8901e")]))
    for i in range(1, 8):
        t = i / 8
        for x, y in ((26 + 460 * t, 26), (26 + 460 * t, 486), (26, 26 + 460 * t), (486, 26 + 460 * t)):
            c.fill(Circle(x, y, 3.5), (1, 1, 1, 0.6))
    return c


def purple_panel(unlocked):
    def fn():
        c = Canvas(512, 200)
        base = col("#8e4fd6" if unlocked else "#6f5a86")
        # the ribbon's folded tails
        for side in (-1, 1):
            x_in = 256 + side * 200
            x_out = 256 + side * 252
            tail = Polygon([(x_in, 52), (x_out, 52), (x_out - side * 26, 112), (x_out, 172), (x_in, 172)])
            c.fill(tail, darker(base, 0.3))
            c.fill(Polygon([(x_in, 172), (x_in + side * 22, 188), (x_in + side * 22, 160)]), darker(base, 0.5))
        body = RoundRect(24, 22, 488, 170, 30)
        c.shadow(body, 0, 5, 14, 0.35, SHADOW)
        c.fill(body, Linear(0, 22, 0, 170, [(0, lighter(base, 0.3)), (0.55, base), (1, darker(base, 0.2))]))
        c.fill(RoundRect(36, 32, 476, 160, 22).outline(3), lighter(base, 0.45), 0.8)
        for i in range(18):
            x = 48 + i * 24.5
            c.fill(Circle(x, 32, 2.2), lighter(base, 0.6), 0.8)
            c.fill(Circle(x, 160, 2.2), lighter(base, 0.6), 0.8)
        c.fill(body.grown(-1.5).outline(3), darker(base, 0.4))
        hl = RoundRect(40, 28, 472, 70, 20)
        c.fill(hl, Linear(0, 28, 0, 70, [(0, (1, 1, 1, 0.35)), (1, (1, 1, 1, 0.0))]))
        if unlocked:
            rnd = random.Random(470)
            for _ in range(14):
                x = rnd.uniform(30, 482)
                y = rnd.choice([rnd.uniform(14, 40), rnd.uniform(152, 186)])
                sparkle(c, x, y, rnd.uniform(4, 9), "#fff6c8")
            for x, y in ((20, 30), (492, 28), (30, 176), (484, 178)):
                sparkle(c, x, y, 12, "#ffffff")
        return c
    return fn


SPRITES["panel_medal_purple_locked"] = purple_panel(False)
SPRITES["panel_medal_purple_unlocked"] = purple_panel(True)


# ----------------------------------------------------------------------------- illustrated pictures

from sprite_scenes import SCENES  # noqa: E402

SPRITES.update(SCENES)


# ----------------------------------------------------------------------------- main


def render(name):
    try:
        c = SPRITES[name]()
    except Exception as e:
        raise RuntimeError("while drawing %s: %r" % (name, e)) from e
    c.save_png(os.path.join(OUT, name + ".png"))
    return name


def outputs():
    """The files this tool writes, relative to assets/."""
    return ["sprites/%s.png" % n for n in sorted(SPRITES)]


def main(argv=()):
    import multiprocessing
    names = argv or sorted(SPRITES)
    for n in names:
        if n not in SPRITES:
            sys.exit("no picture called " + n)
    os.makedirs(OUT, exist_ok=True)
    with multiprocessing.Pool(min(len(names), os.cpu_count() or 2)) as pool:
        for n in pool.imap_unordered(render, names):
            print("drew", n)


if __name__ == "__main__":
    main(sys.argv[1:])
