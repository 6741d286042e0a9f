"""PIRATE BAY: a sandy cove with a pier, two ships at anchor, the tavern and the harbour houses,
the lighthouse on the point and palms along the beach. The joke: a penguin sunbathing under a
beach umbrella."""

from scenebuild import obj, prim
from .common import Level, Decoys, walk, circle, chasing_lights, spinner, door, swing, fence_line, WOOD, DARK_WOOD

SCENE = "PirateBay"
ROOT_NAME = "Pirate Bay"
SAND = (0.95, 0.87, 0.6)
SEA = (0.2, 0.5, 0.8)


def build():
    lv = Level(SCENE, ROOT_NAME, "music_pirates", sky="day", ground=(0.5, 0.7, 0.38), half=(20, 20), egg_prefix="PIRATEBAY")
    lv.deco(prim("Beach", "cube", (0, 0.02, 2), (40, 0.04, 8), SAND, smooth=False))
    lv.deco(prim("Sea", "cube", (0, 0.03, 13), (40, 0.04, 14), SEA, smooth=False))
    lv.deco(obj("Pier", (3, 0, 0), children=[prim("Deck", "cube", (0, 0.5, 9), (2.4, 0.16, 12), WOOD, smooth=False)] + [
        prim("Pile %d" % i, "cylinder", ((-1.1 if i % 2 else 1.1), 0.25, 4 + (i // 2) * 2.4), (0.2, 0.3, 0.2), DARK_WOOD)
        for i in range(10)]), 300)
    lv.solid("Black Pearl", "sailing_ship", (-12, 0, 14), 90, (0.7, 0.6, 0.6))
    lv.solid("Tavern", "saloon", (-10, 0, -11), 0, (0.9, 0.75, 0.6))
    lv.solid("Harbour Master", "town_house", (-3, 0, -13), 0, (0.8, 0.9, 1.0))
    lv.solid("Chandler's Shop", "shop", (4, 0, -12), 0, (1.0, 0.85, 0.7))
    lv.solid("Fisher's Cottage", "cottage", (12, 0, -13), -15, (0.9, 0.95, 0.8))
    lv.solid("Lighthouse", "lighthouse", (17, 0, 3.5), 0)
    lv.solid("Old Barn", "barn", (-17, 0, -3), 90, (0.75, 0.6, 0.5))

    # ---- targets
    lv.target("Captain's Parrot", "parrot", (-7.8, 0.91, -4.0), 90, cam=dict(radius=1.2))
    lv.target("Treasure Chest", "treasure_chest", (-2.5, 0.04, 3.5), 20)
    lv.target("Rusty Anchor", "anchor", (8.0, 0.04, 1.0), 30, (1.0, 0.6, 0.4))
    lv.target("Harbour Cannon", "cannon", (14.0, 0, -6.0), 200, (0.9, 0.75, 0.55))
    lv.target("Rum Barrel", "barrel", (-6.0, 0, -6.5), 0, (1.0, 0.6, 0.45))
    lv.target("Cargo Crate", "crate", (3.2, 0.58, 12.0), 20, (0.6, 0.8, 1.0))
    lv.target("Skull on the Rock", "skull", (-15.0, 0.04, 4.5), 140)
    lv.target("Blue Rowing Boat", "rowing_boat", (-4.0, 0.04, 5.2), 70, (0.6, 0.75, 1.0))
    lv.target("Beach Umbrella", "umbrella", (9.5, 0.04, 3.8), 0, (1.0, 0.6, 0.6))
    lv.target("Crow on the Lamp", "crow", (6.5, 3.6, -5.5), 180, cam=dict(radius=1.4))
    lv.target("Ship's Cat", "cat", (3.0, 0.58, 6.0), 180, (0.7, 0.7, 0.7))
    lv.target("Sea Dog", "dog", (-8.5, 0, -3.0), 60, (0.95, 0.85, 0.7))
    lv.target("Paddling Duck", "duck", (8.0, 0.05, 9.0), 250)
    lv.target("Tavern Candle", "candle", (-11.5, 0.77, -4.5), 0, (1.0, 0.75, 0.5), cam=dict(radius=1.0))
    lv.target("Pier Bench", "bench", (3.0, 0.58, 14.2), 0, (0.6, 0.8, 0.6))
    lv.target("Village Well", "well", (0, 0, -6.5), 0, (0.85, 0.8, 1.0))
    lv.target("To the Gallows Sign", "sign_post", (-4.5, 0, -2.5), -30, (1.0, 0.7, 0.5))
    lv.target("Tavern Table", "table", (-10.5, 0, -4.5), 0, (1.0, 0.85, 0.5))
    lv.target("Captain's Chair", "chair", (-9.3, 0, -4.3), 250, (1.0, 0.4, 0.4))
    lv.target("Fish Cart", "cart", (10.0, 0, -7.0), 120, (0.7, 0.9, 1.0))
    lv.target("Potted Fern", "flower_pot", (5.5, 0, -8.5), 0, (0.6, 1.0, 0.8))
    lv.target("Bottle Post Box", "mailbox", (-1.5, 0, -8.0), 0, (0.5, 1.0, 0.9))

    # ---- scenery decoys
    d = Decoys(lv)
    for i, (x, z) in enumerate([(-19, 2), (-17, 5), (-13, 2.5), (-7, 4.5), (-1, 1.0), (6, 4.8), (11, 1.0), (13.5, 5.0),
                                (19, -1), (-19, -9), (19, -10), (-6, -18)]):
        d("palm", (x, 0.04, z), i * 47)
    for i in range(10):
        d("barrel", (-7.0 + (i % 3) * 0.8 if i < 6 else 2.2 + (i - 6) * 0.8, 0.0 if i < 6 else 0.58,
                     -7.2 + (i // 3) * 0.8 if i < 6 else 4.2))
    for i in range(8):
        d("crate", (4.0 + (i % 2) * 0.9 - 1.6, 0.58 + 0.8 * (i // 4), 11.0 - ((i // 2) % 2) * 0.9) if i < 4
          else (15.0 + (i % 2) * 0.9, 0.8 * ((i - 4) // 2), -8.8), i * 5)
    for i in range(3):
        d("anchor", (-14.0 + i * 2.0, 0.04, 6.3), 90)
    for i in range(4):
        d("cannon", (12.0 + i * 1.6, 0, -3.5), 180)
    for i in range(3):
        d("rowing_boat", (-10.0 + i * 3.4, 0.04, 6.5 + (i % 2) * 0.5), 80 + i * 10)
    for i in range(4):
        d("chair", (-10.5 + (1.2 if i % 2 else -1.2), 0, -4.5 + (0.5 if i < 2 else -0.7)), 90 * i)
    d("table", (-13.0, 0, -5.0), 0)
    d("table", (-13.0, 0, -6.8), 0)
    for i in range(4):
        d("lamp_post", (-2 + i * 4.2, 0, -5.5))
    d("treasure_chest", (-19.0, 0.04, 6.8), 200, (0.55, 0.55, 0.55))
    d("skull", (-14.3, 0.04, 4.9), 80, (0.6, 0.55, 0.5))
    d("skull", (-15.6, 0.04, 4.8), 210, (0.6, 0.55, 0.5))
    d("parrot", (-7.8, 0.91, -4.8), 90, (0.5, 0.75, 1.0))
    d("umbrella", (12.5, 0.04, 3.0), 0, (0.55, 0.7, 1.0))
    for i in range(4):
        d("bush", (-19.0 + i * 3.0, 0, -17.5), i * 30)
    d("mailbox", (7.8, 0, -9.0))
    d("flower_pot", (-5.0, 0, -9.5))
    d("flower_pot", (-0.5, 0, -9.5))
    d("sign_post", (3.0, 0.58, 3.8), 0)
    fence_line(lv, "Garden Fence", (-4, -19.5), (10, -19.5))
    # the joke: a penguin sunbathing under the beach umbrella
    d("penguin", (12.5, 0.04, 2.6), 160)

    # ---- movers
    lv.person("Captain", "stout_blue", walk([(3.0, 0.58, 14.0), (3.0, 0.58, 4.5), (3.0, 0.0, 2.0), (-8.0, 0.0, -5.5),
                                             (3.0, 0.0, 2.0), (3.0, 0.58, 4.5)],
                                            waits={0: 3.0, 3: 3.0}, snap={1, 2, 4, 5}, speeds={3: 0.02, 0: 0.025}),
              speed=0.025)
    lv.person("Deckhand", "adult_red", walk([(-18, 0, 0.5), (16, 0, 0.5), (16, 0, -1.0), (-18, 0, -1.0)],
                                           waits={1: 2.0}, lookahead_off={0}), speed=0.03)
    lv.person("Cabin Boy", "child_yellow", walk(circle(-3, 0, 3.0, 2.0, 8, y=0.04), waits={2: 1.0}), speed=0.035)
    lv.person("Fishwife", "adult_yellow", walk([(9.5, 0, -9.0), (9.5, 0, -3.0), (0, 0, -3.5)], waits={0: 2.5, 2: 2.0}),
              speed=0.02)
    lv.person("Old Salt", "stout_green", walk([(-15, 0, -9.0), (-15, 0, 7.0)], waits={0: 3.0, 1: 3.0}), speed=0.015)
    lv.mover("Drifting Rowing Boat", "rowing_boat", walk(circle(10, 12, 4.0, 2.0, 8, y=0.04), waits={4: 3.0}),
             speed=0.02, lookahead=0.0, tint=(0.9, 0.75, 0.55))
    lv.mover("Merchant Ship", "sailing_ship", walk([(-3, 0, 17.5), (13, 0, 17.5)], waits={0: 4.0, 1: 4.0},
                                                   speeds={1: 0.015}), speed=0.02, lookahead=0.0, tint=(1.0, 0.95, 0.85))
    lv.mover("Beach Crabbing Dog", "dog", walk([(-12, 0.04, 3.0), (-2, 0.04, 1.8), (6, 0.04, 3.0)], waits={1: 1.0}),
             speed=0.03, tint=(0.55, 0.45, 0.4))

    # ---- ambient
    lv.ambient(spinner("Lighthouse Lamp", (17, 8.7, 3.5), [
        prim("Beam", "cube", (0, 0, 0), (0.3, 0.3, 4.0), (1.0, 0.95, 0.6))], speed=2.0, rot=(90, 0, 0)), 12)
    lv.ambient(door("Tavern Door", (-10.6, 0, -7.72), col=(0.4, 0.22, 0.12)), 24)
    lv.ambient(chasing_lights("Pier Lanterns", [(4.3, 1.2, 4.0 + i * 1.4) for i in range(8)],
                              [(1.0, 0.8, 0.3), (1.0, 0.4, 0.2)]), 320)
    lv.ambient(swing("Hammock Swing", (-17.5, 0.04, 0.5), ROOT_NAME, seat_col=(0.9, 0.85, 0.6), frame_col=DARK_WOOD), 60)
    # eggs
    lv.egg("UNDER_THE_PIER", (1.5, 0.25, 8.0), (1.0, 0.9, 0.35), (0.3, 0.7, 0.4))
    lv.egg("PALM_ROOTS", (-17.4, 0.25, 6.0), (1.0, 0.6, 0.75), (0.5, 0.3, 0.8))
    lv.rabbit((-19.0, 0, -19.0), 45)
    lv.write()
