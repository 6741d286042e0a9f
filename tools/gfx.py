"""A small 2D rasteriser for the game's pictures, standard library only.

Shapes are signed distance functions (negative inside, in pixels), so every edge is
anti-aliased the same way and a soft edge (for shadows and glows) is just a wider ramp.
A Canvas holds premultiplied RGBA floats; fill() paints a shape with a colour or a gradient,
and save_png() writes an RGBA PNG. Nothing here is random, so the same drawing code always
gives the same bytes.

Used by make_sprites.py and sprite_scenes.py.
"""

import math
import struct
import zlib

# ----------------------------------------------------------------------------- colours


def rgb(hexstr, a=1.0):
    """'#rrggbb' -> (r, g, b, a) floats 0..1."""
    h = hexstr.lstrip("#")
    if len(h) == 3:
        h = "".join(ch * 2 for ch in h)
    return (int(h[0:2], 16) / 255.0, int(h[2:4], 16) / 255.0, int(h[4:6], 16) / 255.0, a)


def col(c):
    if isinstance(c, str):
        return rgb(c)
    if len(c) == 3:
        return (c[0], c[1], c[2], 1.0)
    return tuple(c)


def mix(a, b, t):
    a, b = col(a), col(b)
    return tuple(a[i] + (b[i] - a[i]) * t for i in range(4))


def lighter(c, t):
    return mix(c, (1.0, 1.0, 1.0, col(c)[3]), t)


def darker(c, t):
    c = col(c)
    return (c[0] * (1 - t), c[1] * (1 - t), c[2] * (1 - t), c[3])


def alpha(c, a):
    c = col(c)
    return (c[0], c[1], c[2], c[3] * a)


def grey(c):
    c = col(c)
    g = 0.3 * c[0] + 0.59 * c[1] + 0.11 * c[2]
    return (g, g, g, c[3])


# ----------------------------------------------------------------------------- paints


class Linear:
    """Linear gradient from point (x0, y0) to (x1, y1); stops are (t, colour)."""

    def __init__(self, x0, y0, x1, y1, stops):
        self.x0, self.y0 = x0, y0
        dx, dy = x1 - x0, y1 - y0
        l2 = dx * dx + dy * dy or 1.0
        self.dx, self.dy = dx / l2, dy / l2
        self.stops = [(t, col(c)) for t, c in stops]

    def at(self, x, y):
        return _stop(self.stops, (x - self.x0) * self.dx + (y - self.y0) * self.dy)


class Radial:
    """Radial gradient around (cx, cy) out to radius r (ry for an elliptical one)."""

    def __init__(self, cx, cy, r, stops, ry=None):
        self.cx, self.cy, self.ir = cx, cy, 1.0 / r
        self.iry = 1.0 / (ry if ry else r)
        self.stops = [(t, col(c)) for t, c in stops]

    def at(self, x, y):
        dx = (x - self.cx) * self.ir
        dy = (y - self.cy) * self.iry
        return _stop(self.stops, math.sqrt(dx * dx + dy * dy))


def _stop(stops, t):
    if t <= stops[0][0]:
        return stops[0][1]
    for i in range(1, len(stops)):
        t1, c1 = stops[i]
        if t <= t1:
            t0, c0 = stops[i - 1]
            f = (t - t0) / (t1 - t0) if t1 > t0 else 1.0
            return (c0[0] + (c1[0] - c0[0]) * f, c0[1] + (c1[1] - c0[1]) * f,
                    c0[2] + (c1[2] - c0[2]) * f, c0[3] + (c1[3] - c0[3]) * f)
    return stops[-1][1]


# ----------------------------------------------------------------------------- shapes
# Every shape has sd(x, y) (signed distance in pixels) and bbox() = (x0, y0, x1, y1).


class Shape:
    def moved(self, dx, dy):
        return Moved(self, dx, dy)

    def rotated(self, deg, cx, cy):
        return Rotated(self, deg, cx, cy)

    def scaled(self, s, cx, cy):
        return Scaled(self, s, cx, cy)

    def grown(self, r):
        return Grown(self, r)

    def outline(self, w):
        return Outline(self, w)

    def __or__(self, o):
        return Union(self, o)

    def __and__(self, o):
        return Intersect(self, o)

    def __sub__(self, o):
        return Subtract(self, o)


