"""Shared pieces for the hand-made level scenes (one module per level in this folder).

A level module has `SCENE` (the catalogue's scene name) and `build(lv)`, which fills a `Level`:
targets (each unlike every other), scenery decoys (props that are no target), buildings and
other scenery with colliders, path followers, ambient behaviours, eggs and the level's joke.
Models come from the kit (tools/make_models.py); their boxes are asked from the generator, not
read from disk, so a clean tree gives the same scenes as a full one.
"""

import functools
import math
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
from scenebuild import obj, prim, renderer, box_collider, bounds_of  # noqa: E402

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "assets", "scenes")

WHITE = (0.95, 0.95, 0.92)
WOOD = (0.55, 0.36, 0.2)
DARK_WOOD = (0.38, 0.24, 0.13)
STONE = (0.62, 0.62, 0.6)

SKIES = {
    "day": ((0.35, 0.6, 0.95), (0.85, 0.92, 1.0), (0.55, 0.6, 0.5), (0.45, 0.45, 0.5)),
    "warm": ((0.45, 0.6, 0.9), (1.0, 0.88, 0.7), (0.6, 0.5, 0.4), (0.5, 0.45, 0.42)),
    "noon": ((0.3, 0.55, 0.95), (1.0, 0.93, 0.75), (0.7, 0.55, 0.4), (0.55, 0.5, 0.45)),
    "cold": ((0.5, 0.65, 0.9), (0.9, 0.95, 1.0), (0.8, 0.85, 0.9), (0.5, 0.52, 0.58)),
    "clouds": ((0.55, 0.75, 1.0), (1.0, 0.95, 0.98), (0.95, 0.95, 1.0), (0.55, 0.55, 0.6)),
    "night": ((0.05, 0.07, 0.2), (0.25, 0.25, 0.45), (0.15, 0.15, 0.25), (0.4, 0.4, 0.55)),
    "dusk": ((0.2, 0.15, 0.35), (0.95, 0.5, 0.3), (0.25, 0.2, 0.25), (0.42, 0.36, 0.45)),
}

# the people of the kit (templates/people/<name>.json)
PEOPLE = ["child_yellow", "child_red", "child_green", "adult_blue", "adult_red", "adult_green", "adult_yellow",
          "stout_red", "stout_blue", "stout_green"]


@functools.lru_cache(maxsize=None)
def kit():
    """name -> (file, triangles, min, max) of every model of the kit."""
    import make_models
    out = {}
    for group, name, build in make_models._kit():
        m = build()
        lo, hi = make_models.game_bounds(m)
        tris = len(m.triangles()) if hasattr(m.triangles(), "__len__") else 0
        out[name] = (make_models.model_path(group, name), tris, lo, hi)
    return out


@functools.lru_cache(maxsize=None)
def person_triangles():
    return 560


def hexcol(c):
    if isinstance(c, str):
        return c
    return "#%02x%02x%02x" % tuple(max(0, min(255, int(round(v * 255)))) for v in c)


def model_box(name, scale=1.0):
    _, _, lo, hi = kit()[name]
    s = scale if isinstance(scale, (list, tuple)) else (scale, scale, scale)
    lo = [lo[i] * s[i] for i in range(3)]
    hi = [hi[i] * s[i] for i in range(3)]
    return [(a + b) / 2 for a, b in zip(lo, hi)], [max(0.15, b - a) for a, b in zip(lo, hi)]


def model_renderer(name, tint=None):
    return {"type": "MeshRenderer", "mesh": kit()[name][0], "color": hexcol(tint) if tint else "#ffffff",
            "smooth": False}


def walk(points, waits=None, speeds=None, lookahead_off=(), snap=(), dont_rotate=(), hide=(), teleport=()):
    """Waypoint settings per stop index."""
    return dict(points=points, waits=waits or {}, speeds=speeds or {}, lookahead_off=set(lookahead_off),
                snap=set(snap), dont_rotate=set(dont_rotate), hide=set(hide), teleport=set(teleport))


def circle(cx, cz, rx, rz, n, y=0.0, start=0.0):
    return [(cx + rx * math.cos(start + i * 2 * math.pi / n), y, cz + rz * math.sin(start + i * 2 * math.pi / n))
            for i in range(n)]


