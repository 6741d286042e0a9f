"""Low-poly solids for the model kit (tools/make_models.py): lathed, extruded, lofted and bevelled
shapes with one flat colour per face, in glTF's right-handed space (y up, the front towards +z).

Every shape is a closed solid made of `Part`s. A part is a list of triangles, each three points and
a colour; shapes are built from rings of points joined by quads (a loft), which covers the lathe (a
profile turned around the y axis), the extrusion (a polygon pushed along an axis) and the bevelled
box (an extruded chamfered rectangle with inset ends). After building, a part checks its signed
volume and turns every triangle over if it came out inside out, so every face points outwards.

Python 3 standard library only. Coordinates are rounded to 1/10000 when written (tools/gltfwrite.py),
so the files are the same bytes on every run.
"""

import math

TAU = 2 * math.pi

# ----------------------------------------------------------------------------- vectors


def add(a, b):
    return (a[0] + b[0], a[1] + b[1], a[2] + b[2])


def sub(a, b):
    return (a[0] - b[0], a[1] - b[1], a[2] - b[2])


def mul(a, s):
    return (a[0] * s, a[1] * s, a[2] * s)


def cross(a, b):
    return (a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0])


def dot(a, b):
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]


def length(a):
    return math.sqrt(dot(a, a))


def rotation(rx=0.0, ry=0.0, rz=0.0):
    """A 3x3 matrix (rows) turning by rz about z, then rx about x, then ry about y (degrees)."""
    def rot_x(a):
        c, s = math.cos(a), math.sin(a)
        return ((1, 0, 0), (0, c, -s), (0, s, c))

    def rot_y(a):
        c, s = math.cos(a), math.sin(a)
        return ((c, 0, s), (0, 1, 0), (-s, 0, c))

    def rot_z(a):
        c, s = math.cos(a), math.sin(a)
        return ((c, -s, 0), (s, c, 0), (0, 0, 1))

    def matmul(m, n):
        return tuple(tuple(sum(m[i][k] * n[k][j] for k in range(3)) for j in range(3)) for i in range(3))

    return matmul(rot_y(math.radians(ry)), matmul(rot_x(math.radians(rx)), rot_z(math.radians(rz))))


def apply(m, p):
    return (dot(m[0], p), dot(m[1], p), dot(m[2], p))


# ----------------------------------------------------------------------------- parts


class Part:
    """A closed solid: triangles ((a, b, c), colour) with colour an (r, g, b) tuple 0..255."""

    def __init__(self, tris=None):
        self.tris = tris or []

    def tri(self, a, b, c, col):
        n = cross(sub(b, a), sub(c, a))
        if dot(n, n) > 1e-14:
            self.tris.append(((a, b, c), col))

    def quad(self, a, b, c, d, col):
        self.tri(a, b, c, col)
        self.tri(a, c, d, col)

    def volume(self):
        return sum(dot(a, cross(b, c)) for (a, b, c), _ in self.tris) / 6.0

    def orient(self):
        """Turns every triangle over when the solid came out inside out."""
        if self.volume() < 0:
            self.tris = [((a, c, b), col) for (a, b, c), col in self.tris]
        return self

    def map(self, fn):
        return Part([((fn(a), fn(b), fn(c)), col) for (a, b, c), col in self.tris]).orient()

    def move(self, x=0.0, y=0.0, z=0.0):
        return self.map(lambda p: (p[0] + x, p[1] + y, p[2] + z))

    def turn(self, rx=0.0, ry=0.0, rz=0.0):
        m = rotation(rx, ry, rz)
        return self.map(lambda p: apply(m, p))

    def scale(self, sx, sy=None, sz=None):
        sy = sx if sy is None else sy
        sz = sx if sz is None else sz
        return self.map(lambda p: (p[0] * sx, p[1] * sy, p[2] * sz))

    def mirror_x(self):
        return self.map(lambda p: (-p[0], p[1], p[2]))

    def recolor(self, col):
        return Part([(t, col) for t, _ in self.tris])

    def bounds(self):
        pts = [p for t, _ in self.tris for p in t]
        return (tuple(min(p[i] for p in pts) for i in range(3)), tuple(max(p[i] for p in pts) for i in range(3)))