class Circle(Shape):
    def __init__(self, cx, cy, r):
        self.cx, self.cy, self.r = cx, cy, r

    def sd(self, x, y):
        dx = x - self.cx
        dy = y - self.cy
        return math.sqrt(dx * dx + dy * dy) - self.r

    def bbox(self):
        return (self.cx - self.r, self.cy - self.r, self.cx + self.r, self.cy + self.r)


class Ellipse(Shape):
    def __init__(self, cx, cy, rx, ry):
        self.cx, self.cy, self.rx, self.ry = cx, cy, rx, ry

    def sd(self, x, y):
        # distance estimate f/|grad f| of f = |p/r| - 1; exact on the curve, good enough near it
        px = (x - self.cx) / self.rx
        py = (y - self.cy) / self.ry
        g = math.sqrt(px * px + py * py)
        if g < 1e-9:
            return -min(self.rx, self.ry)
        gx = px / self.rx
        gy = py / self.ry
        gl = math.sqrt(gx * gx + gy * gy) / g
        return (g - 1.0) / gl

    def bbox(self):
        return (self.cx - self.rx, self.cy - self.ry, self.cx + self.rx, self.cy + self.ry)


class RoundRect(Shape):
    def __init__(self, x0, y0, x1, y1, r=0.0):
        self.cx, self.cy = (x0 + x1) * 0.5, (y0 + y1) * 0.5
        self.hw, self.hh = (x1 - x0) * 0.5, (y1 - y0) * 0.5
        self.r = min(r, self.hw, self.hh)
        self.box = (x0, y0, x1, y1)

    def sd(self, x, y):
        r = self.r
        qx = abs(x - self.cx) - self.hw + r
        qy = abs(y - self.cy) - self.hh + r
        if qx > 0.0 and qy > 0.0:
            return math.sqrt(qx * qx + qy * qy) - r
        return (qx if qx > qy else qy) - r

    def bbox(self):
        return self.box


def Rect(x0, y0, x1, y1):
    return RoundRect(x0, y0, x1, y1, 0.0)


class Polygon(Shape):
    """A closed polygon (even-odd rule) from a list of (x, y)."""

    def __init__(self, pts):
        self.pts = [(float(x), float(y)) for x, y in pts]
        n = len(self.pts)
        self.edges = []
        for i in range(n):
            vx, vy = self.pts[i]
            ux, uy = self.pts[i - 1]
            ex, ey = ux - vx, uy - vy
            self.edges.append((vx, vy, ex, ey, 1.0 / (ex * ex + ey * ey or 1e-12), uy))
        xs = [p[0] for p in self.pts]
        ys = [p[1] for p in self.pts]
        self.box = (min(xs), min(ys), max(xs), max(ys))

    def sd(self, x, y):
        d = 1e30
        s = 1.0
        for vx, vy, ex, ey, il, uy in self.edges:
            wx = x - vx
            wy = y - vy
            t = (wx * ex + wy * ey) * il
            if t < 0.0:
                t = 0.0
            elif t > 1.0:
                t = 1.0
            bx = wx - ex * t
            by = wy - ey * t
            dd = bx * bx + by * by
            if dd < d:
                d = dd
            c1 = y >= vy
            c2 = y < uy
            c3 = ex * wy > ey * wx
            if (c1 and c2 and c3) or not (c1 or c2 or c3):
                s = -s
        return s * math.sqrt(d)

    def bbox(self):
        return self.box


