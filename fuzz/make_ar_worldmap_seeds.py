#!/usr/bin/env python3
"""Writes the seed world maps of the ar_worldmap harness (fuzz/corpus/ar_worldmap/).

The layout is the one src/platform/ar/ArWorldMap.h describes; tests/ar/worldmap_seed_test.cpp
checks that the game reads these files. Run from the repository root: python3 fuzz/make_ar_worldmap_seeds.py
"""
import os
import struct
import zlib


def world_map(anchors, points):
    payload = struct.pack("<3f3f", 0.0, 0.3, -1.0, 2.0, 0.8, 1.6)           # centre, extent
    payload += struct.pack("<3f4f", 0.0, 1.4, 0.6, 0.0, 0.0, 0.0, 1.0)       # frame in the room
    payload += struct.pack("<I", len(anchors))
    for ident, pos, centre, extent in anchors:
        payload += struct.pack("<B", len(ident)) + ident.encode("ascii")
        payload += struct.pack("<3f4f3f3f", *pos, 0.0, 0.0, 0.0, 1.0, *centre, *extent)
    payload += struct.pack("<I", len(points))
    for p in points:
        payload += struct.pack("<3f", *p)
    head = b"TVWM" + struct.pack("<HHI", 1, 0, len(payload))
    body = head + payload
    return body + struct.pack("<I", zlib.crc32(body) & 0xFFFFFFFF)


def main():
    out = os.path.join(os.path.dirname(os.path.abspath(__file__)), "corpus", "ar_worldmap")
    os.makedirs(out, exist_ok=True)
    table = ("5F3A9C21-7D4B-4E10-9A2C-0123456789AB", (0.0, -0.65, -1.8), (0.0, 0.0, 0.0), (1.2, 0.0, 0.8))
    floor = ("0B1C2D3E-4F50-4A61-8B72-C3D4E5F60718", (0.3, -1.4, -1.5), (0.1, 0.0, -0.2), (2.5, 0.0, 1.75))
    grid = [(-0.6 + 0.1 * i, -0.65, -2.2 + 0.1 * j) for i in range(13) for j in range(9)]
    with open(os.path.join(out, "table.bin"), "wb") as f:
        f.write(world_map([table, floor], grid))
    with open(os.path.join(out, "empty.bin"), "wb") as f:
        f.write(world_map([], []))


if __name__ == "__main__":
    main()