def loft(rings, col, cap_start=True, cap_end=True, colors=None):
    """Joins rings of points (all of the same count, each closed) with quads; caps the first and
    the last ring with a fan from its centre. `colors` (one per band between rings) overrides
    `col` band by band; a callable colors(band, segment) colours face by face."""
    p = Part()
    n = len(rings[0])
    for r in range(len(rings) - 1):
        for s in range(n):
            if callable(colors):
                c = colors(r, s)
            elif colors:
                c = colors[min(r, len(colors) - 1)]
            else:
                c = col
            a, b = rings[r][s], rings[r][(s + 1) % n]
            cc, d = rings[r + 1][(s + 1) % n], rings[r + 1][s]
            p.quad(a, b, cc, d, c)
    # A cap wound like its ring faces along the direction the rings advance: right for the last
    # ring, backwards for the first, so the first cap is wound the other way round.
    for ring, on, first in ((rings[0], cap_start, True), (rings[-1], cap_end, False)):
        if not on:
            continue
        centre = (0.0, 0.0, 0.0)
        for q in ring:
            centre = add(centre, mul(q, 1.0 / n))
        if callable(colors):
            cap = colors(0 if first else len(rings) - 2, -1)
        elif colors:
            cap = colors[0] if first else colors[-1]
        else:
            cap = col
        if _convex(ring):
            # a fan from the first corner: two triangles fewer than one from the centre
            for s in range(1, n - 1):
                if first:
                    p.tri(ring[0], ring[s + 1], ring[s], cap)
                else:
                    p.tri(ring[0], ring[s], ring[s + 1], cap)
            continue
        for s in range(n):
            if first:
                p.tri(centre, ring[(s + 1) % n], ring[s], cap)
            else:
                p.tri(centre, ring[s], ring[(s + 1) % n], cap)
    return p.orient()


def _convex(ring):
    """Whether a flat closed ring of points turns the same way at every corner."""
    pts = []
    for q in ring:
        if not pts or length(sub(q, pts[-1])) > 1e-9:
            pts.append(q)
    if len(pts) > 1 and length(sub(pts[0], pts[-1])) < 1e-9:
        pts.pop()
    if len(pts) < 3:
        return False
    total = (0.0, 0.0, 0.0)
    for i in range(len(pts)):
        total = add(total, cross(pts[i], pts[(i + 1) % len(pts)]))
    turns = [dot(cross(sub(pts[i], pts[i - 1]), sub(pts[(i + 1) % len(pts)], pts[i])), total) for i in range(len(pts))]
    return all(t > 1e-12 for t in turns) and len(pts) == len(ring)


def closed_loft(rings, col, colors=None):
    """Joins rings into a ring of rings (a torus-like solid, no caps)."""
    return loft(rings + [rings[0]], col, cap_start=False, cap_end=False, colors=colors)


def torus(major, minor, col, segments=10, sides=5):
    """A ring lying in the x/z plane around the y axis."""
    rings = []
    for i in range(segments):
        a = TAU * i / segments
        c, s = math.cos(a), math.sin(a)
        rings.append([((major + minor * math.cos(TAU * j / sides)) * c, minor * math.sin(TAU * j / sides),
                       -(major + minor * math.cos(TAU * j / sides)) * s) for j in range(sides)])
    return closed_loft(rings, col)


def tube(path, radius, col, sides=6, normal=(0.0, 0.0, 1.0), colors=None, caps=True):
    """A round bar along a path of points; `radius` is a number or one per point. The path lies
    roughly in the plane with that normal (the rings are built from it)."""
    radii = radius if isinstance(radius, (list, tuple)) else [radius] * len(path)
    rings = []
    for i, p in enumerate(path):
        a = path[max(i - 1, 0)]
        b = path[min(i + 1, len(path) - 1)]
        t = sub(b, a)
        t = mul(t, 1.0 / length(t))
        u = cross(t, normal)
        if length(u) < 1e-6:
            u = cross(t, (1.0, 0.0, 0.0))
        u = mul(u, 1.0 / length(u))
        v = cross(u, t)
        r = radii[i]
        rings.append([add(p, add(mul(u, r * math.cos(TAU * j / sides)), mul(v, r * math.sin(TAU * j / sides))))
                      for j in range(sides)])
    return loft(rings, col, cap_start=caps and radii[0] > 0, cap_end=caps and radii[-1] > 0, colors=colors)


def lathe(profile, segments, col, colors=None, phase=0.0):
    """Turns a profile [(radius, y), ...] (bottom to top) around the y axis. A radius of 0 closes
    that end to a point; other ends get a flat cap. `phase` turns the rings (in segments)."""
    rings = []
    for r, y in profile:
        ring = []
        for s in range(segments):
            a = TAU * (s + phase) / segments
            ring.append((r * math.cos(a), y, -r * math.sin(a)))
        rings.append(ring)
    return loft(rings, col, cap_start=profile[0][0] > 0, cap_end=profile[-1][0] > 0, colors=colors)


