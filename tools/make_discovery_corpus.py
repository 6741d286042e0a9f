#!/usr/bin/env python3
"""Writes the seed corpus of the discovery-datagram fuzz harness.

    python3 tools/make_discovery_corpus.py            # into fuzz/corpus/discovery_datagram/

The layout is the one documented in src/platform/net/DiscoveryDatagram.h, written out here a
second time on purpose: the unit tests decode every file and re-encode it, so a drift between
this writer and the game's encoder shows up as a failing test. The output is the same bytes on
every run.
"""

import os
import struct
import sys

MAGIC = b"TVLD"
FORMAT_VERSION = 1
BROADCAST_KEY = 1111
VERSION_CODE = 1

# (file name, key, version, sub-version, game port, text)
SEEDS = [
    ("host_ascii.bin", BROADCAST_KEY, VERSION_CODE, 0, 7777, "Player's Game"),
    ("host_empty_text.bin", BROADCAST_KEY, VERSION_CODE, 0, 0, ""),
    ("host_multibyte.bin", BROADCAST_KEY, VERSION_CODE, 3, 7777, "Zoë 🎮 Łukasz €'s Game"),
    ("other_key_negative.bin", -1, 2, -1, 65535, "Unknown's Game"),
    ("longest_text.bin", BROADCAST_KEY, VERSION_CODE, 0, 7777, "a" * 1023),
]


def datagram(key, version, sub_version, port, text):
    body = text.encode("utf-8")
    return MAGIC + struct.pack(">BiiiHH", FORMAT_VERSION, key, version, sub_version, port, len(body)) + body


def main():
    root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(root, "fuzz", "corpus", "discovery_datagram")
    os.makedirs(out, exist_ok=True)
    for name, key, version, sub_version, port, text in SEEDS:
        with open(os.path.join(out, name), "wb") as f:
            f.write(datagram(key, version, sub_version, port, text))
    print(f"wrote {len(SEEDS)} datagrams to {out}")


if __name__ == "__main__":
    main()