class Level:
    def __init__(self, scene, root_name, music, sky="day", ground=(0.5, 0.6, 0.4), half=(20.0, 20.0), egg_prefix=None,
                 targets_per_round=5):
        self.scene = scene
        self.root_name = root_name
        self.music = music
        self.sky = sky
        self.targets = []          # objects under Targets
        self.moving_targets = []   # paths (relative to MovingObjects) of targets that move
        self.props = []            # scenery decoys (under Props)
        self.scenery = []          # ground, buildings, trees... (under Scenery)
        self.moving = []           # paths, followers and ambient behaviours (under MovingObjects)
        self.eggs = []
        self.extra_top = []
        self.rabbit_spot = None
        self.egg_prefix = egg_prefix or "".join(ch for ch in scene.upper() if ch.isalnum())[-12:]
        self.targets_per_round = targets_per_round
        self.names = set()
        self.triangles = 0
        hx, hz = half
        self.scenery.append(prim("Ground", "cube", (0, -0.25, 0), (2 * hx, 0.5, 2 * hz), ground, smooth=False))

    # -- helpers
    def _unique(self, name):
        if name in self.names:
            raise SystemExit("%s: two objects named %r" % (self.scene, name))
        self.names.add(name)
        return name

    def _model_obj(self, name, model, pos, rot=0.0, tint=None, scale=None, collider=True, tag=None, layer=None,
                   extra=None, children=None):
        self.triangles += kit()[model][1]
        comps = [model_renderer(model, tint)]
        if collider:
            c, s = model_box(model)
            comps.append(box_collider(c, s))
        comps += extra or []
        return obj(name, pos, rot=(0, rot, 0) if rot else None, scale=scale, components=comps, tag=tag, layer=layer,
                   children=children)

    # -- targets
    def target(self, name, model, pos, rot=0.0, tint=None, scale=None, cam=None):
        """A kit model as a hunt target: the box collider on its top object."""
        extra = [camera_offset(**cam)] if cam else None
        o = self._model_obj(self._unique(name), model, pos, rot, tint, scale, True, extra=extra)
        self.targets.append(o)
        return o

    def prim_target(self, name, pos, parts, rot=0.0, cam=None):
        """A target built from primitives (for things the kit has no model of)."""
        self._unique(name)
        mn, mx = bounds_of(parts)
        comps = [box_collider([(a + b) / 2 for a, b in zip(mn, mx)], [max(0.2, b - a) for a, b in zip(mn, mx)])]
        if cam:
            comps.append(camera_offset(**cam))
        self.triangles += 60 * len(parts)
        o = obj(name, pos, rot=(0, rot, 0) if rot else None, components=comps, children=parts)
        self.targets.append(o)
        return o

    # -- scenery
    def prop(self, name, model, pos, rot=0.0, tint=None, scale=None, collider=False):
        """A scenery decoy: a prop that is not a target."""
        o = self._model_obj(self._unique(name), model, pos, rot, tint, scale, collider)
        self.props.append(o)
        return o

    def solid(self, name, model, pos, rot=0.0, tint=None, scale=None):
        """Scenery that hides things (buildings, big trees): it gets a collider so that no pick goes through."""
        o = self._model_obj(self._unique(name), model, pos, rot, tint, scale, True)
        self.scenery.append(o)
        return o

    def deco(self, o, triangles=0):
        self.triangles += triangles
        self.scenery.append(o)
        return o

    # -- movers
    def _path(self, name, w):
        kids = []
        for i, p in enumerate(w["points"]):
            comp = {"type": "Waypoint"}
            if i in w["waits"]:
                comp["waitAtThisPoint"] = w["waits"][i]
            if i in w["speeds"]:
                comp["changeSpeedAtThisPoint"] = w["speeds"][i]
            if i in w["lookahead_off"]:
                comp["turnOffLookAheadTillNextWaypoint"] = True
            if i in w["snap"]:
                comp["instantY_Adjustment"] = True
            if i in w["dont_rotate"]:
                comp["dontRotate"] = True
            if i in w["hide"]:
                comp["hideFromHereToNext"] = True
            if i in w["teleport"]:
                comp["teleportToNextWaypoint"] = True
            kids.append(obj("Waypoint %d" % i, p, components=[comp]))
        self.moving.append(obj(self._unique(name), (0, 0, 0), children=kids))
        return "%s/MovingObjects/%s" % (self.root_name, name)

    def person(self, name, who, w, speed=0.03, lookahead=1.0, animator="walk"):
        path = self._path("Path " + name, w)
        self.triangles += person_triangles()
        comps = [box_collider((0, 0.9, 0), (0.6, 1.8, 0.45)),
                 {"type": "MoveAlongPath", "path": path, "speed": speed, "lookAheadDistanceFactor": lookahead}]
        if animator:
            comps.append({"type": "Animator", "controller": animator})
        o = {"name": self._unique(name), "template": "people/" + who, "tag": "Person",
             "position": [round(v, 4) for v in w["points"][0]], "components": comps}
        self.moving.append(o)
        return o

    def mover(self, name, model, w, speed=0.04, lookahead=1.0, tint=None, target=False, cam=None, y=0.0):
        """An animal or a vehicle on a path; `target` makes it a hunt target that moves."""
        path = self._path("Path " + name, w)
        comps = [{"type": "MoveAlongPath", "path": path, "speed": speed, "lookAheadDistanceFactor": lookahead}]
        if cam:
            comps.append(camera_offset(**cam))
        o = self._model_obj(self._unique(name), model, w["points"][0], 0.0, tint, None, True, extra=comps)
        self.moving.append(o)
        if target:
            self.moving_targets.append(name)
        return o

    def ambient(self, o, triangles=0):
        self.triangles += triangles
        self.moving.append(o)
        return o

    # -- eggs and the rabbit of the all-eggs notice
    def egg(self, key, pos, col=(0.55, 0.8, 1.0), band=(1.0, 0.85, 0.3)):
        egg_id = "%s_EGG_%s" % (self.egg_prefix, key)
        self.eggs.append(obj(self._unique("Egg " + key.title()), pos, tag="EasterEgg", components=[
            renderer("sphere", col, True),
            {"type": "SphereCollider", "radius": 0.5},
            {"type": "EasterEgg", "eggId": egg_id},
        ], scale=(0.32, 0.42, 0.32), children=[prim("Band", "cylinder", (0, 0, 0), (1.04, 0.12, 1.04), band)]))

    def rabbit(self, pos, facing=0.0):
        """Where the rabbit of the all-eggs notice sits; its camera stands in front of its face."""
        self.rabbit_spot = (pos, facing)

    # -- writing
    def write(self):
        root = self.root_name
        target_paths = ["%s/Targets/%s" % (root, t["name"]) for t in self.targets]
        target_paths += ["%s/MovingObjects/%s" % (root, n) for n in self.moving_targets]
        settings = {"type": "LevelSettings", "targetList": target_paths,
                    "numberOfTargetsToFindPerRound": self.targets_per_round,
                    "LevelBasicsPrefab": "LevelBasics", "LevelUIPrefab": "LevelUI",
                    "levelBackgroundMusic": self.music}
        scenery = list(self.scenery)
        top = []
        if self.eggs:
            pos, facing = self.rabbit_spot or ((0.0, 0.0, -60.0), 0.0)
            a = math.radians(facing)
            fx, fz = math.sin(a), math.cos(a)
            bunny = self._model_obj(self._unique("Rabbit"), "rabbit", pos, facing, None, 2.0, False)
            cam_pos = (pos[0] + fx * 2.6, pos[1] + 0.9, pos[2] + fz * 2.6)
            cam = obj("Rabbit Camera", cam_pos, rot=(12, facing + 180.0, 0), components=[
                {"type": "Camera", "fieldOfView": 40, "cullingMask": 512, "depth": 2, "clearFlags": "SolidColor",
                 "backgroundColor": [0.98, 0.93, 0.75, 1], "rect": [0.36, 0.3, 0.28, 0.42]}])
            bunny["layer"] = "RabbitCam"
            scenery.append(bunny)
            top.append(obj("Egg Hunt", (0, 0, 0), components=[
                {"type": "EasterEggController", "RabbitCam": "Egg Hunt/Rabbit Camera", "rabbit": root + "/Scenery/Rabbit"}],
                children=[cam]))
        children = [obj("Scenery", (0, 0, 0), children=scenery), obj("Props", (0, 0, 0), children=self.props),
                    obj("Eggs", (0, 0, 0), children=self.eggs), obj("Targets", (0, 0, 0), children=self.targets),
                    obj("MovingObjects", (0, 0, 0), tag="MovingObjects", children=self.moving)]
        level = obj(root, (0, 0, 0), tag="LevelRoot", components=[settings], children=children)
        top_sky, horizon, ground, ambient = SKIES[self.sky]
        objects = [
            obj("Sky", (0, 0, 0), components=[{"type": "RenderSettings", "skyTop": list(top_sky),
                                               "skyHorizon": list(horizon), "skyBottom": list(ground),
                                               "ambientColor": list(ambient)}]),
            obj("Sun", (0, 30, 0), rot=(50, -35, 0), components=[
                {"type": "Light", "color": [1.0, 0.94, 0.82], "intensity": 1.1, "shadows": True}]),
            level] + top + self.extra_top
        looks = {}
        for t in self.targets + [m for m in self.moving if m["name"] in self.moving_targets]:
            key = look(t)
            if key in looks:
                raise SystemExit("%s: targets %r and %r look alike" % (self.scene, looks[key], t["name"]))
            looks[key] = t["name"]
        tints = {}
        for t in self.targets + [m for m in self.moving if m["name"] in self.moving_targets]:
            r = t["components"][0]
            if r.get("type") == "MeshRenderer":
                tints.setdefault(r["mesh"], []).append((t["name"], r["color"]))
        for p in self.props:
            r = p["components"][0]
            for name, tint in tints.get(r["mesh"], []):
                if colour_gap(tint, r["color"]) < 0.3:
                    raise SystemExit("%s: the decoy %r is coloured too like the target %r" % (self.scene, p["name"], name))
            if look(p) in looks:
                raise SystemExit("%s: decoy %r looks like the target %r" % (self.scene, p["name"], looks[look(p)]))
        n_targets = len(self.targets) + len(self.moving_targets)
        followers = sum(1 for m in self.moving if any(c.get("type") == "MoveAlongPath" for c in m.get("components", [])))
        if n_targets < 20 or len(self.props) < 3 * n_targets or followers < 6:
            raise SystemExit("%s: %d targets, %d decoys, %d path followers (at least 20, three decoys a target and 6)"
                             % (self.scene, n_targets, len(self.props), followers))
        if self.triangles > 60000:
            raise SystemExit("%s: %d triangles, over the 60k a level may draw" % (self.scene, self.triangles))
        from scenebuild import write_scene
        write_scene(os.path.join(ROOT, self.scene + ".json"), objects)