class Path(Shape):
    """An open (or closed) polyline stroked with width w and round ends."""

    def __init__(self, pts, w, closed=False):
        pts = [(float(x), float(y)) for x, y in pts]
        if closed:
            pts = pts + [pts[0]]
        self.hw = w * 0.5
        self.segs = []
        for i in range(len(pts) - 1):
            ax, ay = pts[i]
            bx, by = pts[i + 1]
            ex, ey = bx - ax, by - ay
            self.segs.append((ax, ay, ex, ey, 1.0 / (ex * ex + ey * ey or 1e-12)))
        if not self.segs:
            self.segs.append((pts[0][0], pts[0][1], 0.0, 0.0, 1e12))
        xs = [p[0] for p in pts]
        ys = [p[1] for p in pts]
        self.box = (min(xs) - self.hw, min(ys) - self.hw, max(xs) + self.hw, max(ys) + self.hw)

    def sd(self, x, y):
        d = 1e30
        for ax, ay, ex, ey, il in self.segs:
            wx = x - ax
            wy = y - ay
            t = (wx * ex + wy * ey) * il
            if t < 0.0:
                t = 0.0
            elif t > 1.0:
                t = 1.0
            bx = wx - ex * t
            by = wy - ey * t
            dd = bx * bx + by * by
            if dd < d:
                d = dd
        return math.sqrt(d) - self.hw

    def bbox(self):
        return self.box


def Line(x0, y0, x1, y1, w):
    return Path([(x0, y0), (x1, y1)], w)


class Moved(Shape):
    def __init__(self, s, dx, dy):
        self.s, self.dx, self.dy = s, dx, dy

    def sd(self, x, y):
        return self.s.sd(x - self.dx, y - self.dy)

    def bbox(self):
        b = self.s.bbox()
        return (b[0] + self.dx, b[1] + self.dy, b[2] + self.dx, b[3] + self.dy)


class Rotated(Shape):
    def __init__(self, s, deg, cx, cy):
        self.s, self.cx, self.cy = s, cx, cy
        a = math.radians(deg)
        self.c, self.sn = math.cos(a), math.sin(a)

    def sd(self, x, y):
        dx = x - self.cx
        dy = y - self.cy
        # inverse rotation
        return self.s.sd(self.cx + dx * self.c + dy * self.sn, self.cy - dx * self.sn + dy * self.c)

    def bbox(self):
        x0, y0, x1, y1 = self.s.bbox()
        xs, ys = [], []
        for px, py in ((x0, y0), (x1, y0), (x0, y1), (x1, y1)):
            dx, dy = px - self.cx, py - self.cy
            xs.append(self.cx + dx * self.c - dy * self.sn)
            ys.append(self.cy + dx * self.sn + dy * self.c)
        return (min(xs), min(ys), max(xs), max(ys))


class Scaled(Shape):
    def __init__(self, s, k, cx, cy):
        self.s, self.k, self.cx, self.cy = s, k, cx, cy

    def sd(self, x, y):
        k = self.k
        return self.s.sd(self.cx + (x - self.cx) / k, self.cy + (y - self.cy) / k) * k

    def bbox(self):
        x0, y0, x1, y1 = self.s.bbox()
        k, cx, cy = self.k, self.cx, self.cy
        return (cx + (x0 - cx) * k, cy + (y0 - cy) * k, cx + (x1 - cx) * k, cy + (y1 - cy) * k)


class Grown(Shape):
    def __init__(self, s, r):
        self.s, self.r = s, r

    def sd(self, x, y):
        return self.s.sd(x, y) - self.r

    def bbox(self):
        b = self.s.bbox()
        r = max(self.r, 0)
        return (b[0] - r, b[1] - r, b[2] + r, b[3] + r)


class Outline(Shape):
    """A ring of width w centred on the shape's edge."""

    def __init__(self, s, w):
        self.s, self.hw = s, w * 0.5

    def sd(self, x, y):
        return abs(self.s.sd(x, y)) - self.hw

    def bbox(self):
        b = self.s.bbox()
        r = self.hw
        return (b[0] - r, b[1] - r, b[2] + r, b[3] + r)


class Union(Shape):
    def __init__(self, *shapes):
        self.shapes = []
        for s in shapes:
            if isinstance(s, Union):
                self.shapes.extend(s.shapes)
            else:
                self.shapes.append(s)
        bs = [s.bbox() for s in self.shapes]
        self.box = (min(b[0] for b in bs), min(b[1] for b in bs), max(b[2] for b in bs), max(b[3] for b in bs))
        # each part's box lets sd() skip parts that are surely farther than the best so far
        self.items = [(s.bbox(), s.sd) for s in self.shapes]

    def sd(self, x, y):
        d = 1e30
        for (x0, y0, x1, y1), f in self.items:
            # a cheap lower bound: distance to the shape's box
            bx = x0 - x if x < x0 else (x - x1 if x > x1 else 0.0)
            by = y0 - y if y < y0 else (y - y1 if y > y1 else 0.0)
            if bx > d or by > d:
                continue
            v = f(x, y)
            if v < d:
                d = v
        return d

    def bbox(self):
        return self.box