def extrude(poly, depth, col, axis="z", bevel=0.0, colors=None):
    """Pushes a polygon [(u, v), ...] (counter-clockwise, star-shaped about its centre) out to
    `depth`, centred: along z the polygon is in x/y; along x it is in z/y; along y in x/z. With
    `bevel`, the ends are inset by that much behind a chamfer."""
    h = depth / 2.0

    def place(u, v, w):
        if axis == "z":
            return (u, v, w)
        if axis == "x":
            return (w, v, u)
        return (u, w, v)

    def inset(amount):
        cx = sum(u for u, _ in poly) / len(poly)
        cy = sum(v for _, v in poly) / len(poly)
        out = []
        for u, v in poly:
            du, dv = u - cx, v - cy
            d = math.hypot(du, dv) or 1.0
            out.append((u - du / d * amount, v - dv / d * amount))
        return out

    if bevel > 0:
        small = inset(bevel)
        layers = [(small, -h), (poly, -h + bevel), (poly, h - bevel), (small, h)]
    else:
        layers = [(poly, -h), (poly, h)]
    rings = [[place(u, v, w) for u, v in pts] for pts, w in layers]
    return loft(rings, col, colors=colors)


def chamfered_rect(hx, hy, c):
    c = min(c, hx * 0.49, hy * 0.49)
    return [(hx, -hy + c), (hx, hy - c), (hx - c, hy), (-hx + c, hy), (-hx, hy - c), (-hx, -hy + c),
            (-hx + c, -hy), (hx - c, -hy)]


def box(w, h, d, col, bevel=0.0, at=(0.0, 0.0, 0.0)):
    """A box w x h x d centred at `at`; with `bevel` every edge is chamfered by that much."""
    if bevel <= 0:
        poly = [(w / 2, -h / 2), (w / 2, h / 2), (-w / 2, h / 2), (-w / 2, -h / 2)]
        return extrude(poly, d, col).move(*at)
    b = min(bevel, w * 0.45, h * 0.45, d * 0.45)
    outer = chamfered_rect(w / 2, h / 2, b)
    inner = chamfered_rect(w / 2 - b, h / 2 - b, 0.0001)
    hz = d / 2
    rings = [[(u, v, -hz) for u, v in inner], [(u, v, -hz + b) for u, v in outer],
             [(u, v, hz - b) for u, v in outer], [(u, v, hz) for u, v in inner]]
    return loft(rings, col).move(*at)


def cylinder(r, h, col, segments=8, at=(0.0, 0.0, 0.0)):
    """Upright, from y = 0 to h, moved to `at`."""
    return lathe([(r, 0.0), (r, h)], segments, col).move(*at)


def cone(r, h, col, segments=8, at=(0.0, 0.0, 0.0)):
    return lathe([(r, 0.0), (0.0, h)], segments, col).move(*at)


def sphere(r, col, segments=8, rings=5, at=(0.0, 0.0, 0.0), squash=1.0):
    profile = [(0.0 if i in (0, rings) else r * math.sin(math.pi * i / rings), -r * squash * math.cos(math.pi * i / rings))
               for i in range(rings + 1)]
    return lathe(profile, segments, col, phase=0.5).move(*at)


def star(points, outer, inner):
    """A star polygon in x/y, first point up."""
    out = []
    for i in range(points * 2):
        a = math.pi / 2 + math.pi * i / points
        r = outer if i % 2 == 0 else inner
        out.append((r * math.cos(a), r * math.sin(a)))
    return out


def ngon(n, r, phase=0.0):
    return [(r * math.cos(TAU * (i + phase) / n), r * math.sin(TAU * (i + phase) / n)) for i in range(n)]


def beam(a, b, thickness, col):
    """A square bar from point a to point b."""
    d = sub(b, a)
    ln = length(d)
    part = box(thickness, ln, thickness, col).move(0, ln / 2, 0)
    # turn +y onto d: about z by the tilt, then about y by the heading
    tilt = math.degrees(math.acos(max(-1.0, min(1.0, d[1] / ln))))
    heading = math.degrees(math.atan2(d[0], d[2])) if abs(d[0]) + abs(d[2]) > 1e-9 else 0.0
    return part.turn(rx=tilt).turn(ry=heading).move(*a)


class Model:
    """A kit model: its parts (all closed solids)."""

    def __init__(self, *parts):
        self.parts = []
        for p in parts:
            self.add(p)

    def add(self, *parts):
        for p in parts:
            if isinstance(p, Model):
                self.parts += p.parts
            elif isinstance(p, (list, tuple)):
                self.add(*p)
            else:
                self.parts.append(p)
        return self

    def triangles(self):
        return [t for p in self.parts for t in p.tris]

    def map(self, fn_name, *args, **kw):
        return Model(*[getattr(p, fn_name)(*args, **kw) for p in self.parts])

    def bounds(self):
        bs = [p.bounds() for p in self.parts if p.tris]
        return (tuple(min(b[0][i] for b in bs) for i in range(3)), tuple(max(b[1][i] for b in bs) for i in range(3)))
