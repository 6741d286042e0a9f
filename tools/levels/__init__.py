"""The hand-made level scenes, one module per level (see common.py)."""

import importlib

# catalogue scene -> module in this folder
MODULES = {
    "com.quillfen.tovalinn.samurailevel": "tang_shi",
    "Trick or Treats": "trick_or_treats",
    "com.quillfen.tovalinn.westerncity": "high_noon",
    "Christmas": "silent_night",
    "Christmas free": "christmas_morning",
    "com.quillfen.tovalinn.tortuga": "tortuga",
    "PirateBay": "pirate_bay",
    "North_Pole": "north_pole",
    "Graveyard Party": "graveyard_party",
    "com.quillfen.tovalinn.westernsmall": "western_town",
    "Plimsa_1": "busy_streets",
    "Big Map": "big_map",
    "Eat Pray Hunt": "eat_pray_hunt",
    "com.quillfen.tovalinn.rubyvillage": "ruby_village",
    "CloudsNeighborhood": "clouds",
}


def builder(scene):
    name = MODULES.get(scene)
    if not name:
        return None
    return importlib.import_module("levels." + name).build