class Intersect(Shape):
    def __init__(self, a, b):
        self.a, self.b = a, b

    def sd(self, x, y):
        return max(self.a.sd(x, y), self.b.sd(x, y))

    def bbox(self):
        a, b = self.a.bbox(), self.b.bbox()
        return (max(a[0], b[0]), max(a[1], b[1]), min(a[2], b[2]), min(a[3], b[3]))


class Subtract(Shape):
    def __init__(self, a, b):
        self.a, self.b = a, b

    def sd(self, x, y):
        return max(self.a.sd(x, y), -self.b.sd(x, y))

    def bbox(self):
        return self.a.bbox()


class HalfPlane(Shape):
    """Everything on the side of the line through (x0,y0)->(x1,y1) to its right (y down)."""

    def __init__(self, x0, y0, x1, y1, box=(-1e5, -1e5, 1e5, 1e5)):
        dx, dy = x1 - x0, y1 - y0
        l = math.hypot(dx, dy)
        self.nx, self.ny = -dy / l, dx / l
        self.x0, self.y0 = x0, y0
        self.box = box

    def sd(self, x, y):
        return (x - self.x0) * self.nx + (y - self.y0) * self.ny

    def bbox(self):
        return self.box


# ----------------------------------------------------------------------------- shape helpers


def star_pts(cx, cy, r_out, r_in, n=5, rot=-90.0):
    pts = []
    for i in range(n * 2):
        a = math.radians(rot + i * 180.0 / n)
        r = r_out if i % 2 == 0 else r_in
        pts.append((cx + r * math.cos(a), cy + r * math.sin(a)))
    return pts


def Star(cx, cy, r_out, r_in, n=5, rot=-90.0, round_=0.0):
    p = Polygon(star_pts(cx, cy, r_out - round_, r_in - round_, n, rot))
    return p.grown(round_) if round_ else p


def regular_pts(cx, cy, r, n, rot=-90.0):
    return [(cx + r * math.cos(math.radians(rot + i * 360.0 / n)),
             cy + r * math.sin(math.radians(rot + i * 360.0 / n))) for i in range(n)]


def arc_pts(cx, cy, rx, ry, a0, a1, n=24):
    """Points on an elliptical arc; angles in degrees, 0 = right, 90 = down."""
    return [(cx + rx * math.cos(math.radians(a0 + (a1 - a0) * i / n)),
             cy + ry * math.sin(math.radians(a0 + (a1 - a0) * i / n))) for i in range(n + 1)]


def bezier_pts(p0, p1, p2, p3, n=20):
    out = []
    for i in range(n + 1):
        t = i / n
        u = 1 - t
        out.append((u * u * u * p0[0] + 3 * u * u * t * p1[0] + 3 * u * t * t * p2[0] + t * t * t * p3[0],
                    u * u * u * p0[1] + 3 * u * u * t * p1[1] + 3 * u * t * t * p2[1] + t * t * t * p3[1]))
    return out


def Triangle(a, b, c):
    return Polygon([a, b, c])


# ----------------------------------------------------------------------------- stroke lettering
# Glyphs in a box 1 unit high, drawn as round-capped strokes. Enough for the medal numbers and the
# title letters; the game itself draws its real text.

