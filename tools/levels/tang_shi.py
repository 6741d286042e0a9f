"""TANG-SHI VILLAGE: a village of the far east round a koi pond: the pagoda on the hill, tea
houses on the water, a bamboo grove and cherry trees in blossom, a bridge over the stream. The
joke: a penguin taking tea at the tea house."""

from scenebuild import obj, prim
from .common import Level, Decoys, walk, circle, chasing_lights, spinner, door, swing, fence_line, WOOD, DARK_WOOD

SCENE = "com.quillfen.tovalinn.samurailevel"
ROOT_NAME = "Tang-Shi Village"


def build():
    lv = Level(SCENE, ROOT_NAME, "music_far_east", sky="warm", ground=(0.5, 0.66, 0.4), half=(20, 20), egg_prefix="TANGSHI")
    lv.deco(prim("Koi Pond", "cylinder", (4, 0.02, 4), (10, 0.02, 7), (0.3, 0.6, 0.75)))
    lv.deco(prim("Stream", "cube", (-8, 0.015, 4), (24, 0.02, 2.4), (0.3, 0.6, 0.75), smooth=False))
    lv.deco(prim("Bridge", "cube", (-10, 0.35, 4), (1.8, 0.2, 3.6), (0.8, 0.2, 0.15), smooth=False))
    lv.deco(prim("Gravel Path", "cube", (-10, 0.01, -6), (2.2, 0.02, 18), (0.75, 0.72, 0.65), smooth=False))
    lv.solid("Pagoda", "pagoda", (-10, 0, -15), 0, (1.0, 0.9, 0.85))
    lv.solid("Tea House", "tea_house", (8, 0, -8), 180, None)
    lv.solid("East Tea House", "tea_house", (15, 0, 12), -90, (0.9, 0.85, 1.0))
    lv.solid("Farm House", "cottage", (-16, 0, 14), 120, (1.0, 0.95, 0.85))
    lv.solid("Rice Barn", "barn", (4, 0, 16.5), 180, (0.9, 0.8, 0.6))
    lv.solid("Bell Tower", "lighthouse", (17, 0, -15), 0, (1.0, 0.7, 0.6))

    # ---- targets
    lv.target("Pink Blossom Tree", "cherry_blossom", (-3, 0, -6), 30, (1.0, 0.6, 0.8))
    lv.target("Golden Bamboo", "bamboo", (-17.5, 0, -4.0), 0, (1.0, 1.0, 0.5))
    lv.target("Red Lacquer Umbrella", "umbrella", (10.5, 0, -3.5), 0, (1.0, 0.4, 0.4))
    lv.target("Tea Table", "table", (6.0, 0, -3.8), 0, (1.0, 0.6, 0.4))
    lv.target("Cushion Chair", "chair", (4.8, 0, -3.8), 90, (0.6, 0.6, 1.0))
    lv.target("Temple Candle", "candle", (-7.5, 0, -11.0), 0, (1.0, 0.85, 0.4), cam=dict(radius=1.0))
    lv.target("Koi Duck", "duck", (6.0, 0.04, 6.0), 60, (1.0, 0.7, 0.5))
    lv.target("Temple Crow", "crow", (-10.0, 7.6, -15.0), 180, cam=dict(radius=1.1))
    lv.target("Lucky Cat", "cat", (9.0, 0, -4.5), 180, (1.0, 0.95, 0.6))
    lv.target("Shiba Dog", "dog", (-6.5, 0, 8.0), 120, (1.0, 0.75, 0.5))
    lv.target("Ox Cart", "cart", (-14.0, 0, 9.5), 20, (0.9, 0.6, 0.45))
    lv.target("Water Buffalo", "cow", (-2.0, 0, 14.0), 200, (0.55, 0.55, 0.6))
    lv.target("Rowing Boat on the Pond", "rowing_boat", (1.0, 0.04, 3.0), 80, (1.0, 0.55, 0.4))
    lv.target("Stone Well", "well", (12.5, 0, 2.0), 0, (0.8, 0.8, 0.75))
    lv.target("Pilgrim Sign", "sign_post", (-8.5, 0, 0.0), 30, (1.0, 0.6, 0.5))
    lv.target("Rice Barrel", "barrel", (6.5, 0, 13.5), 0, (0.6, 0.8, 1.0))
    lv.target("Silk Crate", "crate", (2.0, 0, 13.5), 0, (1.0, 0.6, 0.9))
    lv.target("Bonsai Pot", "flower_pot", (-12.3, 0, -10.5), 0, (0.6, 1.0, 0.6))
    lv.target("Garden Bench", "bench", (-4.5, 0, -1.0), 40, (0.9, 0.5, 0.4))
    lv.target("Temple Treasure", "treasure_chest", (-13.0, 0, -11.0), 30, (1.0, 0.5, 0.5))
    lv.target("White Heron", "parrot", (10.0, 0.04, 8.5), 200, (1.0, 1.0, 1.0))
    lv.target("Rickshaw Bicycle", "bicycle", (14.0, 0, -2.0), 90, (1.0, 0.9, 0.4))

    # ---- scenery decoys
    d = Decoys(lv)
    for i in range(12):
        d("bamboo", (-19.0 + (i % 4) * 1.3, 0, -8.0 + (i // 4) * 1.4 + (i % 2) * 0.4), i * 30)
    for i, (x, z) in enumerate([(-18, 18), (-5, 18), (12, 18), (19, 5), (19, -6), (-19, 6), (0, -17), (-3, -13),
                                (13, -13), (-6, 11.5)]):
        d("cherry_blossom", (x, 0, z), i * 35)
    for i, (x, z) in enumerate([(-16, -16), (-4, -18.5), (19, 18), (-19, -19)]):
        d("pine", (x, 0, z), i * 40)
    for i in range(6):
        d("umbrella", (10.5 - 0.0 + (i % 3) * 2.6 - 2.6, 0, -1.5 - (i // 3) * 2.5), 0,
          [(0.5, 0.7, 1.0), (1.0, 1.0, 0.6), (0.6, 1.0, 0.6)][i % 3])
    for i in range(5):
        d("table", (8.0 + (i % 3) * 2.6 - 2.6 + 0.0, 0, -1.5 - (i // 3) * 2.5 + 0.0) if i else (13.0, 0, -6.0))
    for i in range(6):
        d("chair", (7.0 + i * 0.9, 0, -5.6), 0)
    for i in range(8):
        d("candle", (-11.5 + i * 0.5, 0, -11.0 + (i % 2) * 0.4))
    for i in range(4):
        d("duck", (3.0 + i * 1.2, 0.04, 7.5 - (i % 2)), 30 * i)
    for i in range(3):
        d("barrel", (7.3 + i * 0.8, 0, 13.5))
    for i in range(3):
        d("crate", (1.0 + i * 0.0 - 0.9 * i, 0, 14.3), 10 * i)
    for i in range(3):
        d("flower_pot", (-8.0 + i * 0.0, 0, -9.0 - i * 1.0))
    for i in range(4):
        d("bush", (-19.0 + i * 2.5, 0, 0.5), i * 45, (0.7, 1.0, 0.6))
    fence_line(lv, "Paddy Fence", (-12, 17.5), (0, 17.5), (0.85, 0.75, 0.55))
    d("bench", (-4.5, 0, 1.0), 200)
    d("rowing_boat", (8.0, 0.04, 2.0), 20)
    d("cart", (-16.0, 0, 7.0), 80)
    # the joke: a penguin taking tea
    d("penguin", (4.8, 0, -2.6), 160)

    # ---- movers
    lv.person("Tea Master", "adult_green", walk([(7.0, 0, -5.0), (7.0, 0, -2.0), (11.0, 0, -2.5)], waits={0: 3.0, 2: 2.0}),
              speed=0.015)
    lv.person("Monk", "stout_red", walk([(-10.0, 0, -11.3), (-10.0, 0, 1.5), (-10.0, 0.45, 4.0), (-10.0, 0, 6.5),
                                         (-10.0, 0, 1.5)], waits={0: 4.0, 3: 1.0}, snap={1, 2, 3}), speed=0.018)
    lv.person("Farmer in a Straw Hat", "adult_green", walk([(-14, 0, 12), (-4, 0, 12), (-4, 0, 15)], waits={2: 3.0},
                                                          speeds={1: 0.02}), speed=0.025)
    lv.person("Kite Girl", "child_yellow", walk(circle(-2, -1, 3.5, 2.5, 8), waits={4: 1.5}), speed=0.035)
    lv.person("Merchant", "stout_blue", walk([(16, 0, -4), (16, 0, 6), (12, 0, 6)], waits={0: 2.0, 1: 2.0},
                                             lookahead_off={2}), speed=0.02)
    lv.mover("Drifting Boat", "rowing_boat", walk(circle(4, 4, 5.0, 3.5, 8, y=0.04), waits={3: 3.0}), speed=0.015,
             lookahead=0.0, tint=(0.85, 0.75, 0.6))
    lv.mover("Swimming Duck", "duck", walk(circle(4, 4, 3.0, 2.0, 6, y=0.04), dont_rotate={4}), speed=0.012,
             lookahead=0.0, tint=(0.8, 0.9, 1.0))

    # ---- ambient
    lv.ambient(chasing_lights("Paper Lanterns", [(4.5 + i * 0.8, 3.0, -5.0) for i in range(8)],
                              [(1.0, 0.3, 0.2), (1.0, 0.8, 0.3)]), 320)
    lv.ambient(door("Tea House Door", (7.4, 0, -5.5), col=(0.6, 0.2, 0.15)), 24)
    lv.ambient(spinner("Water Wheel", (-16.0, 1.4, 5.3), [
        prim("Paddle %d" % i, "cube", (0, 0, 0), (0.3, 2.6, 0.1), WOOD, rot=(0, 0, i * 45)) for i in range(4)],
        speed=1.5, rot=(0, 90, 0)), 48)
    lv.ambient(swing("Garden Swing", (-1.0, 0, -12.5), ROOT_NAME, seat_col=(0.8, 0.2, 0.2), frame_col=(0.7, 0.15, 0.12)), 60)
    # eggs
    lv.egg("BAMBOO", (-18.3, 0.22, -5.6), (0.55, 0.8, 1.0), (1.0, 0.85, 0.3))
    lv.egg("BRIDGE", (-10.8, 0.25, 2.0), (1.0, 0.6, 0.75), (0.5, 0.3, 0.8))
    lv.rabbit((18.5, 0, 18.5), 225)
    lv.write()