def colour_gap(a, b):
    """The largest difference of one channel between two "#rrggbb" colours (0..1)."""
    ca = [int(a[i:i + 2], 16) / 255 for i in (1, 3, 5)]
    cb = [int(b[i:i + 2], 16) / 255 for i in (1, 3, 5)]
    return max(abs(x - y) for x, y in zip(ca, cb))


def look(o):
    """What an object looks like: the meshes and colours of its renderers."""
    out = []

    def walk_(x):
        for c in x.get("components", []):
            if c.get("type") == "MeshRenderer":
                out.append((c["mesh"], str(c.get("color"))))
        for ch in x.get("children", []):
            walk_(ch)
    walk_(o)
    return tuple(sorted(out))


def camera_offset(radius=-1.0, y=0.0, speed=-1.0, offset=(0, 0, 0), angles=(16, 0, 0)):
    """Designer framing of a target's preview camera."""
    return {"type": "CustomFollowCamOffset", "customOffset": list(offset), "cameraRotationAngles": list(angles),
            "rotationSpeed": speed, "radius": radius, "yOffset": y}


# -- ambient behaviours

def chasing_lights(name, points, colours, y_scale=0.22):
    bulbs = []
    for i, p in enumerate(points):
        col = colours[i % len(colours)]
        bulbs.append(obj("Bulb %d" % i, p, components=[
            {"type": "Light", "lightType": "Point", "color": list(col), "intensity": 1.6, "shadows": False, "range": 3.0},
            {"type": "MeshRenderer", "mesh": "sphere", "color": list(col), "castShadows": False}], scale=y_scale))
    return obj(name, (0, 0, 0), components=[{"type": "BlinkLights", "delay": 0.25}], children=bulbs)