def _glyphs():
    g = {}
    g["0"] = (0.62, [arc_pts(0.31, 0.5, 0.27, 0.47, 0, 360, 40)])
    g["1"] = (0.46, [[(0.06, 0.22), (0.3, 0.02), (0.3, 1.0)]])
    g["2"] = (0.62, [arc_pts(0.31, 0.29, 0.26, 0.26, 195, 375, 18) + [(0.05, 1.0), (0.6, 1.0)]])
    g["3"] = (0.62, [arc_pts(0.3, 0.265, 0.245, 0.245, 205, 450, 20),
                     arc_pts(0.3, 0.735, 0.265, 0.265, 270, 515, 20)])
    g["4"] = (0.64, [[(0.46, 1.0), (0.46, 0.0), (0.03, 0.68), (0.62, 0.68)]])
    g["5"] = (0.62, [[(0.55, 0.0), (0.12, 0.0), (0.08, 0.45)] + arc_pts(0.3, 0.685, 0.29, 0.31, 222, 512, 22)])
    g["7"] = (0.62, [[(0.03, 0.0), (0.6, 0.0), (0.22, 1.0)]])
    g["T"] = (0.66, [[(0.03, 0.0), (0.63, 0.0)], [(0.33, 0.0), (0.33, 1.0)]])
    g["O"] = (0.8, [arc_pts(0.4, 0.5, 0.36, 0.48, 0, 360, 40)])
    g["V"] = (0.72, [[(0.02, 0.0), (0.36, 1.0), (0.7, 0.0)]])
    g["A"] = (0.74, [[(0.02, 1.0), (0.37, 0.0), (0.72, 1.0)], [(0.15, 0.64), (0.59, 0.64)]])
    g["L"] = (0.58, [[(0.06, 0.0), (0.06, 1.0), (0.56, 1.0)]])
    g["I"] = (0.2, [[(0.1, 0.0), (0.1, 1.0)]])
    g["N"] = (0.72, [[(0.06, 1.0), (0.06, 0.0), (0.66, 1.0), (0.66, 0.0)]])
    g["R"] = (0.68, [[(0.06, 1.0), (0.06, 0.0), (0.34, 0.0)] + arc_pts(0.34, 0.26, 0.26, 0.26, 270, 450, 14)
                     + [(0.06, 0.52)], [(0.34, 0.52), (0.64, 1.0)]])
    return g


GLYPHS = _glyphs()


def text_width(s, size, spacing=0.18):
    return sum((GLYPHS[ch][0] + spacing) * size for ch in s) - spacing * size


def glyph_shape(ch, x, y, size, w):
    """One glyph with its top-left at (x, y), `size` px high, stroke width w."""
    _, strokes = GLYPHS[ch]
    parts = [Path([(x + px * size, y + py * size) for px, py in st], w) for st in strokes]
    return parts[0] if len(parts) == 1 else Union(*parts)


def text_shape(s, cx, cy, size, w, spacing=0.18):
    """A string of stroke glyphs centred on (cx, cy)."""
    x = cx - text_width(s, size, spacing) * 0.5
    y = cy - size * 0.5
    parts = []
    for ch in s:
        parts.append(glyph_shape(ch, x, y, size, w))
        x += (GLYPHS[ch][0] + spacing) * size
    return parts[0] if len(parts) == 1 else Union(*parts)


# ----------------------------------------------------------------------------- canvas


