"""HIGH NOON: a western city at midday: the main street running east to west with the bank, two
saloons and the hotel, the railway station with its train to the north, the clock-tower church,
the livery stable and the mine carts; two gunslingers face each other in the street. The joke:
the duel is watched by a cow in the front row."""

from scenebuild import obj, prim
from .common import Level, Decoys, walk, circle, chasing_lights, spinner, door, sheriff, fence_line, bystander, WOOD

SCENE = "com.quillfen.tovalinn.westerncity"
ROOT_NAME = "High Noon"
SAND = (0.84, 0.68, 0.44)


def build():
    lv = Level(SCENE, ROOT_NAME, "music_western", sky="noon", ground=SAND, half=(22, 22), egg_prefix="HIGHNOON")
    lv.deco(prim("Main Street", "cube", (0, 0.01, 0), (44, 0.02, 8), (0.78, 0.6, 0.4), smooth=False))
    lv.deco(prim("Cross Street", "cube", (0, 0.012, 11), (6, 0.02, 22), (0.78, 0.6, 0.4), smooth=False))
    lv.deco(prim("Railway Bed", "cube", (0, 0.02, -18), (44, 0.04, 3), (0.5, 0.45, 0.4), smooth=False))
    for i in range(2):
        lv.deco(prim("Rail %d" % i, "cube", (0, 0.08, -18.6 + i * 1.2), (44, 0.08, 0.1), (0.35, 0.35, 0.38), smooth=False))
    lv.deco(prim("Platform", "cube", (6, 0.2, -15.3), (12, 0.4, 2.4), WOOD, smooth=False))
    north = [("saloon", -16, None), ("shop", -9.5, (1.0, 0.9, 0.7)), ("sheriff_office", -3.5, None),
             ("town_house", 3, (1.0, 0.8, 0.65)), ("saloon", 9.5, (0.85, 0.75, 1.0)), ("shop", 16, (0.8, 1.0, 0.85))]
    south = [("town_house", -16, (0.9, 0.85, 1.0)), ("barn", -9.5, None), ("church", 8, None), ("shop", 16, (1.0, 0.8, 0.8))]
    for i, (model, x, tint) in enumerate(north):
        lv.solid("North %s %d" % (model.replace("_", " ").title(), i), model, (x, 0, -7.5), 180, tint)
    for i, (model, x, tint) in enumerate(south):
        lv.solid("South %s %d" % (model.replace("_", " ").title(), i), model, (x, 0, 8), 0, tint)
    lv.solid("Station House", "cottage", (12.5, 0, -15.2), 180, (1.0, 0.95, 0.75))

    # ---- targets
    lv.target("Palomino", "horse", (-13.5, 0, 12.5), 200, (1.0, 0.9, 0.55))
    lv.target("Longhorn", "cow", (15.0, 0, 19.0), 120, (0.9, 0.6, 0.45))
    lv.target("Mine Cart", "cart", (-18.5, 0, -13.0), 90, (0.6, 0.6, 0.7))
    lv.target("Bank Loot", "treasure_chest", (-3.0, 0.0, -3.2), 0, (1.0, 0.85, 0.4))
    lv.target("Fort Cannon", "cannon", (19.5, 0, -3.8), 270, (0.6, 0.8, 0.6))
    lv.target("Mine Sign", "sign_post", (-18.5, 0, 3.8), 0, (1.0, 0.55, 0.4))
    lv.target("Steer Skull", "skull", (3.5, 0, 19.5), 0, (1.0, 0.9, 0.7), cam=dict(radius=0.85))
    lv.target("Gunslinger's Grave", "tombstone_cross", (-5.0, 0, 19.5), 0, (0.7, 0.55, 1.0))
    lv.target("Giant Saguaro", "cactus_saguaro", (20.0, 0, 12.0), 0, (0.7, 1.0, 1.0))
    lv.target("Yellow Barrel Cactus", "cactus_barrel", (-2.0, 0, 14.0), 0, (1.0, 1.0, 0.45))
    lv.target("Prickly Pear by the Tracks", "cactus_prickly_pear", (-6.0, 0, -15.5), 0, (1.0, 0.7, 0.6))
    lv.target("Hound Dog", "dog", (4.0, 0, 3.8), 180, (0.8, 0.65, 0.5))
    lv.target("Vulture", "crow", (-9.5, 4.3, 8.0), 0, (1.0, 0.8, 0.7), cam=dict(radius=1.1))
    lv.target("Saloon Cat", "cat", (9.0, 0, -3.9), 0, (1.0, 0.85, 0.6))
    lv.target("Post Office Box", "mailbox", (-9.0, 0, -3.8), 180, (0.5, 0.6, 1.0))
    lv.target("Station Bench", "bench", (4.0, 0.4, -15.3), 0, (1.0, 0.7, 0.5))
    lv.target("Card Table", "table", (12.0, 0, -3.5), 0, (0.6, 1.0, 0.6))
    lv.target("Barber's Chair", "chair", (16.5, 0, -3.6), 0, (1.0, 0.45, 0.45))
    lv.target("Gunpowder Barrel", "barrel", (-1.0, 0, -3.6), 0, (0.45, 0.45, 0.45))
    lv.target("Train Crate", "crate", (8.5, 0.4, -15.3), 0, (1.0, 0.9, 0.5))
    lv.target("Water Trough Well", "well", (-3.0, 0, 3.9), 0, (0.7, 0.9, 1.0))
    lv.target("Tumbleweed", "bush", (7.0, 0, 1.0), 0, (0.95, 0.75, 0.45))

    # ---- scenery decoys
    d = Decoys(lv)
    for i, (x, z) in enumerate([(-21, 21), (-18, 17), (-21, 8), (-21, -4), (-12, 20), (-8, 16), (2, 21), (6, 17.5),
                                (12, 14), (21, 20), (21, 4), (21, -11), (-14, -13), (-2, -12.5), (18, -13),
                                (-21, -21), (0, -21), (14, -21), (-10, -21), (21, -21), (11, 20)]):
        d(["cactus_saguaro", "cactus_barrel", "cactus_prickly_pear"][i % 3], (x, 0, z), i * 31)
    for i in range(10):
        d("barrel", (-1.8 - (i % 4) * 0.8 if i < 4 else -15.0 + (i - 4) * 0.8, 0, -3.6 if i < 4 else 4.0))
    for i in range(6):
        d("crate", (6.5 + (i % 3) * 0.9, 0.4 + 0.8 * (i // 3), -15.5), 5 * i)
    for i in range(4):
        d("tombstone_cross", (-8.5 + i * 1.6, 0, 19.5 + (i % 2) * 0.6))
    for i in range(2):
        d("tombstone_round", (-8.0 + i * 2.0, 0, 17.5))
    for i in range(4):
        d("chair", (12.0 + (0.8 if i % 2 else -0.8), 0, -3.5 + (0.0 if i < 2 else 0.8)), 90 + 180 * (i % 2))
    for i in range(6):
        d("lamp_post", (-18 + i * 7.0, 0, -4.2 if i % 2 else 4.2))
    for i in range(3):
        d("horse", (-12.0 + i * 1.6, 0, 13.5 + (i % 2) * 1.0), 180 + i * 20, [(0.55, 0.4, 0.35), (1.0, 1.0, 1.0),
                                                                             (0.75, 0.6, 0.45)][i])
    fence_line(lv, "Livery Fence", (-15.5, 11), (-8.5, 11))
    fence_line(lv, "Pasture Fence", (10, 16.5), (20, 16.5))
    d("cart", (-19.5, 0, -16.5), 90, (1.0, 0.75, 0.55))
    d("cart", (-16.5, 0, -16.0), 90, (1.0, 0.9, 0.8))
    d("bench", (8.0, 0.4, -15.3), 0)
    d("bench", (-6.0, 0, -3.8), 0)
    d("sign_post", (0, 0, -13.5), 0)
    d("well", (19.0, 0, 8.5), 0, (0.7, 0.6, 0.5))
    d("skull", (-20.0, 0, 14.0), 100)
    d("table", (-13.0, 0, -3.5), 0)
    d("mailbox", (-9.8, 0, -3.8), 180)
    d("bush", (13, 0, 2.0), 0, (0.55, 0.8, 0.45))
    # the joke: a cow in the front row of the duel
    d("cow", (0.5, 0, 3.2), 180)
    # the duel itself: two gunslingers face each other across the street
    bystander(lv, "Gunslinger West", "adult_red", (-4.5, 0, 0.4), 90)
    bystander(lv, "Gunslinger East", "adult_blue", (4.5, 0, 0.4), -90)

    # ---- movers
    lv.mover("Steam Train", "tram", walk([(-21, 0, -18), (6, 0, -18), (21, 0, -18)],
                                         waits={1: 5.0}, speeds={1: 0.02, 0: 0.05}, teleport={2}, hide={2}),
             speed=0.05, lookahead=0.0, tint=(0.5, 0.45, 0.45))
    lv.mover("Stagecoach", "cart", walk([(21, 0, 2.2), (-21, 0, 2.2)], waits={0: 2.0},
                                        teleport={1}, hide={1}), speed=0.05, tint=(0.8, 0.4, 0.3))
    lv.person("Deputy", "adult_yellow", walk([(-20, 0, -3.2), (20, 0, -3.2), (20, 0, -2.6), (-20, 0, -2.6)],
                                             waits={1: 2.0, 3: 2.0}, lookahead_off={0}), speed=0.022)
    lv.person("Preacher", "adult_green", walk([(8.0, 0, 4.7), (8.0, 0, 18.0), (1.0, 0, 18.0)], waits={0: 3.0, 2: 2.0}),
              speed=0.018)
    lv.person("Traveller", "stout_blue", walk([(4.0, 0.4, -14.6), (9.5, 0.4, -14.6)], waits={0: 3.0, 1: 3.0}, snap={0}),
              speed=0.015)
    lv.person("Newspaper Boy", "child_yellow", walk(circle(0, 10, 2.2, 6.0, 8), waits={4: 1.5}), speed=0.04)
    lv.mover("Runaway Horse", "horse", walk([(-17, 0, -1.5), (17, 0, -1.5), (17, 0, -0.8), (-17, 0, -0.8)],
                                            speeds={0: 0.08, 2: 0.04}), speed=0.06, lookahead=0.0, tint=(0.6, 0.45, 0.4))

    # ---- ambient
    lv.ambient(sheriff("Sheriff", "adult_red", (-3.5, 0, -4.6), 0), 560)
    lv.ambient(door("Saloon Doors", (-15.2, 0, -4.3), rot=180, col=(0.45, 0.3, 0.2)), 24)
    lv.ambient(spinner("Church Clock", (8.0, 7.0, 4.75), [
        prim("Face", "cylinder", (0, 0, 0), (1.0, 0.02, 1.0), (1.0, 1.0, 0.9), rot=(90, 0, 0)),
        prim("Hand", "cube", (0, 0.25, -0.03), (0.06, 0.5, 0.03), (0.1, 0.1, 0.1))], speed=1.0, rot=(0, 180, 0)), 48)
    lv.ambient(chasing_lights("Saloon Lights", [(9.5 - 2.0 + i * 0.65, 3.6, -4.2) for i in range(7)],
                              [(1.0, 0.85, 0.3), (1.0, 0.3, 0.2)]), 280)
    # eggs
    lv.egg("TRACKS", (-12.0, 0.25, -19.8), (1.0, 0.9, 0.35), (0.3, 0.7, 0.4))
    lv.egg("GRAVES", (-9.6, 0.25, 20.6), (1.0, 0.6, 0.75), (0.5, 0.3, 0.8))
    lv.rabbit((21.0, 0, -7.0), -90)
    lv.write()
