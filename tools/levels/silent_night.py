"""NOT SO SILENT NIGHT: Christmas Eve in a snowy street at night: Santa's sleigh and reindeer up
on the roofs, carol singers and barking dogs below, the church lit at the end of the street. The
joke: Santa stuck in a chimney, only his top half showing."""

from scenebuild import obj, prim
from .common import Level, Decoys, walk, circle, chasing_lights, spinner, door, swing, fence_line, bystander

SCENE = "Christmas"
ROOT_NAME = "Not So Silent Night"
SNOW = (0.82, 0.87, 0.98)


def build():
    lv = Level(SCENE, ROOT_NAME, "music_christmas", sky="night", ground=SNOW, half=(20, 20), egg_prefix="XMASNIGHT")
    lv.deco(prim("Street", "cube", (0, 0.01, 0), (7, 0.02, 40), (0.6, 0.62, 0.72), smooth=False))
    west = [("town_house", -16), ("cottage", -9.5), ("town_house", -3), ("shop", 3.5), ("town_house", 10)]
    east = [("cottage", -16), ("town_house", -9.5), ("shop", -3), ("town_house", 3.5), ("cottage", 10)]
    tints = [(1.0, 0.85, 0.8), (0.85, 0.9, 1.0), (1.0, 1.0, 0.85), (0.9, 1.0, 0.9), (1.0, 0.9, 1.0)]
    for i, (model, z) in enumerate(west):
        lv.solid("West House %d" % i, model, (-7.5, 0, z), 90, tints[i])
    for i, (model, z) in enumerate(east):
        lv.solid("East House %d" % i, model, (7.5, 0, z), -90, tints[(i + 2) % 5])
    lv.solid("Church", "church", (0, 0, 16.5), 180, (0.9, 0.9, 1.0))

    # ---- targets
    lv.target("Santa's Sleigh", "sleigh", (-7.5, 4.7, -3.0), 0, (1.0, 0.85, 0.5), cam=dict(radius=3.0))
    lv.target("Rooftop Reindeer", "reindeer", (7.5, 4.7, 3.5), 180, (1.0, 0.75, 0.6), cam=dict(radius=3.0))
    lv.target("Sack of Toys", "present_gold", (-7.2, 4.7, -1.7), 0, cam=dict(radius=1.2))
    lv.target("Carol Snowman", "snowman", (2.5, 0, -13.0), 200, (0.6, 0.75, 1.0))
    lv.target("Peppermint Cane", "candy_cane", (-3.0, 0, 12.0), 0, (1.0, 0.6, 1.0))
    lv.target("Window Candle", "candle", (-4.6, 0.6, 6.5), 0, (1.0, 0.9, 0.5), cam=dict(radius=1.0))
    lv.target("Barking Dog", "dog", (2.8, 0, 5.5), -60)
    lv.target("Cat on the Wall", "cat", (12.5, 0.8, -6.5), 90, (0.6, 0.6, 0.65), cam=dict(radius=1.3))
    lv.target("Owl on the Lamp", "crow", (-3.2, 3.6, -6.0), 90, (1.0, 0.8, 0.6), cam=dict(radius=1.4))
    lv.target("Blue Present", "present_blue", (13.0, 0, 14.5), 30)
    lv.target("Village Tree", "christmas_tree", (-12.5, 0, 16.0), 0, (1.0, 0.7, 0.45))
    lv.target("Frosty Bench", "bench", (3.0, 0, 11.5), -90, (0.6, 0.7, 1.0))
    lv.target("Letters Box", "mailbox", (-3.2, 0, 1.5), 90, (1.0, 0.4, 0.4))
    lv.target("Firewood Crate", "crate", (-12.5, 0, -12.5), 30, (0.9, 0.7, 0.5))
    lv.target("Sledge", "cart", (12.8, 0, 4.5), 10, (0.6, 1.0, 0.8))
    lv.target("Snowy Well", "well", (13.0, 0, -14.0), 0, (0.6, 0.8, 1.0))
    lv.target("Holly Pot", "flower_pot", (3.2, 0, -4.0), 0, (0.6, 1.0, 0.6))
    lv.target("Lost Sheep", "sheep", (-13.5, 0, 4.5), 60, (0.6, 0.7, 1.0))
    lv.target("Nativity Donkey", "horse", (-4.0, 0, 15.0), 100, (0.8, 0.7, 0.7))
    lv.target("Sleepy Penguin", "penguin", (13.0, 0, -1.0), 250, (1.0, 0.9, 0.6))
    lv.target("Red Umbrella", "umbrella", (0, 0, -18.5), 0, (1.0, 0.45, 0.45))
    lv.target("Skates Chair", "chair", (-12.5, 0, -3.0), 60, (1.0, 0.5, 0.6))

    # ---- scenery decoys
    d = Decoys(lv)
    for i in range(12):
        d("lamp_post", (-3.2 if i % 2 else 3.2, 0, -17 + i * 3.0), 0, (0.55, 0.55, 0.6))
    for i, (x, z) in enumerate([(-19, 19), (-19, 12), (-19, 4), (-19, -4), (-19, -12), (-19, -19), (19, 19), (19, 9),
                                (19, -4), (19, -12), (19, -19), (-12, 19), (10, 19.5)]):
        d("pine", (x, 0, z), i * 29, (0.7, 0.85, 0.9))
    for i in range(8):
        d(["present_red", "present_green"][i % 2], (-12.5 + 0.9 * (i % 4) - 1.2, 0, 14.0 - 0.9 * (i // 4)), i * 20)
    for i in range(4):
        d("snowman", (-2.5 if i % 2 else 2.5, 0, -9 + i * 6.0), 90 * i)
    for i in range(5):
        d("candy_cane", (-2.5 + i * 1.2, 0, 13.0 + (i % 2) * 0.3), 0)
    for i in range(4):
        d("reindeer", (-7.5, 4.2, -8.6 - i * 1.4) if i < 2 else (7.5, 4.7, 2.2 + (i - 2) * 2.6), 0 if i < 2 else 180)
    for i in range(3):
        d("crate", (-13.4 + i * 0.9, 0, -13.3), 10 * i)
    for i in range(3):
        d("bench", (-3.0, 0, -12 + i * 8.0), 90)
    for i in range(4):
        d("christmas_tree", (-16.5 + i * 1.5, 0, -18.5), 0)
    d("cart", (14.5, 0, 7.0), 60)
    d("sheep", (-15.0, 0, 6.0), 150)
    d("penguin", (14.2, 0, -1.5), 200)
    d("well", (15.5, 0, 16.0))
    d("chair", (-11.5, 0, -3.5), 200)
    d("flower_pot", (-3.2, 0, -3.0))
    d("flower_pot", (3.2, 0, 0.5))
    fence_line(lv, "Garden Fence W", (-19.5, -8), (-11.5, -8), (0.9, 0.9, 1.0))
    fence_line(lv, "Garden Fence E", (11.5, -8), (19.5, -8), (0.9, 0.9, 1.0))
    # the joke: Santa stuck in a chimney, his top half out of the roof
    bystander(lv, "Stuck Santa", "stout_red", (7.2, 4.2, -9.2), -90)

    # ---- movers
    lv.person("Carol Singer", "adult_blue", walk([(-1.5, 0, -18), (-1.5, 0, 12), (1.5, 0, 12), (1.5, 0, -18)],
                                                 waits={1: 4.0, 3: 2.0}, speeds={2: 0.02}), speed=0.018)
    lv.person("Singer in Green", "adult_green", walk([(-0.5, 0, -17), (-0.5, 0, 11), (0.5, 0, 11), (0.5, 0, -17)],
                                                    waits={1: 4.0, 3: 2.0}), speed=0.018)
    lv.person("Child Who Can't Sleep", "child_yellow", walk(circle(0, 0, 2.0, 8.0, 10), waits={5: 2.0}), speed=0.035)
    lv.person("Night Watchman", "stout_green", walk([(4.0, 0, -18), (4.0, 0, 14)], waits={0: 3.0, 1: 3.0},
                                                   lookahead_off={0}), speed=0.015)
    lv.person("Mum in Red", "adult_red", walk([(-4.2, 0, 6.0), (-4.2, 0, -6.0)], waits={0: 2.0, 1: 2.0}), speed=0.02)
    lv.mover("Flying Reindeer", "reindeer", walk(circle(0, 0, 10.0, 14.0, 12, y=9.0), snap={0}, speeds={6: 0.07, 0: 0.05}),
             speed=0.05, lookahead=0.0, tint=(0.85, 0.75, 0.65))
    lv.mover("Chasing Dog", "dog", walk([(1.5, 0, 4.0), (-1.5, 0, -2.0), (1.8, 0, -8.0)], waits={0: 1.0}), speed=0.04,
             tint=(0.6, 0.5, 0.45))

    # ---- ambient
    lv.ambient(chasing_lights("Street Garland", [(-3.4 + i * 0.75, 4.0, 8.0) for i in range(10)],
                              [(1.0, 0.2, 0.2), (0.3, 1.0, 0.3), (1.0, 0.9, 0.3), (0.3, 0.6, 1.0)]), 400)
    lv.ambient(door("Church Door", (-0.6, 0, 13.28), rot=180, col=(0.5, 0.25, 0.15)), 24)
    lv.ambient(spinner("Church Bell", (0, 7.2, 13.3), [
        prim("Bell", "cone", (0, 0, 0), (0.6, 0.7, 0.6), (1.0, 0.8, 0.3))], speed=3.0, rot=(0, 0, 0)), 24)
    lv.ambient(swing("Porch Swing", (-16.5, 0, -5.5), ROOT_NAME, seat_col=(0.3, 0.5, 0.9), frame_col=(0.9, 0.9, 1.0)), 60)
    # eggs
    lv.egg("SNOWMAN", (-2.9, 0.22, -9.6), (1.0, 0.9, 0.35), (0.3, 0.7, 0.4))
    lv.egg("TREE_PRESENTS", (-10.2, 0.22, 13.2), (1.0, 0.6, 0.75), (0.5, 0.3, 0.8))
    lv.rabbit((19.0, 0, 0.5), -90)
    lv.write()