class Canvas:
    def __init__(self, w, h, bg=None):
        self.w, self.h = w, h
        if bg is None:
            self.px = [0.0] * (w * h * 4)
        else:
            r, g, b, a = col(bg)
            self.px = [r * a, g * a, b * a, a] * (w * h)

    def _box(self, shape, pad):
        x0, y0, x1, y1 = shape.bbox()
        x0 = max(0, int(math.floor(x0 - pad)))
        y0 = max(0, int(math.floor(y0 - pad)))
        x1 = min(self.w, int(math.ceil(x1 + pad)) + 1)
        y1 = min(self.h, int(math.ceil(y1 + pad)) + 1)
        return x0, y0, x1, y1

    def fill(self, shape, paint, opacity=1.0, soft=0.0):
        """Paints `shape` with a colour or gradient; `soft` widens the edge ramp (in px)."""
        ramp = max(1.0, soft)
        half = ramp * 0.5
        inv = 1.0 / ramp
        x0, y0, x1, y1 = self._box(shape, half + 1)
        if x0 >= x1 or y0 >= y1:
            return
        sd = shape.sd
        px = self.px
        w = self.w
        solid = not hasattr(paint, "at")
        if solid:
            pr, pg, pb, pa = col(paint)
            pa *= opacity
            pr *= pa
            pg *= pa
            pb *= pa
        else:
            at = paint.at
        smooth = soft > 1.0
        for y in range(y0, y1):
            fy = y + 0.5
            i = (y * w + x0) * 4
            for x in range(x0, x1):
                d = sd(x + 0.5, fy)
                if d >= half:
                    i += 4
                    continue
                if d <= -half:
                    c = 1.0
                else:
                    c = 0.5 - d * inv
                    if smooth:
                        c = c * c * (3.0 - 2.0 * c)
                if solid:
                    a = pa * c
                    r, g, b = pr * c, pg * c, pb * c
                else:
                    qr, qg, qb, qa = at(x + 0.5, fy)
                    a = qa * opacity * c
                    r, g, b = qr * a, qg * a, qb * a
                k = 1.0 - a
                px[i] = r + px[i] * k
                px[i + 1] = g + px[i + 1] * k
                px[i + 2] = b + px[i + 2] * k
                px[i + 3] = a + px[i + 3] * k
                i += 4

    def shadow(self, shape, dx=0.0, dy=4.0, blur=8.0, opacity=0.35, color=(0.12, 0.06, 0.02)):
        self.fill(shape.moved(dx, dy).grown(blur * 0.15), color, opacity, soft=blur)

    def erase(self, shape, soft=0.0):
        """Cuts a shape out (makes it transparent)."""
        ramp = max(1.0, soft)
        half = ramp * 0.5
        x0, y0, x1, y1 = self._box(shape, half + 1)
        sd = shape.sd
        px = self.px
        for y in range(y0, y1):
            fy = y + 0.5
            for x in range(x0, x1):
                d = sd(x + 0.5, fy)
                if d >= half:
                    continue
                keep = 0.0 if d <= -half else 0.5 + d / ramp
                i = (y * self.w + x) * 4
                px[i] *= keep
                px[i + 1] *= keep
                px[i + 2] *= keep
                px[i + 3] *= keep

    def draw(self, other, ox=0, oy=0, opacity=1.0):
        """Composites another canvas over this one at integer offset (ox, oy)."""
        for y in range(other.h):
            ty = y + oy
            if ty < 0 or ty >= self.h:
                continue
            for x in range(other.w):
                tx = x + ox
                if tx < 0 or tx >= self.w:
                    continue
                j = (y * other.w + x) * 4
                a = other.px[j + 3] * opacity
                if a <= 0.0:
                    continue
                i = (ty * self.w + tx) * 4
                k = 1.0 - a
                p = self.px
                q = other.px
                p[i] = q[j] * opacity + p[i] * k
                p[i + 1] = q[j + 1] * opacity + p[i + 1] * k
                p[i + 2] = q[j + 2] * opacity + p[i + 2] * k
                p[i + 3] = a + p[i + 3] * k

    def alpha_mask(self):
        return self.px[3::4]

    def blurred_shadow(self, layer, dx, dy, radius, opacity=0.4, color=(0.1, 0.05, 0.02)):
        """Composites a blurred, tinted copy of layer's alpha (for shadows of complex drawings)."""
        m = box_blur(layer.alpha_mask(), layer.w, layer.h, radius)
        r, g, b, _ = col(color)
        w = self.w
        for y in range(self.h):
            sy = y - dy
            if sy < 0 or sy >= layer.h:
                continue
            for x in range(w):
                sx = x - dx
                if sx < 0 or sx >= layer.w:
                    continue
                a = m[sy * layer.w + sx] * opacity
                if a <= 0.0005:
                    continue
                i = (y * w + x) * 4
                k = 1.0 - a
                p = self.px
                p[i] = r * a + p[i] * k
                p[i + 1] = g * a + p[i + 1] * k
                p[i + 2] = b * a + p[i + 2] * k
                p[i + 3] = a + p[i + 3] * k

    def to_grey(self, dim=1.0, contrast=1.0):
        """Turns the picture grey (for locked versions)."""
        p = self.px
        for i in range(0, len(p), 4):
            a = p[i + 3]
            if a <= 0.0:
                continue
            g = (0.3 * p[i] + 0.59 * p[i + 1] + 0.11 * p[i + 2]) / a
            g = 0.5 + (g - 0.5) * contrast
            g = min(1.0, max(0.0, g * dim)) * a
            p[i] = p[i + 1] = p[i + 2] = g

    def scaled_down(self, f):
        """A copy shrunk by the integer factor f (box filter)."""
        w, h = self.w // f, self.h // f
        out = Canvas(w, h)
        n = 1.0 / (f * f)
        p, q = self.px, out.px
        for y in range(h):
            for x in range(w):
                acc = [0.0, 0.0, 0.0, 0.0]
                for yy in range(f):
                    base = ((y * f + yy) * self.w + x * f) * 4
                    for xx in range(f):
                        j = base + xx * 4
                        acc[0] += p[j]
                        acc[1] += p[j + 1]
                        acc[2] += p[j + 2]
                        acc[3] += p[j + 3]
                i = (y * w + x) * 4
                q[i], q[i + 1], q[i + 2], q[i + 3] = acc[0] * n, acc[1] * n, acc[2] * n, acc[3] * n
        return out

    def save_png(self, path):
        write_png(path, self.w, self.h, self.rgba_bytes())

    def rgba_bytes(self):
        out = bytearray(self.w * self.h * 4)
        p = self.px
        for i in range(0, len(p), 4):
            a = p[i + 3]
            if a <= 0.0005:
                continue
            if a > 1.0:
                a = 1.0
            ia = 1.0 / a
            for c in range(3):
                v = int(p[i + c] * ia * 255.0 + 0.5)
                out[i + c] = 255 if v > 255 else (0 if v < 0 else v)
            out[i + 3] = int(a * 255.0 + 0.5)
        return bytes(out)