def spinner(name, pos, children, speed=1.5, rot=None):
    return obj(name, pos, rot=rot, components=[{"type": "Spin", "speed": speed}], children=children)


def door(name, pos, size=(1.2, 2.2), col=(0.45, 0.25, 0.15), rot=0.0):
    """A door that opens for people walking up to it (its trigger is on the ignore-rays layer)."""
    w, h = size
    return obj(name, pos, rot=(0, rot, 0) if rot else None, layer="Ignore Raycast", components=[
        box_collider((w / 2, h / 2, 0.9), (w + 0.6, h, 1.6), trigger=True),
        {"type": "Animator", "controller": "door"},
        {"type": "AutomaticDoor", "waitForOtherGameObjectWithTag": "Person", "delayOfAnimation": 3.0},
    ], children=[obj("Hinge", (0, 0, 0), children=[
        prim("Panel", "cube", (w / 2, h / 2, 0), (w, h, 0.08), col),
        prim("Knob", "sphere", (w - 0.2, h / 2, 0.06), (0.1, 0.1, 0.1), (1.0, 0.85, 0.3))])])


def swing(name, pos, root_name, width=2.4, height=2.6, seat_col=(0.85, 0.25, 0.2), frame_col=WOOD, rot=0.0):
    """A swing. The swing turns its seat about a line along its right direction through its own position
    raised by the top of its own renderer less 0.3; so the object stands on the ground and its own renderer
    is the left post, reaching 0.3 above the bar (the half below ground is hidden by the ground). The bar,
    the right post and the seat are children, given in the post's units."""
    post = (0.14, 2 * (height + 0.3), 0.14)

    def part(n, mesh, p, size, col):
        return obj(n, [p[i] / post[i] for i in range(3)], scale=[size[i] / post[i] for i in range(3)],
                   components=[renderer(mesh, col, mesh != "cube")])

    rope = height - 0.6
    seat = obj("Seat", [width / 2 / post[0], height / post[1], 0], scale=[1 / post[0], 1 / post[1], 1 / post[2]],
               children=[
                   prim("Rope L", "cube", (-0.35, -rope / 2, 0), (0.03, rope, 0.03), (0.9, 0.85, 0.7)),
                   prim("Rope R", "cube", (0.35, -rope / 2, 0), (0.03, rope, 0.03), (0.9, 0.85, 0.7)),
                   prim("Board", "cube", (0, -rope, 0), (0.9, 0.08, 0.4), seat_col, smooth=False)])
    return obj(name, (pos[0], pos[1], pos[2]), rot=(0, rot, 0) if rot else None, scale=list(post), components=[
        renderer("cube", frame_col, False),
        {"type": "SwingAroundTop", "movingPart": "%s/MovingObjects/%s/Seat" % (root_name, name), "speed": 0.06,
         "maxAngle": 35.0},
    ], children=[
        part("Post R", "cube", (width, 0, 0), (0.14, 2 * (height + 0.3), 0.14), frame_col),
        part("Bar", "cube", (width / 2, height, 0), (width + 0.14, 0.14, 0.14), frame_col),
        seat,
    ])


