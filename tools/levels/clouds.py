"""TROUBLE IN THE CLOUDS: a neighbourhood built on a cloud bank: cloud houses along pastel walks,
a rainbow over the rain pool, a mooring mast with an airship tied up, a balloon field, kites and
gulls; balloons rise and sink, an airship cruises round. The discoveries: a snowman that never
melts up here, and a penguin who took the wrong flight, waiting at the balloon stop."""

import math

from scenebuild import obj, prim
from .common import Level, Decoys, walk, circle, chasing_lights, spinner, door, swing, bystander, model_renderer, WHITE

SCENE = "CloudsNeighborhood"
ROOT_NAME = "Trouble in the Clouds"
FLOOR = (0.92, 0.94, 1.0)
WALK = (0.82, 0.86, 1.0)
RAINBOW = [(0.95, 0.3, 0.3), (1.0, 0.6, 0.25), (1.0, 0.9, 0.35), (0.45, 0.85, 0.45), (0.4, 0.6, 1.0), (0.6, 0.45, 0.9)]


def cloud_bank(lv, name, pos, scale, rot=0.0):
    """A big cloud to look past (no collider: clouds do not stop a tap)."""
    lv.triangles += 324
    lv.scenery.append(obj(lv._unique(name), pos, rot=(0, rot, 0) if rot else None, scale=scale,
                          components=[model_renderer("cloud")]))