def box_blur(mask, w, h, r):
    """Three box blurs in each direction: close to a gaussian of radius r."""
    r = max(1, int(r / 1.7))
    m = list(mask)
    for _ in range(3):
        m = _blur_rows(m, w, h, r)
        m = _transpose(m, w, h)
        m = _blur_rows(m, h, w, r)
        m = _transpose(m, h, w)
    return m


def _blur_rows(m, w, h, r):
    out = [0.0] * (w * h)
    n = 1.0 / (2 * r + 1)
    for y in range(h):
        row = m[y * w:(y + 1) * w]
        acc = 0.0
        for k in range(-r, r + 1):
            if 0 <= k < w:
                acc += row[k]
        base = y * w
        for x in range(w):
            out[base + x] = acc * n
            a = x + r + 1
            b = x - r
            if a < w:
                acc += row[a]
            if b >= 0:
                acc -= row[b]
    return out


def _transpose(m, w, h):
    out = [0.0] * (w * h)
    for y in range(h):
        base = y * w
        for x in range(w):
            out[x * h + y] = m[base + x]
    return out


# ----------------------------------------------------------------------------- PNG


def write_png(path, w, h, rgba):
    stride = w * 4
    raw = bytearray()
    prev = bytes(stride)
    for y in range(h):
        row = rgba[y * stride:(y + 1) * stride]
        sub = bytes((row[i] - (row[i - 4] if i >= 4 else 0)) & 255 for i in range(stride))
        up = bytes((row[i] - prev[i]) & 255 for i in range(stride))
        # pick the filter whose bytes look smallest (the usual sum-of-magnitudes guess)
        best = min(((0, row), (1, sub), (2, up)), key=lambda fr: sum(v if v < 128 else 256 - v for v in fr[1]))
        raw.append(best[0])
        raw += best[1]
        prev = row

    def chunk(tag, data):
        c = struct.pack(">I", len(data)) + tag + data
        return c + struct.pack(">I", zlib.crc32(tag + data) & 0xffffffff)

    png = b"\x89PNG\r\n\x1a\n"
    png += chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, 8, 6, 0, 0, 0))
    png += chunk(b"IDAT", zlib.compress(bytes(raw), 9))
    png += chunk(b"IEND", b"")
    with open(path, "wb") as f:
        f.write(png)
