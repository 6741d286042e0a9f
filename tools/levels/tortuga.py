"""TORTUGA: the pirates' town round its fountain square: a market under striped umbrellas, the
tavern, the church, the fort wall with its cannons to the north and the quay with a ship to the
east. The joke: a cow having a drink at the fountain with the pirates."""

from scenebuild import obj, prim
from .common import Level, Decoys, walk, circle, chasing_lights, spinner, door, swing, fence_line, WOOD, DARK_WOOD

SCENE = "com.quillfen.tovalinn.tortuga"
ROOT_NAME = "Tortuga"
COBBLE = (0.7, 0.64, 0.55)
SEA = (0.18, 0.45, 0.75)


def build():
    lv = Level(SCENE, ROOT_NAME, "music_pirates", sky="warm", ground=(0.88, 0.8, 0.55), half=(20, 20), egg_prefix="TORTUGA")
    lv.deco(prim("Square", "cylinder", (0, 0.02, 0), (18, 0.02, 18), COBBLE))
    lv.deco(prim("Harbour", "cube", (16, 0.03, 0), (8, 0.04, 40), SEA, smooth=False))
    lv.deco(prim("Quay", "cube", (11.2, 0.3, 0), (1.6, 0.6, 40), (0.6, 0.58, 0.55), smooth=False))
    lv.deco(prim("Fort Wall", "cube", (-3, 1.5, -19), (30, 3.0, 1.6), (0.7, 0.65, 0.55), smooth=False))
    lv.solid("Ship at the Quay", "sailing_ship", (15.5, 0, 2), 0, (0.8, 0.7, 0.6))
    ring = [("saloon", (-10, 0, -6), 90, None), ("town_house", (-10.5, 0, 1), 90, (1.0, 0.8, 0.7)),
            ("town_house", (-10.5, 0, 5.5), 90, (0.8, 0.95, 1.0)), ("church", (-4, 0, 13), 180, (1.0, 0.95, 0.85)),
            ("shop", (3, 0, 12.5), 180, (0.9, 1.0, 0.8)), ("town_house", (-5, 0, -12), 0, (1.0, 0.9, 0.6)),
            ("shop", (2.5, 0, -12), 0, (1.0, 0.8, 0.9)), ("cottage", (-15.5, 0, 12), 120, (0.9, 0.85, 0.7))]
    for i, (model, pos, rot, tint) in enumerate(ring):
        lv.solid("%s %d" % (model.replace("_", " ").title(), i), model, pos, rot, tint)

    # ---- targets
    lv.target("Square Fountain", "fountain", (0, 0.04, 0), 0, (0.8, 0.9, 1.0))
    lv.target("Pirate Gold", "treasure_chest", (6.5, 0.04, -6.5), -30, (1.0, 0.9, 0.5))
    lv.target("Red Cannon", "cannon", (-8.0, 3.0, -19.0), 180, (1.0, 0.55, 0.5))
    lv.target("Quay Anchor", "anchor", (10.8, 0.6, -8.0), 90)
    lv.target("Green Barrel", "barrel", (9.0, 0.04, 6.5), 0, (0.6, 1.0, 0.6))
    lv.target("Red Crate", "crate", (9.3, 0.04, -2.5), 15, (1.0, 0.5, 0.5))
    lv.target("Blue Macaw", "parrot", (4.4, 0.8, 5.2), 0, (0.55, 0.7, 1.0), cam=dict(radius=1.2))
    lv.target("Longboat", "rowing_boat", (15.0, 0.04, -10.0), 10)
    lv.target("Bay Horse", "horse", (-14.0, 0, -3.0), 30, (0.9, 0.7, 0.5))
    lv.target("Donkey Cart", "cart", (-5.5, 0.04, 7.5), 40, (0.85, 0.95, 0.7))
    lv.target("Nanny Goat", "sheep", (-15.5, 0, 6.5), 120, (1.0, 0.9, 0.8))
    lv.target("Hen on the Wall", "duck", (3.0, 3.0, -18.6), 180, (1.0, 0.75, 0.55), cam=dict(radius=1.3))
    lv.target("Tavern Cat", "cat", (-8.3, 0.04, -3.0), 90, (0.9, 0.9, 0.9))
    lv.target("Pirate Dog", "dog", (6.0, 0.04, 2.5), 200)
    lv.target("Crow on the Cross", "crow", (-4.0, 9.2, 12.0), 0, cam=dict(radius=1.1))
    lv.target("Blue Bench", "bench", (-3.5, 0.04, -4.0), 30, (0.6, 0.75, 1.0))
    lv.target("Fort Well", "well", (-14.0, 0, -13.0), 0)
    lv.target("Ferry Sign", "sign_post", (9.5, 0.04, 10.0), 90, (1.0, 1.0, 0.6))
    lv.target("Market Table", "table", (4.0, 0.04, 5.0), 0, (1.0, 0.75, 0.6))
    lv.target("Governor's Chair", "chair", (-2.2, 0.04, 8.8), 160, (0.8, 0.5, 1.0))
    lv.target("Striped Umbrella", "umbrella", (-4.5, 0.04, 3.5), 0, (1.0, 0.85, 0.5))
    lv.target("Flower Basket", "flower_pot", (7.5, 0.04, -9.0), 0, (1.0, 0.55, 1.0))
    lv.target("Skull and Candle", "skull", (-8.6, 0.04, -8.2), 90, (1.0, 0.9, 0.7))

    # ---- scenery decoys
    d = Decoys(lv)
    for i in range(7):
        d("cannon", (-16 + i * 3.4 if i != 2 else -9.5, 3.0, -19.0), 180)
    for i, (x, z) in enumerate([(4, 3), (7, 4), (4, 7.5), (7.5, 8), (-7, 2.5), (-4, 6)]):
        d("umbrella", (x, 0.04, z), 0, [(0.5, 0.7, 1.0), (1.0, 0.5, 0.5), (0.6, 1.0, 0.6)][i % 3])
    for i, (x, z) in enumerate([(7, 4), (4, 7.5), (7.5, 8), (-7, 2.5)]):
        d("table", (x, 0.04, z))
    for i in range(10):
        d("barrel", (9.0 + (i % 2) * 0.8, 0.04 + 0.9 * (i // 6), -5.5 + (i % 6) * 0.8 if i < 6 else 7.3 + (i - 6) * 0.0))
    for i in range(6):
        d("crate", (9.2 + (i % 2) * 0.9, 0.04 + 0.8 * (i // 4), -1.5 + (i % 4) * 0.0 + (i // 2) * 0.9), 10 * i)
    for i, (x, z) in enumerate([(-19, -16), (-19, -8), (-19, 0), (-19, 9), (-12, 18), (-8, 18.5), (8, 18), (7, -16),
                                (-17, 16)]):
        d("palm", (x, 0, z), i * 40)
    for i in range(4):
        d("chair", (4.0 + (0.9 if i % 2 else -0.9), 0.04, 5.0 + (0.0 if i < 2 else 0.9)), 90 + 180 * (i % 2))
    for i in range(4):
        d("lamp_post", (10.2, 0.6, -15 + i * 9.0))
    for i in range(3):
        d("anchor", (10.8, 0.6, 12 + i * 2.0), 90, (0.8, 0.6, 0.5))
    for i in range(3):
        d("parrot", (7.0 + i * 0.3, 0.8, 4.2), 180)
    for i in range(3):
        d("bench", (-2.5 + i * 2.5, 0.04, -8.5), 0)
    d("rowing_boat", (14.5, 0.04, 12.0), 20, (1.0, 0.7, 0.6))
    d("rowing_boat", (17.5, 0.04, -13.0), 40, (0.6, 0.7, 0.6))
    d("horse", (-15.5, 0, -1.0), 50, (0.5, 0.45, 0.45))
    d("duck", (-1.0, 3.0, -18.6), 180)
    d("flower_pot", (-7.8, 0.04, 3.2))
    d("flower_pot", (-7.8, 0.04, -1.2))
    d("candle", (-8.6, 0.04, -7.6))
    d("candle", (-8.6, 0.04, -8.8))
    fence_line(lv, "Paddock", (-19.5, -5.5), (-12.5, -5.5))
    # the joke: a cow drinking at the fountain
    d("cow", (1.6, 0.04, -1.9), -40)

    # ---- movers
    lv.person("Pirate Captain", "stout_blue", walk(circle(0, 0, 4.5, 4.5, 10, y=0.04), waits={0: 2.0, 5: 2.0},
                                                   speeds={5: 0.03, 0: 0.02}), speed=0.022)
    lv.person("Cutlass Jack", "adult_red", walk([(-8.2, 0.04, -6.0), (8.5, 0.04, -6.0), (10.4, 0.6, -6.0), (8.5, 0.04, 1.0)],
                                               waits={0: 3.0, 2: 2.0}, snap={2, 3}), speed=0.028)
    lv.person("Market Lady", "adult_yellow", walk([(5.5, 0.04, 3.0), (5.5, 0.04, 9.0), (-6.5, 0.04, 5.0)],
                                                 waits={0: 2.0, 1: 2.0}, lookahead_off={2}), speed=0.02)
    lv.person("Powder Monkey", "child_red", walk([(-12, 3.0, -18.5), (8, 3.0, -18.5)], snap={0, 1}, waits={1: 1.5}),
              speed=0.03, lookahead=0.0)
    lv.person("Farmer", "adult_green", walk([(-13, 0, -10), (-13, 0, 9)], waits={0: 2.0, 1: 2.0}), speed=0.02)
    lv.person("Bosun", "stout_green", walk([(10.4, 0.6, -17), (10.4, 0.6, 17)], waits={0: 2.0, 1: 2.0}, snap={0}),
              speed=0.018)
    lv.mover("Rowing Out", "rowing_boat", walk([(15.0, 0.04, 7.5), (17.5, 0.04, 17), (14.0, 0.04, 16)], waits={1: 3.0}),
             speed=0.018, lookahead=0.0, tint=(0.75, 0.85, 1.0))
    lv.mover("Stray Goat", "sheep", walk([(-16, 0, 2), (-12, 0, 8), (-16, 0, 9)], waits={1: 3.0}), speed=0.012,
             tint=(0.8, 0.75, 0.7))

    # ---- ambient
    lv.ambient(door("Tavern Door", (-7.0, 0, -5.4), rot=90, col=(0.35, 0.2, 0.1)), 24)
    lv.ambient(chasing_lights("Market Lanterns", [(-6 + i * 1.2, 2.9, 10.0) for i in range(10)],
                              [(1.0, 0.7, 0.2), (1.0, 0.3, 0.2), (0.3, 0.6, 1.0)]), 400)
    lv.ambient(spinner("Fountain Jet", (0, 2.3, 0), [
        prim("Jet %d" % i, "cube", (0, 0, 0), (0.06, 0.8, 0.06), (0.6, 0.85, 1.0), rot=(0, 0, i * 60))
        for i in range(3)], speed=5.0, rot=(90, 0, 0)), 36)
    lv.ambient(swing("Gallows Swing", (-17.5, 0, -9.5), ROOT_NAME, seat_col=(0.5, 0.35, 0.2), frame_col=DARK_WOOD), 60)
    # eggs
    lv.egg("CANNON_BALLS", (-12.6, 3.25, -19.0), (1.0, 0.9, 0.35), (0.3, 0.7, 0.4))
    lv.egg("QUAY", (11.2, 0.85, 15.5), (0.55, 0.8, 1.0), (1.0, 0.85, 0.3))
    lv.egg("CHURCH", (-7.0, 0.25, 15.5), (1.0, 0.6, 0.75), (0.5, 0.3, 0.8))
    lv.rabbit((-19.0, 0, 19.0), 135)
    lv.write()
