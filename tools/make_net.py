#!/usr/bin/env python3
"""Writes the networked player template (assets/templates/NetworkPlayer.json): the object the
session layer makes for every connection, on every device, with its network identity, the game's
player controller and the byte-array transmitter."""

import json
import os
import sys

ASSETS = os.path.join(os.path.dirname(os.path.dirname(os.path.abspath(__file__))), "assets")


def player():
    return {
        "objects": [
            {
                "name": "NetworkPlayer",
                "components": [
                    {"type": "NetworkIdentity"},
                    {"type": "GameClientController", "PlayerUnit": "NetworkPlayer/PlayerUnit"},
                    {"type": "NetworkTransmitter"},
                ],
                "children": [{"name": "PlayerUnit"}],
            }
        ]
    }


def write(path, data):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w", encoding="utf-8") as f:
        json.dump(data, f, indent=1, ensure_ascii=False)
        f.write("\n")


def outputs():
    return ["templates/NetworkPlayer.json"]


def main(argv=()):
    write(os.path.join(ASSETS, "templates", "NetworkPlayer.json"), player())


if __name__ == "__main__":
    main(sys.argv[1:])
