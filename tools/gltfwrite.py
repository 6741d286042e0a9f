"""Writes a flat-shaded, vertex-coloured mesh as a binary glTF 2.0 file (.glb).

One node, one mesh, one triangle primitive with POSITION, NORMAL (each face's own normal, so the
facets stay flat even under smooth shading) and COLOR_0 (normalised unsigned bytes, RGBA), one
white material. Vertices that agree in position, normal and colour are shared. Every number is
rounded before it is packed and the JSON is written with a fixed key order, so the same triangles
give the same bytes on every run.
"""

import json
import math
import struct


def _r(v):
    v = round(v, 4)
    return 0.0 if v == 0 else v  # no "-0.0"


def _normal(a, b, c):
    u = (b[0] - a[0], b[1] - a[1], b[2] - a[2])
    v = (c[0] - a[0], c[1] - a[1], c[2] - a[2])
    n = (u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2], u[0] * v[1] - u[1] * v[0])
    ln = math.sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2])
    if ln < 1e-10:
        return (0.0, 0.0, 0.0)
    return tuple(_r(x / ln) for x in n)


def encode(name, triangles):
    """The .glb bytes for `triangles`: [((a, b, c), (r, g, b)), ...], counter-clockwise seen
    from outside, colours 0..255."""
    index_of = {}
    verts = []
    indices = []
    for (a, b, c), col in triangles:
        pa, pb, pc = (tuple(_r(x) for x in p) for p in (a, b, c))
        if pa == pb or pb == pc or pa == pc:
            continue
        n = _normal(pa, pb, pc)
        if n == (0.0, 0.0, 0.0):
            continue
        for p in (pa, pb, pc):
            key = (p, n, tuple(col))
            i = index_of.get(key)
            if i is None:
                i = len(verts)
                index_of[key] = i
                verts.append(key)
            indices.append(i)
    if not indices:
        raise ValueError("%s: no triangles" % name)

    pos = b"".join(struct.pack("<3f", *p) for p, _, _ in verts)
    nor = b"".join(struct.pack("<3f", *n) for _, n, _ in verts)
    col = b"".join(struct.pack("<4B", c[0], c[1], c[2], 255) for _, _, c in verts)
    wide = len(verts) > 65535
    idx = b"".join(struct.pack("<I" if wide else "<H", i) for i in indices)
    idx += b"\0" * (-len(idx) % 4)
    views = []
    offset = 0
    blob = b""
    for data, target in ((pos, 34962), (nor, 34962), (col, 34962), (idx, 34963)):
        views.append({"buffer": 0, "byteOffset": offset, "byteLength": len(data), "target": target})
        blob += data
        offset += len(data)
    # struct rounds to float32: the bounds are taken from what was packed
    packed = [struct.unpack("<3f", struct.pack("<3f", *p)) for p, _, _ in verts]
    lo = [min(p[k] for p in packed) for k in range(3)]
    hi = [max(p[k] for p in packed) for k in range(3)]
    doc = {
        "asset": {"version": "2.0", "generator": "tovalinn tools/make_models.py"},
        "scene": 0,
        "scenes": [{"nodes": [0]}],
        "nodes": [{"name": name, "mesh": 0}],
        "meshes": [{"name": name, "primitives": [{
            "attributes": {"POSITION": 0, "NORMAL": 1, "COLOR_0": 2}, "indices": 3, "material": 0, "mode": 4}]}],
        "materials": [{"name": "vertex colour", "pbrMetallicRoughness": {
            "baseColorFactor": [1.0, 1.0, 1.0, 1.0], "metallicFactor": 0.0, "roughnessFactor": 1.0}}],
        "accessors": [
            {"bufferView": 0, "componentType": 5126, "count": len(verts), "type": "VEC3",
             "min": [_r(v) for v in lo], "max": [_r(v) for v in hi]},
            {"bufferView": 1, "componentType": 5126, "count": len(verts), "type": "VEC3"},
            {"bufferView": 2, "componentType": 5121, "normalized": True, "count": len(verts), "type": "VEC4"},
            {"bufferView": 3, "componentType": 5125 if wide else 5123, "count": len(indices), "type": "SCALAR"},
        ],
        "bufferViews": views,
        "buffers": [{"byteLength": len(blob)}],
    }
    text = json.dumps(doc, separators=(",", ":"), sort_keys=True).encode("utf-8")
    text += b" " * (-len(text) % 4)
    body = struct.pack("<II", len(text), 0x4E4F534A) + text + struct.pack("<II", len(blob), 0x004E4942) + blob
    return struct.pack("<III", 0x46546C67, 2, 12 + len(body)) + body


def write(path, name, triangles):
    data = encode(name, triangles)
    with open(path, "wb") as f:
        f.write(data)
    return len(data)


def triangle_count(triangles):
    """How many triangles encode() keeps (it drops ones that collapse when rounded)."""
    n = 0
    for (a, b, c), _ in triangles:
        pa, pb, pc = (tuple(_r(x) for x in p) for p in (a, b, c))
        if pa == pb or pb == pc or pa == pc or _normal(pa, pb, pc) == (0.0, 0.0, 0.0):
            continue
        n += 1
    return n
