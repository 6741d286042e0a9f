"""WESTERN TOWN: one dusty main street between the saloon, the sheriff's office, the store and the
bank; a corral with horses, boot hill, a windmill over the pasture and cacti all round. The joke:
a snowman melting in the desert."""

from scenebuild import obj, prim
from .common import (Level, Decoys, walk, circle, chasing_lights, spinner, door, sheriff, fence_line, bystander,
                     WOOD, DARK_WOOD)

SCENE = "com.quillfen.tovalinn.westernsmall"
ROOT_NAME = "Western Town"
SAND = (0.86, 0.72, 0.48)


def build():
    lv = Level(SCENE, ROOT_NAME, "music_western", sky="warm", ground=SAND, half=(22, 22), egg_prefix="WESTERN")
    lv.deco(prim("Main Street", "cube", (0, 0.01, 0), (8, 0.02, 44), (0.78, 0.62, 0.4), smooth=False))
    for side in (-1, 1):
        lv.deco(prim("Boardwalk %d" % side, "cube", (side * 4.6, 0.1, 0), (1.2, 0.2, 36), WOOD, smooth=False))
    # the street: west side faces east (+x), east side faces west
    west = [("town_house", -14, (1.0, 0.85, 0.7)), ("saloon", -7, None), ("shop", 0, (1.0, 0.9, 0.75)),
            ("town_house", 7, (0.9, 0.8, 0.7)), ("barn", 14, None)]
    east = [("shop", -14, (0.85, 0.8, 1.0)), ("sheriff_office", -7, None), ("cottage", 0, (1.0, 0.9, 0.8)),
            ("town_house", 7, (1.0, 0.95, 0.85)), ("church", 15, None)]
    for model, z, tint in west:
        lv.solid("West %s %d" % (model.replace("_", " ").title(), z), model, (-8.4, 0, z), 90, tint)
    for model, z, tint in east:
        lv.solid("East %s %d" % (model.replace("_", " ").title(), z), model, (8.4, 0, z), -90, tint)
    # the water tower on its stilts
    tower = [prim("Tank", "cylinder", (0, 5.2, 0), (2.6, 1.0, 2.6), (0.55, 0.36, 0.22)),
             prim("Lid", "cone", (0, 6.6, 0), (2.9, 0.8, 2.9), (0.4, 0.26, 0.16))]
    for i, (x, z) in enumerate(((-1, -1), (1, -1), (-1, 1), (1, 1))):
        tower.append(prim("Leg %d" % i, "cube", (x, 2.1, z), (0.2, 4.2, 0.2), DARK_WOOD))
    lv.deco(obj("Water Tower", (15, 0, -4), children=tower), 200)
    # corral fences (decoys), boot hill
    fence_line(lv, "Corral Fence N", (-20, 4), (-12, 4))
    fence_line(lv, "Corral Fence S", (-20, -6), (-12, -6))
    fence_line(lv, "Corral Fence E", (-12, -6), (-12, -1))
    fence_line(lv, "Boot Hill Fence", (-20, 20.5), (-12, 20.5), (0.8, 0.7, 0.6))

    # ---- targets
    lv.target("Black Stallion", "horse", (-15.5, 0, 1.0), 60, (0.45, 0.4, 0.4))
    lv.target("Milk Cow", "cow", (17.0, 0, 8.0), -30)
    lv.target("Covered Cart", "cart", (-5.6, 0, 10.5), 0, (1.0, 0.9, 0.7))
    lv.target("Town Well", "well", (0, 0, -18.0))
    lv.target("Bank Strongbox", "treasure_chest", (5.6, 0.2, 1.8), -90)
    lv.target("Old Cannon", "cannon", (12.5, 0, -15.5), 200)
    lv.target("Wanted Sign", "sign_post", (-4.9, 0.2, -11.0), 90, (1.0, 0.7, 0.5))
    lv.target("Cow Skull", "skull", (18.5, 0, -14.0), 30, cam=dict(radius=0.85))
    lv.target("Boot Hill Cross", "tombstone_cross", (-15.0, 0, 17.2), 0, (0.8, 0.55, 0.35))
    lv.target("Flowering Cactus", "cactus_saguaro", (19.0, 0, 18.0), 0, (1.0, 0.65, 1.0))
    lv.target("Golden Barrel Cactus", "cactus_barrel", (-2.5, 0, 19.0), 0, (1.0, 1.0, 0.5))
    lv.target("Prickly Pear in Bloom", "cactus_prickly_pear", (-19.0, 0, -15.0), 20, (1.0, 0.6, 0.6))
    lv.target("Ranch Dog", "dog", (4.9, 0.2, -4.0), -90, (0.9, 0.8, 0.65))
    lv.target("Crow on the Fence", "crow", (-14.5, 0.8, 4.0), 0, cam=dict(radius=1.1))
    lv.target("Porch Cat", "cat", (-4.9, 0.2, 2.5), 90, (1.0, 0.75, 0.45))
    lv.target("Red Mailbox", "mailbox", (4.9, 0.2, 9.0), -90, (1.0, 0.45, 0.45))
    lv.target("Porch Bench", "bench", (4.9, 0.2, 5.0), -90, (1.0, 0.8, 0.6))
    lv.target("Poker Table", "table", (-5.5, 0.2, -4.3), 0, (0.6, 1.0, 0.6))
    lv.target("Rocking Chair", "chair", (5.2, 0.2, -9.8), -60, (1.0, 0.55, 0.5))
    lv.target("Whiskey Barrel", "barrel", (-4.6, 0.2, -9.6), 0, (0.7, 0.5, 0.4))
    lv.target("Dynamite Crate", "crate", (11.5, 0, 12.0), 10, (1.0, 0.5, 0.4))
    lv.target("Tumbleweed", "bush", (2.0, 0, -8.0), 0, (0.95, 0.75, 0.45))
    lv.target("Flower Pot", "flower_pot", (-4.9, 0.2, 13.0), 0)

    # ---- scenery decoys
    d = Decoys(lv)
    for i in range(8):
        d("barrel", (-5.3 + (i % 2) * 0.8, 0.2, -12.5 - (i // 2) * 0.8))
    for i in range(4):
        d("barrel", (10.8 + i * 0.8, 0, -2.0))
    for i in range(6):
        d("crate", (11.0 + (i % 3) * 0.9, 0.8 * (i // 3), 14.8), i * 7)
    for i, (x, z) in enumerate([(-20, -19), (-17, -20), (-20, -11), (-19, 9), (-20, 13), (-8, -20), (7, -20), (13, -20),
                                (20, -19), (20, -9), (20, 2), (21, 12), (16, 20), (4, 20), (-6, 20), (-20, -2),
                                (13, 4), (3, -14)]):
        d(["cactus_saguaro", "cactus_barrel", "cactus_prickly_pear"][i % 3], (x, 0, z), i * 37)
    for i in range(5):
        d("tombstone_cross", (-18.5 + i * 1.5, 0, 18.5 + (i % 2) * 0.8))
    for i in range(3):
        d("tombstone_round", (-18.0 + i * 2.2, 0, 15.8))
    for i in range(4):
        d("chair", (-5.5 + (0.8 if i % 2 else -0.8), 0.2, -4.3 + (0.6 if i < 2 else -0.6)), 90 * i)
    for i in range(3):
        d("horse", (-18.5 + i * 2.2, 0, -3.0 + i * 0.8), 90 + 30 * i, [(0.85, 0.6, 0.4), (1.0, 1.0, 1.0), (1.0, 0.85, 0.7)][i])
    for i in range(3):
        d("sign_post", (0, 0, -21.0 + 0.0) if i == 0 else (-4.9, 0.2, 4.0 + i * 6.0), 90)
    for i in range(3):
        d("bench", (-4.9, 0.2, -1.5 - i * 2.0) if i else (4.9, 0.2, 12.0), 90 if i else -90)
    d("well", (19, 0, -7.5), 0, (0.7, 0.6, 0.5))
    d("cart", (13.5, 0, 9.0), 60, (0.6, 0.5, 0.4))
    d("lamp_post", (4.9, 0.2, -12.0))
    d("lamp_post", (-4.9, 0.2, 6.0))
    d("lamp_post", (4.9, 0.2, 12.0 + 3.0))
    for i in range(4):
        d("bush", (18 - i * 2.5, 0, -19.0 + i * 0.5), 0, (0.55, 0.8, 0.45))
    d("trash_can", (4.9, 0.2, -1.5))
    d("table", (-20, 0, 7.5), 0, (0.7, 0.6, 0.5))
    d("skull", (-10.5, 0, -19.5), 200, (0.8, 0.75, 0.7))
    # the joke: a snowman melting in the desert, hat on the sand beside him
    d("snowman", (20.5, 0, -17.5), -40, (1.0, 1.0, 1.0), scale=(1.0, 0.55, 1.0))

    # ---- movers
    lv.person("Cowboy", "adult_red", walk([(-3.6, 0, -16), (-3.6, 0, -7.0), (-3.6, 0, 12.0), (3.6, 0, 12.0), (3.6, 0, -16)],
                                          waits={1: 3.0, 3: 1.5}, speeds={2: 0.03, 4: 0.022}), speed=0.025)
    lv.person("Storekeeper", "stout_green", walk([(-4.0, 0.2, -0.5), (-4.0, 0.2, 3.5)], waits={0: 2.5, 1: 2.5}, snap={0}),
              speed=0.015)
    lv.person("Kid with a Cap", "child_yellow", walk(circle(0, 3, 2.2, 5.0, 8), waits={2: 1.0}), speed=0.035)
    lv.person("Lady in the Straw Hat", "adult_green",
              walk([(3.8, 0.2, 14.0), (3.8, 0.2, -15.0)], waits={0: 2.0, 1: 2.0}, lookahead_off={1}), speed=0.02)
    lv.mover("Stagecoach", "cart", walk([(1.8, 0, -21), (1.8, 0, 21), (-1.8, 0, 21), (-1.8, 0, -21)],
                                         waits={1: 2.0, 3: 2.0}, speeds={0: 0.06, 2: 0.04}), speed=0.05,
             tint=(0.7, 0.45, 0.35))
    lv.mover("Wandering Horse", "horse", walk(circle(-16, -1, 2.5, 2.0, 6), waits={3: 3.0}), speed=0.018,
             tint=(0.95, 0.8, 0.6))
    lv.mover("Stray Dog", "dog", walk([(10.5, 0, -8), (13, 0, 0), (12, 0, 6), (10.5, 0, 0)], waits={2: 2.0}), speed=0.03,
             tint=(0.6, 0.55, 0.5))
    lv.mover("Grazing Cow", "cow", walk([(15, 0, 12), (18, 0, 14), (16, 0, 16)], waits={0: 4.0, 2: 3.0}), speed=0.01,
             tint=(0.75, 0.6, 0.5))

    # ---- ambient
    lv.ambient(door("Saloon Door", (-5.1, 0.0, -6.4), rot=90), 24)
    lv.ambient(sheriff("Sheriff", "adult_red", (5.3, 0.2, -6.0), -90), 560)
    lv.ambient(chasing_lights("Saloon Lights", [(-4.9, 3.6, -9.0 + i * 0.7) for i in range(7)],
                              [(1.0, 0.85, 0.3), (1.0, 0.4, 0.2)]), 7 * 40)
    lv.ambient(obj("Windmill", (17.5, 0, 3.0), children=[
        prim("Pole", "cube", (0, 3.0, 0), (0.3, 6.0, 0.3), DARK_WOOD),
        spinner("Wheel", (0, 6.0, 0.3), [prim("Blade %d" % i, "cube", (0, 0, 0), (0.25, 2.6, 0.05), (0.8, 0.8, 0.8),
                                              rot=(0, 0, i * 30)) for i in range(6)], speed=2.0)]), 100)
    bystander(lv, "Banker", "adult_blue", (5.6, 0.2, 0.6), -90)
    # eggs
    lv.egg("BARRELS", (-6.3, 0.4, -14.2), (1.0, 0.6, 0.75), (0.5, 0.3, 0.8))
    lv.egg("WATER_TOWER", (15.0, 0.22, -4.0), (0.55, 0.8, 1.0), (1.0, 0.85, 0.3))
    lv.rabbit((-20.5, 0.0, -20.5), 45)
    lv.write()
