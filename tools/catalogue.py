"""The level catalogue, read from its one source: assets/levels/catalogue.json.

The game compiles the same file into levelCatalogue() (cmake/LevelCatalogue.cmake); the tools read
it here, so a level's scene name and picture are written down once.
"""

import json
import os
from collections import namedtuple

PATH = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "assets", "levels", "catalogue.json")

Level = namedtuple("Level", "title difficulty scene picture special")

FIELDS = ("title", "difficulty", "scene", "picture")


class CatalogueError(Exception):
    pass


def load(path=PATH):
    """The levels in menu order; a malformed file raises CatalogueError naming the entry."""
    with open(path, encoding="utf-8") as f:
        data = json.load(f)
    rows = data.get("levels") if isinstance(data, dict) else None
    if not isinstance(rows, list) or not rows:
        raise CatalogueError("%s: no list \"levels\"" % path)
    levels, scenes = [], set()
    for number, row in enumerate(rows, 1):
        for field in FIELDS:
            if not isinstance(row.get(field), str) or not row[field]:
                raise CatalogueError("%s: level %d: \"%s\" must be a text" % (path, number, field))
        if "special" not in row:
            raise CatalogueError("%s: level %d: no \"special\" (null for a regular level)" % (path, number))
        if row["special"] is not None and not isinstance(row["special"], str):
            raise CatalogueError("%s: level %d: \"special\" must be a text or null" % (path, number))
        if row["scene"] in scenes:
            raise CatalogueError("%s: level %d: the scene \"%s\" is already in the catalogue"
                                 % (path, number, row["scene"]))
        scenes.add(row["scene"])
        levels.append(Level(row["title"], row["difficulty"], row["scene"], row["picture"], row["special"]))
    return levels
