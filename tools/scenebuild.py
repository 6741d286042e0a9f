"""Small helpers for writing scene files of the game from Python (used by make_levels.py).

An object is a dict in the scene-file format: name, position, rotation (Euler degrees), scale,
layer, tag, active, components, children. Colours are (r, g, b) tuples 0..1 or "#rrggbb".
"""

import json


def color(c):
    if isinstance(c, str):
        return c
    return [round(float(v), 4) for v in c]


def vec(v):
    return [round(float(x), 4) for x in v]


def obj(name, pos=(0, 0, 0), rot=None, scale=None, children=None, components=None, tag=None, layer=None,
        active=None):
    o = {"name": name}
    if tag:
        o["tag"] = tag
    if layer:
        o["layer"] = layer
    if active is not None:
        o["active"] = active
    o["position"] = vec(pos)
    if rot is not None:
        o["rotation"] = vec(rot)
    if scale is not None:
        o["scale"] = vec(scale) if isinstance(scale, (list, tuple)) else float(scale)
    if components:
        o["components"] = components
    if children:
        o["children"] = children
    return o


def renderer(mesh, col, smooth=None, shadows=True):
    c = {"type": "MeshRenderer", "mesh": mesh, "color": color(col)}
    if smooth is not None:
        c["smooth"] = smooth
    if not shadows:
        c["castShadows"] = False
    return c


def prim(name, mesh, pos, size, col, rot=None, smooth=None, extra=None, shadows=True):
    """A visible primitive: `size` is its scale (a cube of size (2, 1, 1) is 2 wide)."""
    comps = [renderer(mesh, col, smooth if smooth is not None else mesh in ("sphere", "capsule", "cylinder", "cone"),
                      shadows)]
    if extra:
        comps += extra
    return obj(name, pos, rot, size, components=comps)


def box_collider(center, size, trigger=False):
    c = {"type": "BoxCollider", "center": vec(center), "size": vec(size)}
    if trigger:
        c["isTrigger"] = True
    return c


def sphere_collider(center, radius):
    return {"type": "SphereCollider", "center": vec(center), "radius": float(radius)}


def bounds_of(parts):
    """Axis-aligned box around a list of primitives (ignores rotation beyond a safe margin)."""
    mn = [1e9] * 3
    mx = [-1e9] * 3
    for p in parts:
        pos = p.get("position", [0, 0, 0])
        s = p.get("scale", 1.0)
        if not isinstance(s, list):
            s = [s, s, s]
        half = [abs(v) / 2 for v in s]
        if "rotation" in p:
            r = max(half)
            half = [r, r, r]
        mesh = p["components"][0].get("mesh", "cube") if p.get("components") else "cube"
        if mesh in ("cylinder", "capsule"):
            half[1] = abs(s[1])  # height 2 at scale 1
        for i in range(3):
            mn[i] = min(mn[i], pos[i] - half[i])
            mx[i] = max(mx[i], pos[i] + half[i])
    return mn, mx


def target(name, pos, parts, rot=None, extra=None, tag=None):
    """A hunt target: a top object with one box collider around its parts (the parts have none)."""
    mn, mx = bounds_of(parts)
    center = [(a + b) / 2 for a, b in zip(mn, mx)]
    size = [max(0.2, b - a) for a, b in zip(mn, mx)]
    comps = [box_collider(center, size)] + (extra or [])
    return obj(name, pos, rot, children=parts, components=comps, tag=tag)


def write_scene(path, objects):
    with open(path, "w", encoding="utf-8") as f:
        json.dump({"objects": objects}, f, indent=1, ensure_ascii=False)
        f.write("\n")
