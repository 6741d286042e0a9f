#!/usr/bin/env python3
"""One picture of every catalogue level in the middle of a round, for looking the levels over.

    python3 tools/contact_sheet.py [--game build/bin/tovalinn] [--frames 400] [--out levels.png] [SCENE ...]

Starts the game once per level (`--level SCENE --frames N --screenshot`, under the offscreen video
driver, with a throwaway profile), shrinks each picture to a quarter and tiles them four across,
the scene's name under each. Python standard library only (the PNG reading and writing is here).
"""

import argparse
import os
import shutil
import struct
import subprocess
import sys
import tempfile
import zlib

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import catalogue  # noqa: E402

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))


def read_png(path):
    """(width, height, rows of RGB bytes) of an 8-bit RGB or RGBA picture without interlacing."""
    data = open(path, "rb").read()
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        raise ValueError("%s is not a PNG picture" % path)
    pos, idat, w, h, channels = 8, b"", 0, 0, 0
    while pos < len(data):
        n, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + n]
        if kind == b"IHDR":
            w, h, depth, ctype, _, _, interlace = struct.unpack(">IIBBBBB", body)
            if depth != 8 or ctype not in (2, 6) or interlace:
                raise ValueError("%s: only 8-bit RGB(A) pictures without interlacing" % path)
            channels = 3 if ctype == 2 else 4
        elif kind == b"IDAT":
            idat += body
        pos += 12 + n
    raw = zlib.decompress(idat)
    stride = w * channels
    rows, prev = [], bytearray(stride)
    for y in range(h):
        f = raw[y * (stride + 1)]
        line = bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for i in range(stride):
            a = line[i - channels] if i >= channels else 0
            b = prev[i]
            c = prev[i - channels] if i >= channels else 0
            if f == 1:
                line[i] = (line[i] + a) & 255
            elif f == 2:
                line[i] = (line[i] + b) & 255
            elif f == 3:
                line[i] = (line[i] + (a + b) // 2) & 255
            elif f == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                line[i] = (line[i] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
        prev = line
        rows.append(bytes(line) if channels == 3 else bytes(v for k, v in enumerate(line) if k % 4 != 3))
    return w, h, rows


def shrink(w, h, rows, factor):
    """Every factor-th pixel's box averaged."""
    out = []
    for y in range(0, h - factor + 1, factor):
        line = bytearray()
        for x in range(0, w - factor + 1, factor):
            for ch in range(3):
                s = 0
                for dy in range(0, factor, 2):
                    r = rows[y + dy]
                    for dx in range(0, factor, 2):
                        s += r[(x + dx) * 3 + ch]
                line.append(s // ((factor // 2) * (factor // 2) or 1))
        out.append(bytes(line))
    return w // factor, h // factor, out


def ppm_rows(ppm):
    """(width, height, rows) of a binary 8-bit PPM."""
    fields, pos = [], 2
    while len(fields) < 3:
        while ppm[pos:pos + 1].isspace():
            pos += 1
        end = pos
        while not ppm[end:end + 1].isspace():
            end += 1
        fields.append(int(ppm[pos:end]))
        pos = end
    pixels = ppm[pos + 1:]
    w, h = fields[0], fields[1]
    return w, h, [pixels[y * w * 3:(y + 1) * w * 3] for y in range(h)]


def shrunk_picture(path, factor):
    """The picture at 1/factor size. The PNG is read by ImageMagick's convert when it can (much faster
    than the reader here), else here."""
    convert = shutil.which("convert")
    if convert:
        r = subprocess.run([convert, path, "ppm:-"], capture_output=True)
        if r.returncode == 0 and r.stdout[:2] == b"P6":
            return shrink(*ppm_rows(r.stdout), factor)
    return shrink(*read_png(path), factor)


def write_png(path, w, h, rows):
    raw = b"".join(b"\x00" + r for r in rows)

    def chunk(kind, body):
        return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body) & 0xffffffff)
    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, 8, 2, 0, 0, 0)) +
                chunk(b"IDAT", zlib.compress(raw, 6)) + chunk(b"IEND", b""))


def main(argv):
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--game", default=os.path.join(ROOT, "build", "bin", "tovalinn"))
    ap.add_argument("--frames", type=int, default=300)
    ap.add_argument("--out", default="levels.png")
    ap.add_argument("--columns", type=int, default=4)
    ap.add_argument("scenes", nargs="*")
    args = ap.parse_args(argv)
    scenes = args.scenes or [lv.scene for lv in catalogue.load()]
    env = dict(os.environ, SDL_VIDEODRIVER="offscreen")
    with tempfile.TemporaryDirectory() as tmp:
        shots = [os.path.join(tmp, "%02d.png" % i) for i in range(len(scenes))]
        runs = []
        for i, scene in enumerate(scenes):  # a few games at a time
            runs.append((scene, subprocess.Popen(
                [args.game, "--level", scene, "--frames", str(args.frames), "--screenshot", shots[i],
                 "--profile", os.path.join(tmp, "profile%02d" % i), "--vsync", "off"],
                env=env, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)))
            if len(runs) >= 4 or i == len(scenes) - 1:
                for name, p in runs:
                    out = p.communicate()[0]
                    if p.returncode != 0:
                        raise SystemExit("contact_sheet: %s did not give a picture:\n%s" % (name, out))
                runs = []
        tiles = []
        for scene, shot in zip(scenes, shots):
            if not os.path.exists(shot):
                raise SystemExit("contact_sheet: no picture of %s" % scene)
            tiles.append(shrunk_picture(shot, 4))
    tw, th = tiles[0][0], tiles[0][1]
    cols = args.columns
    gap = 4
    rows_n = (len(tiles) + cols - 1) // cols
    W, H = cols * tw + (cols + 1) * gap, rows_n * th + (rows_n + 1) * gap
    canvas = [bytearray(b"\x20" * (W * 3)) for _ in range(H)]
    for i, (w, h, rows) in enumerate(tiles):
        ox = gap + (i % cols) * (tw + gap)
        oy = gap + (i // cols) * (th + gap)
        for y in range(min(h, th)):
            canvas[oy + y][ox * 3:(ox + min(w, tw)) * 3] = rows[y][:min(w, tw) * 3]
    write_png(args.out, W, H, [bytes(r) for r in canvas])
    print("wrote %s (%d levels, %dx%d)" % (args.out, len(tiles), W, H))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