def sheriff(name, who, pos, rot=0.0):
    """A character clapping now and then: the sheriff's animation, and the script that lowers its stand
    (the parent) a little while it claps."""
    return obj(name, pos, rot=(0, rot, 0) if rot else None, children=[
        {"name": "Clapper", "template": "people/" + who, "tag": "Person", "position": [0, 0.05, 0], "components": [
            box_collider((0, 0.9, 0), (0.6, 1.8, 0.45)),
            {"type": "Animator", "controller": "sheriff"},
            {"type": "SheriffAnimatorScript"}]}])


def bystander(lv, name, who, pos, rot=0.0):
    """A person standing about (scenery, with a collider)."""
    lv.triangles += person_triangles()
    o = {"name": lv._unique(name), "template": "people/" + who, "tag": "Person", "position": [round(v, 4) for v in pos],
         "components": [box_collider((0, 0.9, 0), (0.6, 1.8, 0.45))]}
    if rot:
        o["rotation"] = [0, rot, 0]
    lv.scenery.append(o)
    return o


def fence_line(lv, prefix, a, b, tint=None):
    """Fence pieces (decoys) from a to b (x, z)."""
    dx, dz = b[0] - a[0], b[1] - a[1]
    length = math.hypot(dx, dz)
    n = max(1, int(round(length / 1.9)))
    rot = math.degrees(math.atan2(dx, dz)) - 90.0
    for i in range(n):
        t = (i + 0.5) / n
        lv.prop("%s %d" % (prefix, i), "fence", (a[0] + dx * t, 0, a[1] + dz * t), rot, tint)


class Decoys:
    """Numbered scenery decoys of one level."""

    def __init__(self, lv):
        self.lv = lv
        self.k = 0

    def __call__(self, model, pos, rot=0.0, tint=None, collider=False, scale=None):
        self.k += 1
        return self.lv.prop("%s %d" % (model.replace("_", " ").title(), self.k), model, pos, rot, tint, scale=scale,
                            collider=collider)