def build():
    lv = Level(SCENE, ROOT_NAME, "music_clouds", sky="clouds", ground=FLOOR, half=(22, 22), egg_prefix="CLOUDS")
    # ---- walks
    lv.deco(prim("Walk NS", "cube", (0, 0.02, 0), (2.6, 0.04, 44), WALK, smooth=False))
    lv.deco(prim("Walk EW", "cube", (0, 0.021, 0), (44, 0.04, 2.6), WALK, smooth=False))
    lv.deco(prim("Rain Pool", "cylinder", (-9.0, 0.03, -11.0), (7, 0.03, 5), (0.55, 0.75, 1.0)))
    # the rainbow over the rain pool
    for band, col in enumerate(RAINBOW):
        r = 5.2 - band * 0.3
        for k in range(13):
            a = math.pi * k / 12
            lv.deco(prim("Rainbow %d %d" % (band, k), "cube", (-9.0 + r * math.cos(a), 0.1 + r * math.sin(a), -13.5),
                         (0.32, 1.35, 0.25), col, rot=(0, 0, math.degrees(a)), smooth=False), 12)
    # ---- cloud houses along the walks
    tints = [None, (0.9, 1.0, 0.9), (1.0, 0.9, 0.8), (0.9, 0.9, 1.0), (1.0, 0.9, 1.0), (1.0, 1.0, 0.8)]
    homes = [(-7.5, 6.0, 90), (7.5, 6.0, -90), (-7.5, 14.5, 90), (7.5, 14.5, -90), (15.5, -6.0, 0), (-16.5, 5.5, 180),
             (16.0, 12.5, 0), (4.0, -17.5, 0)]
    for i, (x, z, rot) in enumerate(homes):
        lv.solid("Cloud House %d" % i, "cloud_house", (x, 0, z), rot, tints[i % len(tints)])
    # the mooring mast (north east) and its light, the balloon field (north west)
    lv.deco(prim("Mast", "cylinder", (14.0, 2.0, -15.0), (0.35, 2.0, 0.35), (0.8, 0.8, 0.85)))
    lv.deco(prim("Mast Cap", "sphere", (14.0, 4.1, -15.0), (0.6, 0.4, 0.6), (0.9, 0.3, 0.3)))
    lv.deco(prim("Balloon Field", "cylinder", (-15.5, 0.025, -2.5), (8, 0.02, 6), (0.8, 0.95, 0.8)))
    for i, (x, z, s) in enumerate([(-22, -20, 2.2), (22, 20, 2.0), (-22, 20, 1.8), (22, -21.5, 1.8), (0, -23, 1.6),
                                   (-23.5, -8, 1.4), (23.5, 4, 1.5), (-3, 23.5, 1.7)]):
        cloud_bank(lv, "Cloud Bank %d" % i, (x, 0, z), (s, s * 0.8, s), i * 40)

    # ---- targets
    lv.target("Docked Airship", "airship", (14.0, 0.0, -11.5), 180)
    lv.target("Parked Balloon", "hot_air_balloon", (-17.0, 0.03, -4.0), 0)
    lv.target("White Gull", "gull", (-5.8, 0.05, -8.6), 200, cam=dict(radius=1.0))
    lv.target("Orange Kite", "kite", (4.5, 0.02, 9.5), 160)
    lv.target("Blue Mailbox", "mailbox", (-2.2, 0.04, 4.8), 0)
    lv.target("Candy Cane", "candy_cane", (2.6, 0.02, -4.5), -90)
    lv.target("Friendly Ghost", "ghost", (-3.0, 0.02, -3.0), 30)
    lv.target("Flower Pot", "flower_pot", (2.3, 0.02, 12.0), 0)
    lv.target("Blue Present", "present_blue", (9.8, 0.02, -4.6), 30)
    lv.target("Cloud Snowman", "snowman", (-12.5, 0.02, 9.5), 150)
    lv.target("Lost Penguin", "penguin", (-12.0, 0.03, -1.5), 110)
    lv.target("Parrot", "parrot", (11.2, 0.78, 8.0), 220, cam=dict(radius=1.1))
    lv.target("Yellow Duck", "duck", (-11.5, 0.05, -8.0), 30, (1.0, 0.95, 0.4))
    lv.target("Sooty Cat", "cat", (5.4, 0.02, -2.2), 260, (0.8, 0.8, 0.85))
    lv.target("Blue Bicycle", "bicycle", (-2.4, 0.02, 11.0), 0)
    lv.target("Rain Barrel", "barrel", (12.8, 0.0, -4.2), 0, (0.6, 0.8, 1.0))
    lv.target("Sign Post", "sign_post", (2.0, 0.02, 2.0), 45)
    lv.target("Sky Fountain", "fountain", (9.0, 0.02, 18.5), 0, (0.85, 0.9, 1.0))
    lv.target("Striped Parasol", "umbrella", (11.2, 0.0, 9.8), 0)
    lv.target("Tea Table", "table", (11.2, 0.0, 8.0), 0, (1.0, 0.8, 0.9))
    lv.target("Sky Pirate's Chest", "treasure_chest", (17.5, 0.02, -13.0), -30)
    lv.target("Golden Present", "present_gold", (-4.4, 0.02, 18.0), 10)
    lv.target("Sleepy Dog", "dog", (-18.5, 0.02, 12.5), 40, (0.95, 0.85, 0.7))

    # ---- scenery decoys
    d = Decoys(lv)
    for i, (x, z, s) in enumerate([(-4.5, -4.5, 0.45), (4.0, 3.2, 0.4), (-13, 3.5, 0.5), (12, 1.8, 0.45), (-3.5, 9.0, 0.35),
                                   (4.0, -10.5, 0.5), (18.5, -1.5, 0.45), (-19, 1.5, 0.4), (-6.0, 20.0, 0.45), (12.5, 17.5, 0.4),
                                   (-12.0, 15.5, 0.5), (9.0, -12.0, 0.35), (-18.5, -13.0, 0.45), (18.5, 8.5, 0.4)]):
        d("cloud", (x, 0.0, z), i * 30, None, scale=(s, s, s))
    for i, (x, z) in enumerate([(-1.8, -8.0), (1.8, -14.0), (-1.8, 14.0), (1.8, 8.0), (-8.0, 1.8), (8.0, -1.8), (-16.0, 1.8),
                                (16.0, -1.8), (1.8, 19.0)]):
        d("lamp_post", (x, 0.02, z))
    for i, (x, z) in enumerate([(-2.6, -14.5), (2.6, 15.5), (-10.0, 2.6), (14.5, 2.6)]):
        d("bench", (x, 0.02, z), 90 if i % 2 else -90)
    for i, (x, z) in enumerate([(10.4, -4.9), (10.2, -4.2), (-4.9, 18.4), (-3.9, 18.5), (-17.5, 9.0), (6.5, 19.5)]):
        d(["present_red", "present_green"][i % 2], (x, 0.02, z), i * 25)
    for i, (x, z) in enumerate([(2.3, 12.8), (2.3, 13.6), (-4.8, 6.5), (-4.8, 7.5), (4.8, 6.0), (4.8, 7.0)]):
        d("flower_pot", (x, 0.02, z), 0, (0.6, 0.7, 1.0))
    for i, (x, z) in enumerate([(-2.2, 13.0), (2.2, -6.5), (-2.2, -18.0)]):
        d("mailbox", (x, 0.04, z), 0, (0.45, 0.45, 0.45))
    for i, (x, z) in enumerate([(12.3, 7.4), (10.1, 8.6), (12.3, 8.6), (10.1, 7.4)]):
        d("chair", (x, 0.0, z), 90 if x > 11 else -90)
    for i, (x, z) in enumerate([(13.5, -3.4), (13.0, -5.1)]):
        d("barrel", (x, 0.0, z), i * 40)
    for i, (x, z) in enumerate([(-6.8, -9.6), (-12.5, -14.2), (-14.5, -10.5)]):
        d("gull", (x, 0.05, z), i * 120, (0.6, 0.6, 0.68))
    for i, (x, z) in enumerate([(-8.5, -7.0), (-10.2, -6.6)]):
        d("duck", (x, 0.05, z), i * 150)
    for i, (x, z) in enumerate([(-11.5, 7.0), (-17.0, 15.5), (7.0, 10.0), (18.0, 15.5)]):
        d("kite", (x, 0.02, z), i * 70, [(0.6, 0.8, 1.0), (1.0, 0.6, 0.9), (0.6, 1.0, 0.6), (0.7, 0.6, 1.0)][i])
    for i, (x, z) in enumerate([(11.0, 12.0), (12.0, 12.0), (13.0, 12.0), (19.5, 12.5)]):
        d("crate", (x, 0.02, z), i * 10, (0.75, 0.75, 0.9))
    for i, (x, z) in enumerate([(-20.0, -2.5), (-11.0, -4.0), (-16.0, -8.5)]):
        d("hot_air_balloon", (x, 0.03, z), i * 60, [(0.6, 0.8, 1.0), (0.6, 1.0, 0.6), (1.0, 0.6, 0.9)][i])
    for i, (x, z) in enumerate([(-3.0, 0.5 + 2.0), (3.2, -8.8)]):
        d("bicycle", (x, 0.02, z), 0, (0.45, 0.45, 0.45))
    d("umbrella", (-9.5, 0.02, 18.5), 0, (0.6, 0.8, 1.0))
    d("table", (-9.5, 0.02, 18.5), 0, (0.7, 0.7, 0.75))
    d("sign_post", (-2.0, 0.02, -19.5), 0, (0.7, 0.7, 0.9))

    # soft cloud puffs over the floor wherever they hide nothing: clear of every target, decoy,
    # house and walk
    taken = [(o["position"][0], o["position"][2], 1.2) for o in lv.targets + lv.props] + \
            [(x, z, 2.6) for x, z, _ in homes] + [(14.0, -13.0, 3.5), (4.0, 17.0, 1.8), (17.0, -10.5, 2.2)]
    n = 0
    for gx in range(-20, 21, 4):
        for gz in range(-20, 21, 4):
            x, z = gx + ((gz * 7) % 3 - 1) * 0.8, gz + ((gx * 5) % 3 - 1) * 0.8
            if abs(x) < 3.2 or abs(z) < 3.2 or -16.5 < x < -1.5 and -16.5 < z < -6.0:
                continue  # the walks, the rain pool and the rainbow
            if any((x - tx) ** 2 + (z - tz) ** 2 < (r + 1.6) ** 2 for tx, tz, r in taken):
                continue
            cloud_bank(lv, "Cloud Puff %d" % n, (x, -0.25, z), (0.55, 0.45, 0.55), n * 53)
            n += 1

    # ---- movers
    lv.mover("Rising Balloon", "hot_air_balloon", walk([(-14.0, 0.03, -1.0), (-14.0, 6.0, -1.0), (-4.0, 9.0, 4.0), (6.0, 7.0, 10.0),
                                                        (-4.0, 9.0, 4.0), (-14.0, 6.0, -1.0)],
                                                       waits={0: 4.0, 3: 2.0}, speeds={1: 0.02, 5: 0.012}, dont_rotate={0, 1, 2, 3, 4, 5}),
             speed=0.015, lookahead=0.0, tint=(0.9, 0.8, 1.0))
    lv.mover("High Balloon", "hot_air_balloon", walk(circle(0, 0, 16, 12, 8, y=12.0), snap={0}), speed=0.012, lookahead=0.0,
             tint=(0.7, 1.0, 0.8))
    lv.mover("Cruising Airship", "airship", walk(circle(0, 0, 17, 14, 12, y=15.0), snap={0}), speed=0.03, lookahead=2.0,
             tint=(0.8, 0.85, 1.0))
    lv.mover("Circling Gull", "gull", walk(circle(-9, -11, 6, 5, 8, y=6.0), snap={0}), speed=0.05, lookahead=0.0,
             tint=(0.85, 0.85, 0.9))
    lv.mover("Second Gull", "gull", walk(circle(-9, -11, 4, 6, 8, y=8.0, start=1.0), snap={0}), speed=0.045, lookahead=0.0,
             tint=(0.8, 0.8, 0.85))
    lv.person("Postman", "adult_blue", walk([(0.6, 0.04, -19.0), (0.6, 0.04, 4.0), (-5.0, 0.04, 5.2), (0.6, 0.04, 4.0),
                                             (0.6, 0.04, 19.0), (-0.6, 0.04, 19.0), (-0.6, 0.04, -19.0)],
                                            waits={2: 3.0, 4: 1.5}, speeds={4: 0.035}), speed=0.028)
    lv.person("Balloon Pilot", "stout_red", walk([(-14.5, 0.03, 1.9), (-6.0, 0.04, 1.9), (-14.5, 0.03, 1.9), (-18.0, 0.03, 1.9)],
                                                 waits={0: 3.0, 3: 3.0}, lookahead_off={2}), speed=0.02)
    lv.person("Kid with a Kite", "child_green", walk(circle(4.0, 17.0, 1.2, 1.6, 8), waits={5: 2.0}), speed=0.03)
    # the cyclist keeps to the west half of the walk, clear of the postman's way
    lv.person("Cyclist", "adult_green", walk([(-19.0, 0.04, -0.6), (-2.5, 0.04, -0.6), (-2.5, 0.04, 0.6), (-19.0, 0.04, 0.6)],
                                             speeds={1: 0.06, 3: 0.05}), speed=0.05)
    lv.mover("Cloud Sheep", "sheep", walk([(15.5, 0.02, -9.0), (18.5, 0.02, -9.0), (18.5, 0.02, -12.0)], waits={0: 3.0, 2: 3.0}),
             speed=0.012)
    bystander(lv, "Lady at the Pool", "adult_red", (-4.5, 0.04, -11.0), -90)

    # ---- ambient
    lv.ambient(chasing_lights("Mast Lights", [(14.0 + 0.55 * math.cos(k), 0.6 + k * 0.5, -15.0 + 0.55 * math.sin(k))
                                              for k in range(7)], [(1.0, 0.3, 0.3), (1.0, 1.0, 1.0)]), 7 * 40)
    lv.ambient(spinner("Weather Vane", (15.5, 4.9, -6.0), [
        prim("Cups", "cube", (0, 0, 0), (1.4, 0.08, 0.08), (1.0, 0.85, 0.3)),
        prim("Cups 2", "cube", (0, 0, 0), (0.08, 1.4, 0.08), (1.0, 0.85, 0.3))], speed=2.5), 24)
    lv.ambient(swing("Cloud Swing", (5.0, 0.02, -14.0), ROOT_NAME, seat_col=(0.6, 0.8, 1.0), frame_col=(0.95, 0.95, 1.0)), 60)
    lv.ambient(door("Blue Door", (-6.6, 0.02, 6.5), size=(0.7, 1.2), col=(0.5, 0.6, 1.0), rot=90), 24)
    # eggs
    lv.egg("RAINBOW", (-13.8, 0.25, -13.0), (1.0, 0.6, 0.75), (0.5, 0.3, 0.8))
    lv.egg("MAST", (15.2, 0.25, -16.2), (0.55, 0.8, 1.0), (1.0, 0.85, 0.3))
    lv.rabbit((21.0, 0.0, 21.0), 225)
    lv.write()
