"""Things that turn about the upright: a spinner turns about its own forward axis, so these stand
it on its back and carry their parts on a child that undoes that (at rest the parts stand as given)."""

from scenebuild import obj
from .common import spinner


def turntable(name, pos, children, speed=1.0):
    return spinner(name, pos, [obj("Turntable", (0, 0, 0), rot=(90, 0, 0), children=children)], speed=speed,
                   rot=(-90, 0, 0))
