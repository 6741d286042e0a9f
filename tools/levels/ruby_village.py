"""RUBY VILLAGE: a cosy village round its green, with the well and the maypole in the middle, a
cobbled lane going round, thatched cottages with red doors, the church, the bakery and its café,
a farm with a paddock of sheep, a duck pond and the windmill. Among the white sheep grazes one
black one; and behind the barn, in the shade, a snowman has lasted the summer."""

import math

from scenebuild import obj, prim
from .common import Level, Decoys, walk, circle, chasing_lights, spinner, door, swing, fence_line, bystander, WHITE, DARK_WOOD
from .turning import turntable

SCENE = "com.quillfen.tovalinn.rubyvillage"
ROOT_NAME = "Ruby Village"
GRASS = (0.48, 0.7, 0.36)
COBBLE = (0.7, 0.64, 0.56)
LANE_R = 9.5


def facing(x, z):
    """The turn that points a model's front (+z) from (x, z) at the green's middle."""
    return math.degrees(math.atan2(-x, -z))


def build():
    lv = Level(SCENE, ROOT_NAME, "music_village", sky="day", ground=GRASS, half=(22, 22), egg_prefix="RUBY")
    # ---- the green and the lane round it
    lv.deco(prim("Green", "cylinder", (0, 0.02, 0), (16, 0.02, 16), (0.42, 0.72, 0.32)))
    for i in range(16):
        a = i * 2 * math.pi / 16
        x, z = LANE_R * math.cos(a), LANE_R * math.sin(a)
        lv.deco(prim("Lane %d" % i, "cube", (x, 0.04, z), (2.6, 0.04, 2 * math.pi * LANE_R / 16 + 0.5), COBBLE,
                     rot=(0, -math.degrees(a), 0), smooth=False))
    lv.deco(prim("Church Walk", "cube", (0, 0.035, -14), (2.2, 0.04, 6), COBBLE, smooth=False))
    lv.deco(prim("Farm Track", "cube", (-14.5, 0.035, 0), (8, 0.04, 2.2), (0.62, 0.5, 0.36), smooth=False))
    # ---- buildings: cottages facing the green, the church, the bakery, the farm
    tints = [None, (1.0, 0.9, 0.85), (0.95, 0.95, 1.0), (1.0, 0.95, 0.8), (0.9, 1.0, 0.9), (1.0, 0.85, 0.9)]
    for i, deg in enumerate((-60, -30, 30, 60, 90, 115, 230)):
        a = math.radians(deg)
        x, z = 14.0 * math.cos(a), 14.0 * math.sin(a)
        lv.solid("Cottage %d" % i, "cottage", (x, 0, z), facing(x, z), tints[i % len(tints)])
    lv.solid("Church", "church", (0, 0, -18.0), 0, (1.0, 0.95, 0.9))
    lv.solid("Bakery", "shop", (15.0, 0, -2.0), -90, (1.0, 0.85, 0.8))
    lv.solid("Barn", "barn", (-17.5, 0, -6.0), 90)
    lv.solid("Town House", "town_house", (-14.5, 0, -15.5), 40, (1.0, 0.9, 0.9))
    # the paddock (south west) with its fence, the pond (east), the vegetable patch (south)
    lv.deco(prim("Paddock", "cube", (-15.5, 0.03, 13.0), (11, 0.04, 10), (0.55, 0.72, 0.35), smooth=False))
    lv.deco(prim("Duck Pond", "cylinder", (16.5, 0.03, 12.5), (8, 0.03, 6), (0.35, 0.6, 0.85)))
    lv.deco(prim("Vegetable Patch", "cube", (3.0, 0.06, 18.5), (7, 0.1, 4), (0.45, 0.3, 0.2), smooth=False))
    for i in range(4):
        for j in range(2):
            lv.deco(prim("Cabbage %d %d" % (i, j), "sphere", (0.6 + i * 1.5, 0.3, 17.6 + j * 1.6), (0.6, 0.45, 0.6),
                         (0.5, 0.78, 0.4)), 60)
    for i, (x, z, model) in enumerate([(-21, -20, "pine"), (-8, -19, "round_tree"), (8.5, -19.5, "birch"), (20.5, -19.5, "pine"),
                                       (21, 3.0, "round_tree"), (-21, 20.5, "birch"), (10.5, 20.5, "round_tree"),
                                       (-5.5, 20.5, "round_tree"), (21, 20.5, "pine"), (-21, 4.5, "pine"),
                                       (4.5, -4.0, "round_tree")]):
        lv.solid("Tree %d" % i, model, (x, 0, z), i * 47)
    # the windmill (north east corner): its sails turn
    lv.deco(obj("Windmill", (17.5, 0, -15.5), children=[
        prim("Tower", "cone", (0, 2.5, 0), (2.4, 5.0, 2.4), (0.95, 0.9, 0.82)),
        prim("Cap", "sphere", (0, 5.0, 0), (1.2, 0.9, 1.2), (0.7, 0.2, 0.22))]), 120)

    # ---- targets
    lv.target("Wishing Well", "well", (-2.5, 0.02, 1.5), 20)
    lv.target("Blue Mailbox", "mailbox", (-10.4, 0.04, -4.9), 70)
    lv.target("Hay Cart", "cart", (-13.5, 0.0, -2.0), 90)
    lv.target("Spotted Cow", "cow", (-18.0, 0.03, 16.0), 130)
    lv.target("Black Sheep", "sheep", (-12.0, 0.03, 15.0), 210, (0.35, 0.33, 0.35))
    lv.target("Brown Horse", "horse", (-14.0, 0.03, 10.5), 60)
    lv.target("Yellow Duck", "duck", (14.5, 0.03, 10.0), 150, (1.0, 0.95, 0.4))
    lv.target("Sleeping Dog", "dog", (2.2, 0.02, -5.0), 300, (0.95, 0.8, 0.6))
    lv.target("Black Cat", "cat", (9.8, 0.04, -10.0), 200)
    lv.target("Rain Barrel", "barrel", (-15.0, 0.0, -9.6), 0, (0.6, 0.8, 1.0))
    lv.target("Apple Crate", "crate", (12.2, 0.0, 3.6), 15, (1.0, 0.6, 0.55))
    lv.target("Flower Pot", "flower_pot", (-7.8, 0.04, 9.0), 0)
    lv.target("Green Bench", "bench", (5.0, 0.02, 4.5), 215, (0.6, 1.0, 0.6))
    lv.target("Picnic Table", "table", (-5.0, 0.02, 4.5), 30, (1.0, 0.8, 0.6))
    lv.target("Sign Post", "sign_post", (-11.0, 0.04, 1.8), 0, (1.0, 0.85, 0.55))
    lv.target("Prize Pumpkin", "pumpkin", (5.8, 0.1, 19.6), 0)
    lv.target("Blue Bicycle", "bicycle", (3.0, 0.04, -15.4), 90)
    lv.target("Ruby Chest", "treasure_chest", (3.4, 0.02, -20.6), 200)
    lv.target("Crow on the Fence", "crow", (-10.0, 1.0, 18.0), 90, cam=dict(radius=1.1))
    lv.target("Fruit Basket", "fruit_basket", (10.9, 0.8, -2.4), 0, cam=dict(radius=1.4))
    lv.target("Red Parasol", "umbrella", (11.5, 0.0, 0.2), 0)
    lv.target("Rowing Boat", "rowing_boat", (18.6, 0.02, 14.2), 70)
    lv.target("Birthday Present", "present_green", (-4.6, 0.8, 4.3), 20, cam=dict(radius=1.2))

    # ---- scenery decoys
    d = Decoys(lv)
    fence_line(lv, "Paddock Fence N", (-21.0, 8.0), (-10.0, 8.0))
    fence_line(lv, "Paddock Fence E", (-10.0, 8.0), (-10.0, 11.7))
    fence_line(lv, "Paddock Fence SE", (-10.0, 13.3), (-10.0, 18.0))
    fence_line(lv, "Paddock Fence S", (-10.0, 18.0), (-21.0, 18.0))
    for i, (x, z) in enumerate([(-19.5, 10.0), (-17.0, 12.0), (-13.5, 13.0), (-15.5, 15.5), (-19.0, 14.0), (-12.0, 11.0),
                                (-16.5, 17.0), (-11.8, 16.8)]):
        d("sheep", (x, 0.03, z), i * 77)
    for i, (x, z) in enumerate([(13.8, 13.5), (17.5, 10.5), (19.5, 12.3), (15.5, 14.8)]):
        d("duck", (x, 0.03, z), i * 90)
    for i in range(6):
        a = math.radians(i * 60 + 15)
        d("lamp_post", (7.8 * math.cos(a), 0.02, 7.8 * math.sin(a)))
    for i, (x, z) in enumerate([(-3.0, -5.5), (0.0, 5.8), (5.5, -2.0)]):
        d("bench", (x, 0.02, z), facing(x, z) + 180)
    for i, (x, z) in enumerate([(-14.5, -10.2), (-15.6, -9.4), (-16.2, -10.4)]):
        d("barrel", (x, 0.0, z), i * 30)
    for i, (x, y, z) in enumerate([(12.9, 0.0, 3.0), (12.9, 0.7, 3.0), (-13.8, 0.0, -10.6), (-12.2, 0.0, -1.6)]):
        d("crate", (x, y, z), i * 20, (0.7, 0.55, 0.4))
    for i, (x, z) in enumerate([(-3.3, 11.8), (3.3, 11.8), (-11.5, -3.8), (10.0, -11.8), (-1.2, -14.2), (1.2, -14.2)]):
        d("flower_pot", (x, 0.04, z), 0, (0.6, 0.7, 1.0))
    for i in range(5):
        d("pumpkin", (0.5 + i * 1.2, 0.1, 20.0), i * 40, (0.55, 0.9, 0.45))  # marrows
    for i, (x, z) in enumerate([(12.0, 1.5), (11.0, 1.2), (12.3, -0.6), (10.7, -0.9)]):
        d("chair", (x, 0.0, z), facing(x - 11.5, z - 0.2) + 180)
    d("table", (11.5, 0.0, 0.2))
    d("table", (10.9, 0.0, -2.4), 0, (0.6, 0.55, 0.5))
    d("umbrella", (-7.5, 0.02, 5.0), 0, (0.6, 0.7, 1.0))
    for i, (x, z) in enumerate([(-21, -12), (-21, -1.0), (-8.5, -16.5), (7.0, -16.5), (20.5, -9.0), (20.5, 6.5),
                                (-3.0, 16.0), (9.0, 16.0)]):
        d("bush", (x, 0.0, z), i * 40)
    for i in range(3):
        d("bicycle", (3.0, 0.04, -16.3 - 0.8 * i), 90, (0.45, 0.45, 0.45))
    for i, (x, z) in enumerate([(-18.2, 15.0), (-19.5, 17.0)]):
        d("cow", (x, 0.03, z), i * 140 + 60, (0.75, 0.6, 0.5))
    d("mailbox", (6.5, 0.04, -9.8), -30, (0.45, 0.45, 0.45))
    d("mailbox", (9.5, 0.04, 7.0), -120, (0.45, 0.45, 0.45))
    d("sign_post", (0.0, 0.04, -11.6), 0)
    d("well", (-19.5, 0.0, 1.5), 0, (0.7, 0.7, 0.7))
    d("crow", (-14.0, 1.0, 18.0), 90, (0.7, 0.7, 0.75))
    d("treasure_chest", (-21.0, 0.0, -2.5), 90, (0.7, 0.7, 0.7))
    # the summer snowman, in the shade behind the barn
    d("snowman", (-20.7, 0.0, -9.2), 90)

    # ---- movers
    lane = circle(0, 0, LANE_R, LANE_R, 16, y=0.04)
    lv.person("Baker", "stout_red", walk([lane[14], lane[15], lane[0], (11.8, 0.04, -1.0), lane[0], lane[15]],
                                         waits={3: 4.0, 0: 2.0}, speeds={3: 0.015, 5: 0.03}), speed=0.025)
    lv.person("Milkmaid", "adult_yellow", walk([(-9.6, 0.04, 1.0), (-14.0, 0.04, 0.8), (-17.0, 0.04, 1.0), (-14.0, 0.04, 0.8)],
                                               waits={2: 3.0, 0: 2.0}, lookahead_off={1}), speed=0.022)
    lv.person("Vicar", "adult_blue", walk([(0.0, 0.04, -14.5), (0.0, 0.04, -9.5), (5.0, 0.04, -8.0), (0.0, 0.04, -9.5)],
                                          waits={0: 4.0, 2: 3.0}), speed=0.018)
    lv.person("Girl Round the Maypole", "child_red", walk(circle(2.5, -1.0, 2.4, 2.4, 8, y=0.02), speeds={4: 0.05}),
              speed=0.035)
    lv.person("Farmer", "stout_green", walk([(-7.0, 0.03, 12.5), (-11.5, 0.03, 12.5), (-19.5, 0.03, 9.2), (-11.5, 0.03, 12.5)],
                                            waits={0: 3.0, 2: 3.0}), speed=0.018)
    lv.mover("Village Dog", "dog", walk(circle(0, 0, 10.4, 10.4, 16, y=0.04), waits={8: 2.0}, speeds={4: 0.06, 10: 0.04}),
             speed=0.04,
             tint=(0.5, 0.4, 0.35))
    lv.mover("Swimming Duck", "duck", walk(circle(15.5, 12.0, 1.5, 0.9, 8, y=0.03)), speed=0.012, lookahead=1.0)
    lv.mover("Swallow", "crow", walk(circle(0, 0, 12.0, 12.0, 10, y=7.0), snap={0}), speed=0.06, lookahead=0.0,
             tint=(0.5, 0.55, 0.8))
    bystander(lv, "Old Man on the Bench", "stout_blue", (-2.8, 0.02, -5.0), facing(-3, -5.5) + 180)

    # ---- ambient
    lv.ambient(spinner("Windmill Sails", (17.5, 4.7, -14.3), [
        obj("Arm %d" % i, (0, 0, 0), rot=(0, 0, i * 90), children=[
            prim("Sail", "cube", (0, 1.6, 0), (0.6, 3.2, 0.06), WHITE)]) for i in range(4)] +
        [prim("Hub", "sphere", (0, 0, 0), (0.4, 0.4, 0.4), DARK_WOOD)], speed=1.2), 60)
    pole = [prim("Pole", "cylinder", (0, 2.5, 0), (0.2, 2.5, 0.2), WHITE),
            prim("Crown", "sphere", (0, 5.0, 0), (0.6, 0.3, 0.6), (0.9, 0.15, 0.25))]
    for i in range(6):
        pole.append(prim("Ribbon %d" % i, "cube", (0.9, 3.6, 0), (1.8, 0.05, 0.15),
                         [(0.9, 0.15, 0.25), (1.0, 0.85, 0.3), (0.4, 0.6, 1.0)][i % 3], rot=(0, i * 60, -40)))
    lv.ambient(turntable("Maypole", (2.5, 0.02, -1.0), pole, speed=0.6), 90)
    lv.ambient(chasing_lights("Green Lights", [(-4.0 + i * 0.9, 2.6, -7.3 + 0.2 * (i % 2)) for i in range(9)],
                              [(1.0, 0.3, 0.35), (1.0, 0.85, 0.3), (0.4, 0.7, 1.0)]), 9 * 40)
    lv.ambient(swing("Green Swing", (-6.8, 0.02, -1.2), ROOT_NAME, seat_col=(0.85, 0.2, 0.3)), 60)
    # the paddock gate opens for the farmer
    lv.ambient(door("Paddock Gate", (-10.0, 0.0, 11.7), size=(1.6, 1.0), col=(0.75, 0.6, 0.4), rot=-90), 24)
    for z in (11.6, 13.4):
        lv.deco(prim("Gate Post %d" % int(z), "cube", (-10.0, 0.6, z), (0.15, 1.2, 0.15), DARK_WOOD))
    for x in (-4.2, 3.6):
        lv.deco(prim("Bunting Pole %d" % int(x), "cylinder", (x, 1.35, -7.25), (0.1, 1.35, 0.1), WHITE))
    # eggs
    lv.egg("CHURCHYARD", (-3.2, 0.25, -20.5), (1.0, 0.6, 0.75), (0.5, 0.3, 0.8))
    lv.egg("PADDOCK", (-20.5, 0.25, 19.5), (0.55, 0.8, 1.0), (1.0, 0.85, 0.3))
    lv.rabbit((21.0, 0.0, -21.0), 315)
    lv.write()
