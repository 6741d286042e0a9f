"""The names of the pictures and sounds the tools make, taken from the generators themselves.

The interface writers (make_ui.py, make_menu.py) use a picture or a sound only when the tools make
it. They ask here rather than look for the file on disk: what is on disk depends on what ran
before, and the templates must come out the same from a clean tree as from a full one.
"""

import functools


@functools.lru_cache(maxsize=None)
def sprite_names():
    import make_showcase
    import make_sprites
    return frozenset(make_sprites.SPRITES) | {make_showcase.BADGE}


@functools.lru_cache(maxsize=None)
def sound_names():
    import make_sounds
    return frozenset(make_sounds.SOUNDS)
