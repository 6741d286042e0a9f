"""EAT, PRAY, HUNT!: a market street of stalls under strings of lanterns leading from the red gate
up to the temple, a food court with carts and parasols, a lotus pond, a pagoda and a tea house.
The joke: a duck riding on the back of the cow that wanders the market."""

from scenebuild import obj, prim
from .common import Level, Decoys, walk, circle, chasing_lights, spinner, door, bystander
from .turning import turntable

SCENE = "Eat Pray Hunt"
ROOT_NAME = "Eat Pray Hunt"
SAND = (0.86, 0.74, 0.5)
PAVING = (0.78, 0.7, 0.6)
RED = (0.8, 0.2, 0.15)


def build():
    lv = Level(SCENE, ROOT_NAME, "music_village", sky="warm", ground=SAND, half=(22, 22), egg_prefix="EATPRAY")
    # ---- the market street from the gate (south, +z) to the temple (north)
    lv.deco(prim("Market Street", "cube", (0, 0.02, 2), (5, 0.04, 36), PAVING, smooth=False))
    lv.deco(prim("Temple Court", "cube", (0, 0.025, -11), (14, 0.05, 8), (0.85, 0.8, 0.72), smooth=False))
    lv.deco(prim("Food Court", "cube", (-12, 0.022, 5), (12, 0.04, 10), (0.72, 0.6, 0.45), smooth=False))
    lv.solid("Temple", "temple", (0, 0, -15.5), 0)
    lv.solid("Pagoda", "pagoda", (-13, 0, -14), 0)
    lv.deco(prim("Altar", "cube", (0, 0.3, -11.6), (7.4, 0.6, 1.3), (0.7, 0.66, 0.6), smooth=False))
    lv.solid("Tea House", "tea_house", (13, 0, -14.5), 0, (1.0, 0.95, 0.85))
    # the red gate at the market's south end
    for sx in (-1, 1):
        lv.deco(prim("Gate Post %d" % sx, "cylinder", (sx * 3.2, 2.2, 17.5), (0.45, 2.2, 0.45), RED))
    lv.deco(prim("Gate Beam", "cube", (0, 4.5, 17.5), (8.5, 0.4, 0.6), RED, smooth=False))
    lv.deco(prim("Gate Lintel", "cube", (0, 3.7, 17.5), (7.0, 0.25, 0.35), (0.2, 0.15, 0.12), smooth=False))
    # stalls on both sides of the street
    stall_tints = [None, (1.0, 0.85, 0.7), (0.85, 0.95, 1.0), (1.0, 0.9, 1.0), (0.9, 1.0, 0.85)]
    n = 0
    for z in (-4.0, 0.0, 4.0, 8.0, 12.0):
        lv.solid("Stall W %d" % n, "market_stall", (-4.3, 0, z), 90, stall_tints[n % 5])
        lv.solid("Stall E %d" % n, "market_stall", (4.3, 0, z), -90, stall_tints[(n + 2) % 5])
        n += 1
    # the lotus pond (east)
    lv.deco(prim("Lotus Pond", "cylinder", (13, 0.03, 6), (9, 0.03, 7), (0.3, 0.58, 0.75)))
    for i, (x, _, z) in enumerate(circle(13, 6, 3.0, 2.2, 7)):
        lv.deco(prim("Lotus %d" % i, "cylinder", (x, 0.07, z), (0.7, 0.02, 0.7), (0.35, 0.7, 0.35)), 20)
        lv.deco(prim("Lotus Bloom %d" % i, "sphere", (x + 0.1, 0.15, z), (0.25, 0.18, 0.25), (1.0, 0.7, 0.85)), 40)
    for i, (x, z, model) in enumerate([(-20, -19, "palm"), (20, -19, "palm"), (-20, 19, "palm"), (20, 19, "palm"),
                                       (-20, -4, "cherry_blossom"), (19.5, -5, "cherry_blossom"), (8.5, -8, "bamboo"),
                                       (-8.5, -8, "bamboo"), (18.5, 12.5, "cherry_blossom"), (-19, 12, "palm"),
                                       (8.5, 15.5, "palm"), (-8.5, 15.5, "palm"), (7.5, 1.5, "bamboo")]):
        lv.solid("Tree %d" % i, model, (x, 0, z), i * 41)

    # ---- targets
    lv.target("Giant Pumpkin", "pumpkin", (6.4, 0.02, 8.2), 30)
    lv.target("Fruit Basket", "fruit_basket", (-16.0, 0.8, 6.5), 0, cam=dict(radius=1.4))
    lv.target("Rice Cart", "cart", (-16.0, 0.02, -4.0), 60)
    lv.target("Temple Cat", "cat", (2.7, 0.6, -11.5), 250, (1.0, 0.95, 0.85))
    lv.target("Sacred Cow", "cow", (-6.0, 0.03, -9.5), 40)
    lv.target("Red Parrot", "parrot", (-13.5, 0.8, 3.0), 120, cam=dict(radius=1.1))
    lv.target("Spice Barrel", "barrel", (6.3, 0.02, 2.2), 0, (1.0, 0.6, 0.4))
    lv.target("Tea Table", "table", (-13.5, 0.02, 3.0), 0, (0.8, 1.0, 0.7))
    lv.target("Noodle Crate", "crate", (-6.2, 0.02, 10.2), 25, (1.0, 0.9, 0.55))
    lv.target("Offering Chest", "treasure_chest", (-2.6, 0.6, -11.6), 0)
    lv.target("Prayer Candle", "candle", (0.5, 0.6, -11.4), 0, (1.0, 0.6, 0.6), cam=dict(radius=1.0))
    lv.target("Bamboo Clump", "bamboo", (-17.5, 0, 14.5), 0, (0.8, 1.0, 0.6))
    lv.target("Flower Pot", "flower_pot", (3.4, 0.03, -7.6), 0)
    lv.target("Orange Kite", "kite", (17.8, 0.0, -0.5), 200)
    lv.target("Green Bicycle", "bicycle", (6.8, 0.02, 10.0), 15, (1.0, 0.95, 0.5))
    lv.target("White Sheep", "sheep", (13.0, 0.0, 14.2), 160)
    lv.target("Wishing Well", "well", (-16.0, 0.0, -9.0), 0)
    lv.target("Golden Gift", "present_gold", (-1.4, 0.6, -11.5), 20, cam=dict(radius=1.2))
    lv.target("Food Cart", "hot_dog_stand", (-8.5, 0.02, 1.5), 90)
    lv.target("Green Parasol", "umbrella", (-17.0, 0.02, 9.8), 0, (0.6, 1.0, 0.7))
    lv.target("Lotus Boat", "rowing_boat", (15.5, 0.0, 7.5), 30)
    lv.target("Sleeping Dog", "dog", (6.8, 0.02, -2.2), 250, (0.9, 0.75, 0.55))
    lv.target("Brown Horse", "horse", (-13.0, 0.02, -8.5), 120)

    # ---- scenery decoys
    d = Decoys(lv)
    for i, z in enumerate((-6.0, -2.0, 2.0, 6.0, 10.0, 14.0)):
        d("paper_lantern", (2.4, 0.04, z), 180)
        d("paper_lantern", (-2.4, 0.04, z), 0)
    for i, z in enumerate((-4.0, 4.0, 8.0, 12.0)):
        d("fruit_basket", (-3.6, 0.95, z), i * 40, (0.7, 0.6, 0.5))
        d("fruit_basket", (3.6, 0.95, z), i * 40, (0.7, 0.6, 0.5))
    for i in range(4):
        d("pumpkin", (3.5 + 0.35 * (i % 2), 0.95, -0.4 + i * 0.3), i * 50, (0.5, 0.9, 0.4))  # melons
    for i, (x, z) in enumerate([(6.3, 3.0), (7.0, 2.5), (6.2, -4.6), (-6.3, -4.8), (-6.4, 4.2), (-7.0, 4.7)]):
        d("barrel", (x, 0.02, z), i * 30)
    for i, (x, y, z) in enumerate([(-6.4, 0.02, 11.3), (-6.4, 0.72, 11.3), (6.3, 0.02, 12.4), (6.5, 0.02, 13.2),
                                   (-6.3, 0.02, -0.8), (6.4, 0.02, 6.6)]):
        d("crate", (x, y, z), i * 20, (0.62, 0.5, 0.4))
    for i, (x, z) in enumerate([(-9.0, 6.0), (-16.0, 6.5), (-9.0, 8.8)]):
        d("table", (x, 0.02, z))
        for k in range(2):
            d("chair", (x + (0.8 if k else -0.8), 0.02, z), 90 if k else -90)
    for k in range(2):
        d("chair", (-13.5 + (0.8 if k else -0.8), 0.02, 3.0), 90 if k else -90)
    for i, (x, z) in enumerate([(-9.0, 6.0), (-9.0, 8.8)]):
        d("umbrella", (x, 0.02, z), 0, [(1.0, 1.0, 1.0), (1.0, 0.8, 0.5)][i])
    d("hot_dog_stand", (-16.5, 0.02, 1.0), 90, (0.6, 0.8, 1.0))
    d("hot_dog_stand", (-8.5, 0.02, -2.5), 90, (1.0, 0.6, 0.6))
    for i, x in enumerate((-3.3, -2.0, -0.95, 0.05, 0.95, 1.4, 3.3, 2.0)):
        d("candle", (x, 0.6, -12.0), 0)
    for i, (x, z) in enumerate([(-3.4, -7.6), (5.5, -7.6), (-5.5, -7.6), (-7.5, -12.5), (7.5, -12.5), (6.5, -10)]):
        d("flower_pot", (x, 0.03, z), 0, (0.9, 0.6, 0.9))
    for i, (x, z) in enumerate([(9.0, 13.8), (17.0, 13.8)]):
        d("bench", (x, 0.0, z), 180)
    d("bench", (9.8, 0.0, -1.0), 90)
    for i, (x, z) in enumerate([(-18.5, 16.5), (-16, 16.8), (19, 16), (10, -6), (-10.5, -6), (-19, -10), (19, -9.5)]):
        d("bamboo", (x, 0, z), i * 50)
    for i in range(3):
        d("bicycle", (-6.8, 0.02, 13.8 + i * 0.8), 90, (0.6, 0.6, 0.7))
    for i in range(3):
        d("duck", [(13.8, 0.05, 3.4), (14.9, 0.05, 4.0), (15.5, 0.05, 5.2)][i], i * 110)
    for i in range(3):
        d("present_red", (-0.7 + i * 0.55 - (0.0 if i < 2 else -0.5), 0.6, -11.5 - 0.2 * (i == 2)), i * 35)
    d("kite", (-18.0, 0.0, -1.0), 40, (0.6, 0.8, 1.0))
    d("sign_post", (2.6, 0.04, 16.0), 0)
    d("well", (19.0, 0.0, 0.5), 0, (0.8, 0.7, 0.6))
    # the joke: a duck riding on the back of the wandering cow (see the movers)

    # ---- movers
    lv.person("Monk", "adult_yellow", walk([(0.3, 0.04, 16.5), (0.3, 0.04, -7.5), (0.3, 0.04, -10.4), (-0.3, 0.04, -10.4),
                                            (-0.3, 0.04, -7.5), (-0.3, 0.04, 16.5)],
                                           waits={2: 4.0, 5: 2.0}, speeds={2: 0.012, 4: 0.02}), speed=0.02)
    lv.person("Shopper", "adult_red", walk([(-1.2, 0.04, 14.0), (-1.2, 0.04, 8.0), (-2.3, 0.04, 8.0), (-1.2, 0.04, 2.0),
                                            (-2.3, 0.04, 0.0), (-1.2, 0.04, -5.0), (1.2, 0.04, -5.0), (1.2, 0.04, 14.0)],
                                           waits={2: 3.0, 4: 3.0}), speed=0.025)
    lv.person("Cook", "stout_red", walk([(-11.0, 0.03, 0.8), (-11.0, 0.03, 9.8)], waits={0: 3.0, 1: 2.0},
                                        lookahead_off={1}), speed=0.02)
    lv.person("Girl with a Kite", "child_green", walk(circle(14, -4, 3.0, 2.0, 8), waits={3: 2.0}), speed=0.035)
    lv.person("Tea Master", "stout_green", walk([(13, 0.0, -11.8), (13, 0.0, -8.0), (10.5, 0.0, -6.5), (13, 0.0, -8.0)],
                                                waits={0: 4.0, 2: 3.0}), speed=0.015)
    cow = lv.mover("Wandering Cow", "cow", walk([(9.0, 0.0, 11.3), (13.0, 0.0, 11.0), (17.0, 0.0, 11.3)],
                                                waits={0: 5.0, 2: 5.0}, speeds={1: 0.006, 2: 0.012}), speed=0.01,
                   tint=(0.75, 0.6, 0.5))
    cow["children"] = [obj("Riding Duck", (0, 1.38, -0.1), components=[
        {"type": "MeshRenderer", "mesh": "models/animals/duck.glb", "color": "#ffffff", "smooth": False}])]
    lv.triangles += 268
    lv.mover("Swimming Duck", "duck", walk(circle(11.5, 5.5, 1.8, 1.2, 8, y=0.05)), speed=0.012, tint=(0.9, 0.8, 0.6))
    lv.mover("Rickshaw", "bicycle", walk([(-17, 0.0, 18.7), (17, 0.0, 18.7), (17, 0.0, 20.5), (-17, 0.0, 20.5)],
                                         waits={0: 2.0}, lookahead_off={1, 3}), speed=0.04, tint=(1.0, 0.6, 0.5))
    lv.mover("Crow over the Temple", "crow", walk(circle(0, -13, 5.0, 5.0, 8, y=8.0), snap={0}), speed=0.05,
             lookahead=0.0, tint=(0.7, 0.7, 0.75))
    bystander(lv, "Stall Keeper", "adult_blue", (-5.4, 0.0, 8.0), 90)
    bystander(lv, "Fruit Seller", "adult_green", (5.4, 0.0, 0.0), -90)

    # ---- ambient
    lv.ambient(chasing_lights("Market Lights", [((-1.8 if i % 2 else 1.8), 3.4, -6.0 + i * 2.2) for i in range(10)],
                              [(1.0, 0.3, 0.2), (1.0, 0.8, 0.3), (1.0, 0.55, 0.2)]), 10 * 40)
    lv.ambient(door("Tea House Door", (12.55, 0.5, -13.05), size=(0.9, 1.8), col=(0.6, 0.4, 0.25)), 24)
    lv.ambient(turntable("Prayer Wheel", (4.6, 0.03, -11.6), [
        prim("Drum", "cylinder", (0, 0.5, 0), (0.5, 0.45, 0.5), (0.95, 0.75, 0.25)),
        prim("Band", "cylinder", (0, 0.5, 0), (0.54, 0.08, 0.54), (0.8, 0.2, 0.15)),
        prim("Cap", "cone", (0, 1.1, 0), (0.5, 0.25, 0.5), (0.8, 0.2, 0.15))], speed=2.0), 60)
    lv.ambient(spinner("Pinwheel", (-4.2, 2.2, 16.0), [
        prim("Blade %d" % i, "cube", (0, 0.35, 0), (0.25, 0.7, 0.04), [(1.0, 0.3, 0.3), (1.0, 0.85, 0.3), (0.3, 0.6, 1.0)][i % 3],
             rot=(0, 0, i * 90)) for i in range(4)], speed=4.0), 24)
    lv.deco(prim("Pinwheel Stick", "cube", (-4.2, 1.1, 15.95), (0.06, 2.2, 0.06), (0.5, 0.35, 0.2)))
    # eggs
    lv.egg("POND", (18.0, 0.25, 9.5), (1.0, 0.6, 0.75), (0.5, 0.3, 0.8))
    lv.egg("PAGODA", (-15.8, 0.25, -12.0), (0.55, 0.8, 1.0), (1.0, 0.85, 0.3))
    lv.egg("GATE", (4.0, 0.25, 17.8), (1.0, 0.9, 0.4), (0.3, 0.6, 0.9))
    lv.rabbit((-21.5, 0.0, -21.5), 45)
    lv.write()
