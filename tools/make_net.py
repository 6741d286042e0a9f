#!/usr/bin/env python3
"""Writes the network templates: the networked player (assets/templates/NetworkPlayer.json), the
object the session layer makes for every connection, on every device, with its network identity,
the game's player controller and the byte-array transmitter; and the lobby's network manager
(assets/templates/NetworkManager.json) with the connection handling and the LAN discovery."""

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


def network_manager():
    """The lobby's network objects: kept across scene loads by the menu, found again by the tag."""
    return {
        "objects": [
            {
                "name": "NetworkManager",
                "tag": "NetworkManager",
                "components": [
                    {"type": "MyNetworkManager", "networkPort": 7777, "maxConnections": 16},
                    {"type": "MyNetworkDiscovery", "broadcastInterval": 1.0, "broadcastSubVersion": 1},
                ],
            }
        ]
    }


def write(path, data):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w", encoding="utf-8") as f:
        json.dump(data, f, indent=1, ensure_ascii=False)
        f.write("\n")


def outputs():
    return ["templates/NetworkPlayer.json", "templates/NetworkManager.json"]


def main(argv=()):
    write(os.path.join(ASSETS, "templates", "NetworkPlayer.json"), player())
    write(os.path.join(ASSETS, "templates", "NetworkManager.json"), network_manager())


if __name__ == "__main__":
    main(sys.argv[1:])
