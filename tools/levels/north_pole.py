"""AT NORTH POLE: Santa's village in the snow: the workshop, the elves' cottages, igloos, a frozen
pond, the reindeer stable and a forest of snowy pines. The joke: a reindeer parked on the
workshop roof."""

from scenebuild import obj, prim
from .common import Level, Decoys, walk, circle, chasing_lights, spinner, door, swing, fence_line

SCENE = "North_Pole"
ROOT_NAME = "At North Pole"
SNOW = (0.93, 0.95, 1.0)


def build():
    lv = Level(SCENE, ROOT_NAME, "music_north_pole", sky="cold", ground=SNOW, half=(20, 20), egg_prefix="NORTHPOLE")
    lv.deco(prim("Frozen Pond", "cylinder", (10, 0.02, 10), (9, 0.02, 6), (0.7, 0.85, 0.95)))
    lv.deco(prim("Sleigh Track", "cube", (0, 0.01, -2), (40, 0.02, 3), (0.85, 0.88, 0.95), smooth=False))
    lv.solid("Workshop", "barn", (-10, 0, -12), 0, (1.0, 0.6, 0.6))
    lv.solid("Santa's House", "cottage", (4, 0, -13), 0, (1.0, 0.8, 0.8))
    lv.solid("Elf Cottage", "cottage", (13, 0, -13), -20, (0.7, 1.0, 0.75))
    lv.solid("Igloo West", "igloo", (-15, 0, 8), 60)
    lv.solid("Igloo East", "igloo", (-9, 0, 14), 160)
    lv.solid("Stable", "shop", (-16, 0, -2), 90, (0.85, 0.7, 0.55))
    lv.solid("Lighthouse of the North", "lighthouse", (17, 0, -3), 0, (1.0, 0.9, 0.9))

    # ---- targets
    lv.target("Rudolph", "reindeer", (-12.5, 0, 1.5), 90, (1.0, 0.7, 0.6))
    lv.target("Golden Sleigh", "sleigh", (-3.0, 0, -8.0), 30, (1.0, 0.85, 0.4))
    lv.target("Snowman with a Blue Scarf", "snowman", (6.5, 0, 3.5), 200, (0.65, 0.8, 1.0))
    lv.target("Gold Present", "present_gold", (2.0, 0, -9.0), 15)
    lv.target("Green Candy Cane", "candy_cane", (-6.0, 0, -7.5), 0, (0.5, 1.0, 0.55))
    lv.target("Golden Christmas Tree", "christmas_tree", (0, 0, 4.5), 0, (1.0, 0.85, 0.45))
    lv.target("Blue Candle", "candle", (9.0, 0.77, -8.0), 0, (0.5, 0.7, 1.0), cam=dict(radius=1.0))
    lv.target("Emperor Penguin", "penguin", (12.0, 0.04, 12.5), 160, (1.0, 0.85, 0.5))
    lv.target("Husky", "dog", (-7.5, 0, 3.0), 45, (0.75, 0.8, 0.9))
    lv.target("Snowy Bench", "bench", (-2.0, 0, 11.0), 180, (0.6, 0.85, 1.0))
    lv.target("Letters to Santa", "mailbox", (6.2, 0, -9.5), 0, (1.0, 0.4, 0.4))
    lv.target("North Pole Sign", "sign_post", (0.5, 0, 0.5), 20, (1.0, 0.6, 0.6))
    lv.target("Frozen Well", "well", (-3.0, 0, 16.5), 0, (0.7, 0.85, 1.0))
    lv.target("Cocoa Barrel", "barrel", (-6.5, 0, -11.0), 0, (0.7, 0.5, 0.4))
    lv.target("Toy Crate", "crate", (-13.0, 0, -8.0), 25, (1.0, 0.6, 1.0))
    lv.target("Elf Workbench", "table", (9.0, 0, -8.0), 0, (0.6, 1.0, 0.7))
    lv.target("Santa's Chair", "chair", (7.6, 0, -7.3), 120, (1.0, 0.35, 0.35))
    lv.target("Toy Bicycle", "bicycle", (15.0, 0, 4.5), 70, (1.0, 1.0, 0.5))
    lv.target("Toy Cart", "cart", (-17.0, 0, -9.0), 100, (0.6, 0.8, 1.0))
    lv.target("Toy Chest", "treasure_chest", (-8.0, 0, -7.5), 10, (1.0, 0.7, 0.7))
    lv.target("Woolly Sheep", "sheep", (-13.5, 0, 16.5), 200)
    lv.target("Boat in the Ice", "rowing_boat", (13.5, 0, 8.5), 30, (0.8, 0.9, 1.0))

    # ---- scenery decoys
    d = Decoys(lv)
    for i, (x, z) in enumerate([(-19, 19), (-16, 19.5), (-19, 12), (-19, 3), (-19, -16), (-16, -19), (-3, -19), (8, -19.5),
                                (19, -18), (19, -10), (19, 15), (15, 19), (3, 19.5), (-6, 19), (19, 7), (-4, -16)]):
        d("pine", (x, 0, z), i * 23, (0.75, 0.95, 0.85))
    for i, (x, z) in enumerate([(-4, 6), (4, 7), (11, 1), (-10, 10)]):
        d("snowman", (x, 0, z), i * 70)
    for i in range(12):
        kind = ["present_red", "present_green", "present_blue"][i % 3]
        x, z = [(-1.2, 3.4), (1.2, 3.6), (0.1, 3.0), (-1.0, 5.8), (1.0, 5.7), (1.6, 4.6), (-1.7, 4.8), (-4.0, -9.0),
                (-4.6, -8.5), (3.0, -9.4), (-11.5, -8.5), (-12.0, -7.5)][i]
        d(kind, (x, 0, z), i * 33)
    for i in range(6):
        d("candy_cane", (-2.0 + i * 0.8, 0, 0.3 - (i % 2) * 0.2) if i < 3 else (1.5 + i * 0.8, 0, 0.3), 0)
    for i in range(3):
        d("christmas_tree", (-5.5 + i * 5.5, 0, -16.0 if i != 1 else -17.5))
    for i in range(5):
        d("candle", (8.5 + i * 0.25, 0.77, -8.2 + (i % 2) * 0.3))
    for i in range(5):
        d("penguin", (7.5 + i * 1.3, 0.04, 13.5 + (i % 2) * 0.8), 150 + i * 20)
    for i in range(6):
        d("lamp_post", (-15 + i * 6.0, 0, -4.0))
    for i in range(4):
        d("crate", (-11.5 + (i % 2) * 0.9, 0.8 * (i // 2), -9.3), 5 * i)
    for i in range(3):
        d("barrel", (-7.3 + i * 0.8, 0, -11.3))
    fence_line(lv, "Paddock Fence", (-19.5, -5.5), (-12.5, -5.5), (1.0, 0.95, 0.9))
    fence_line(lv, "Paddock Fence S", (-19.5, 5.5), (-12.5, 5.5), (1.0, 0.95, 0.9))
    for i in range(2):
        d("reindeer", (-17.5 + i * 2.0, 0, 3.0 - i * 4.5), 90 + i * 40)
    d("sleigh", (-17.0, 0, -14.5), 90)
    d("chair", (10.2, 0, -7.3), 240)
    d("table", (15.5, 0, -8.5), 0)
    d("bench", (2.0, 0, 11.0), 180)
    # the joke: Santa left a reindeer parked on the workshop roof
    d("reindeer", (-10, 4.3, -12.0), 90, collider=True)

    # ---- movers
    lv.person("Santa", "stout_red", walk([(3.5, 0, -10.6), (3.5, 0, -2.5), (-8.0, 0, -2.5), (-10.0, 0, -9.0)],
                                         waits={0: 3.0, 3: 3.0}, speeds={1: 0.018, 3: 0.022}), speed=0.02)
    lv.person("Elf with a Cap", "child_yellow", walk(circle(0, 4.5, 3.0, 2.6, 8), waits={3: 1.0}), speed=0.03)
    lv.person("Elf in Red", "child_red", walk([(-9.5, 0, -9.2), (8.0, 0, -6.0), (12.8, 0, -10.2), (-9.5, 0, -9.2)],
                                             waits={0: 2.0, 2: 2.0}), speed=0.035)
    lv.person("Elf in Green", "child_green", walk([(16, 0, 2), (2, 0, 1.5), (2, 0, 9), (16, 0, 9)],
                                                 waits={1: 1.5}, lookahead_off={2}), speed=0.03)
    lv.mover("Dasher", "reindeer", walk([(-19, 0, -1.5), (19, 0, -1.5), (19, 0, -2.6), (-19, 0, -2.6)],
                                         waits={1: 2.0, 3: 2.0}, speeds={0: 0.06, 2: 0.04}), speed=0.05,
             tint=(0.85, 0.7, 0.55))
    lv.mover("Waddling Penguin", "penguin", walk(circle(10, 10, 5.0, 3.0, 8, y=0.04), waits={5: 2.0}), speed=0.015)
    lv.mover("Skating Penguin", "penguin", walk(circle(10, 10, 3.0, 2.0, 6, y=0.04), dont_rotate={3}), speed=0.03,
             tint=(0.8, 0.9, 1.0), lookahead=0.0)

    # ---- ambient
    lv.ambient(chasing_lights("Workshop Lights", [(-13.5 + i * 0.9, 3.9, -9.2) for i in range(8)],
                              [(1.0, 0.2, 0.2), (0.3, 1.0, 0.3), (1.0, 0.9, 0.3)]), 320)
    lv.ambient(door("Santa's Door", (3.4, 0, -11.3), col=(0.7, 0.15, 0.15)), 24)
    lv.ambient(spinner("Toy Windmill", (-8.0, 1.4, -6.8), [
        prim("Sail %d" % i, "cube", (0, 0, 0), (0.12, 1.4, 0.04), (1.0, 0.3, 0.3) if i % 2 else (1.0, 1.0, 1.0),
             rot=(0, 0, i * 45)) for i in range(4)], speed=4.0), 48)
    lv.ambient(swing("Elf Swing", (-3.0, 0, 7.5), ROOT_NAME, seat_col=(0.2, 0.7, 0.3), frame_col=(0.85, 0.2, 0.2)), 60)
    # eggs
    lv.egg("IGLOO", (-13.2, 0.22, 9.6), (0.55, 0.8, 1.0), (1.0, 0.85, 0.3))
    lv.egg("STABLE", (-18.9, 0.22, -0.5), (1.0, 0.6, 0.75), (0.5, 0.3, 0.8))
    lv.rabbit((18.5, 0, 18.5), 225)
    lv.write()
