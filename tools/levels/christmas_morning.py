"""CHRISTMAS MORNING: the village green on Christmas morning: the big tree with the presents
under it, cottages and the church round the green, a skating pond, children out with their new
toys. The joke: a snowman wearing a flower pot for a hat."""

import math

from scenebuild import obj, prim
from .common import Level, Decoys, walk, circle, chasing_lights, spinner, door, swing, fence_line

SCENE = "Christmas free"
ROOT_NAME = "Christmas Morning"
SNOW = (0.95, 0.97, 1.0)


def build():
    lv = Level(SCENE, ROOT_NAME, "music_christmas", sky="cold", ground=SNOW, half=(20, 20), egg_prefix="XMASMORNING")
    lv.deco(prim("Village Green", "cylinder", (0, 0.02, 0), (16, 0.02, 16), (0.88, 0.94, 0.9)))
    lv.deco(prim("Skating Pond", "cylinder", (-10, 0.03, 10), (8, 0.02, 6), (0.72, 0.86, 0.98)))
    lv.deco(prim("Lane", "cube", (0, 0.01, -11), (40, 0.02, 3), (0.8, 0.8, 0.82), smooth=False))
    houses = [("cottage", (-13, 0, -15.5), 0, (1.0, 0.85, 0.8)), ("cottage", (-6, 0, -15.5), 0, (0.85, 0.9, 1.0)),
              ("church", (2, 0, -16), 0, None), ("town_house", (9, 0, -15.5), 0, (1.0, 0.95, 0.8)),
              ("cottage", (15.5, 0, -15), 0, (0.9, 1.0, 0.85)), ("shop", (16, 0, 5), -90, (1.0, 0.85, 0.85)),
              ("cottage", (15.5, 0, 13), -120, (1.0, 0.9, 0.7)), ("barn", (2, 0, 16.5), 180, (1.0, 0.7, 0.7))]
    for i, (model, pos, rot, tint) in enumerate(houses):
        lv.solid("%s %d" % (model.replace("_", " ").title(), i), model, pos, rot, tint)
    lv.deco(obj("Big Christmas Tree", (0, 0, 0), scale=2.2, components=[
        {"type": "MeshRenderer", "mesh": "models/seasonal/christmas_tree.glb", "color": "#ffffff", "smooth": False},
        {"type": "BoxCollider", "center": [0, 1.4, 0], "size": [0.8, 2.8, 0.8]}]), 364)

    # ---- targets
    lv.target("Red Present", "present_red", (1.6, 0, 1.4), 20)
    lv.target("Green Present", "present_green", (-1.8, 0, 1.0), 70)
    lv.target("Snowman in a Top Hat", "snowman", (8.0, 0, 2.0), 220, (1.0, 0.8, 0.6))
    lv.target("Striped Candy Cane", "candy_cane", (-4.2, 0, -3.5), 30, (0.6, 0.8, 1.0))
    lv.target("Christmas Candle", "candle", (9.0, 0.77, -6.2), 0, (1.0, 0.5, 0.5), cam=dict(radius=1.0))
    lv.target("New Red Bicycle", "bicycle", (-3.5, 0, 5.5), 40, (1.0, 0.5, 0.5))
    lv.target("Sled", "sleigh", (6.0, 0, 8.5), 140, (0.6, 0.8, 1.0))
    lv.target("Puppy with a Bow", "dog", (3.0, 0, 3.0), 200, (1.0, 0.9, 0.75))
    lv.target("Kitten in the Window", "cat", (-6.0, 0, -12.5), 180, (0.8, 0.8, 0.9))
    lv.target("Robin on the Fence", "crow", (-17.5, 0.8, 2.0), 90, (1.0, 0.6, 0.5), cam=dict(radius=1.4))
    lv.target("Skating Penguin", "penguin", (-11.0, 0.05, 9.0), 60, (0.7, 0.85, 1.0))
    lv.target("Reindeer Visitor", "reindeer", (12.0, 0, 9.5), -90)
    lv.target("Rocking Horse", "horse", (-2.0, 0, -5.5), 120, (1.0, 0.55, 0.45), cam=dict(radius=3.0))
    lv.target("Green Bench", "bench", (-7.5, 0, 3.5), 80, (0.55, 0.9, 0.6))
    lv.target("Post Box", "mailbox", (12.5, 0, -9.5), 0, (1.0, 0.35, 0.35))
    lv.target("Hot Chocolate Table", "table", (9.0, 0, -7.0), 0, (1.0, 0.8, 0.55))
    lv.target("Granny's Chair", "chair", (10.3, 0, -7.0), 270, (0.7, 0.5, 1.0))
    lv.target("Toy Wagon", "cart", (-8.0, 0, -5.0), 60, (0.6, 1.0, 0.7))
    lv.target("Gingerbread Crate", "crate", (13.5, 0, 1.5), 20, (0.9, 0.65, 0.45))
    lv.target("Wishing Well", "well", (-14.0, 0, -4.0), 0, (0.85, 0.9, 1.0))
    lv.target("Lamb in a Scarf", "sheep", (5.5, 0, 14.0), 200, (1.0, 0.85, 0.85))
    lv.target("Poinsettia", "flower_pot", (-1.2, 0, -1.8), 0, (1.0, 0.5, 0.5))

    # ---- scenery decoys
    d = Decoys(lv)
    for i, (x, _, z) in enumerate(circle(0, 0, 2.0, 2.0, 12, start=0.3)):
        d(["present_blue", "present_gold", "present_green", "present_red"][i % 4], (x, 0, z), i * 30,
          [(1, 1, 1), (1, 1, 1), (0.6, 0.6, 1.0), (0.5, 1.0, 1.0)][i % 4])
    for i, (x, z) in enumerate([(-19, 19), (-16, 19.5), (-19, 14), (-19, -10), (-19, -18), (19, -19), (19, -6), (19, 19),
                                (11, 19), (-6, 19), (19, 8)]):
        d("pine", (x, 0, z), i * 33, (0.8, 0.95, 0.85))
    for i, (x, z) in enumerate([(-6, 8), (6, -4), (-11, -1), (11, 4.5)]):
        d("snowman", (x, 0, z), i * 60)
    for i in range(8):
        d("candy_cane", (-6 + i * 1.7, 0, -9.2), 0)
    for i in range(5):
        d("candle", (8.5 + i * 0.25, 0.77, -7.2 + (i % 2) * 0.3))
    for i in range(6):
        d("lamp_post", (-15 + i * 6.0, 0, -9.0))
    for i in range(3):
        d("bench", (-6.0 + i * 6.0, 0, -6.5 if i != 1 else -7.2), 0)
    for i in range(3):
        d("chair", (7.7 + 0.0, 0, -7.0 - 0.8 + i * 0.8), 90)
    d("table", (15.0, 0, -7.0))
    for i in range(3):
        d("crate", (13.5 + i * 0.9, 0, 0.2), 10 * i)
    d("sleigh", (-14.0, 0, 4.0), 30)
    d("bicycle", (-4.5, 0, 6.6), 60)
    d("bicycle", (-2.6, 0, 6.8), 20, (0.6, 0.7, 1.0))
    for i in range(4):
        d("penguin", (-13 + i * 2.0, 0.05, 11.5 - (i % 2)), 90 * i)
    fence_line(lv, "Pond Fence", (-19.5, 2), (-19.5, 16))
    fence_line(lv, "Garden Fence", (-19.5, -2), (-10.5, -2))
    # the joke: a snowman with a flower pot for a hat
    d("snowman", (-16.5, 0, -13.0), 30)
    d("flower_pot", (-16.5, 2.05, -13.0), 0)

    # ---- movers
    lv.person("Boy with a Cap", "child_yellow", walk(circle(-10, 10, 5.0, 3.5, 10, y=0.05), waits={0: 1.0}),
              speed=0.04, lookahead=0.0)
    lv.person("Girl in Red", "child_red", walk(circle(0, 0, 5.0, 5.0, 12), waits={3: 2.0, 9: 2.0}), speed=0.03)
    lv.person("Santa on His Round", "stout_red", walk([(-15, 0, -10.5), (15, 0, -10.5), (15, 0, -11.5), (-15, 0, -11.5)],
                                                      waits={1: 3.0, 3: 3.0}, speeds={1: 0.02}), speed=0.022)
    lv.person("Carol Singer", "adult_blue", walk([(8.0, 0, -12.0), (8.0, 0, 5.0)], waits={0: 3.0, 1: 3.0}), speed=0.018)
    lv.person("Dad with the Camera", "adult_green", walk([(-3, 0, 9), (6, 0, 11), (10, 0, 1)], waits={1: 2.0},
                                                        lookahead_off={2}), speed=0.025)
    lv.mover("Jolly Reindeer", "reindeer", walk([(15, 0, -5), (15, 0, 9), (11, 0, 12)], waits={1: 2.0}, speeds={2: 0.02}),
             speed=0.03, tint=(0.85, 0.7, 0.55))
    lv.mover("Waddler", "penguin", walk(circle(-10, 10, 3.0, 2.0, 6, y=0.05), dont_rotate={2}), speed=0.02,
             lookahead=0.0, tint=(1.0, 1.0, 0.7))

    # ---- ambient
    lv.ambient(chasing_lights("Tree Lights", [((2.3 - 0.19 * a) * math.cos(a * 0.9), 0.8 + a * 0.45,
                                               (2.3 - 0.19 * a) * math.sin(a * 0.9)) for a in range(10)],
                              [(1.0, 0.2, 0.2), (1.0, 0.9, 0.3), (0.3, 0.6, 1.0), (0.3, 1.0, 0.4)]), 400)
    lv.ambient(door("Church Door", (1.4, 0, -12.78), col=(0.5, 0.2, 0.15)), 24)
    lv.ambient(spinner("Star on the Tree", (0, 6.4, 0), [
        prim("Ray %d" % i, "cube", (0, 0, 0), (0.12, 0.9, 0.08), (1.0, 0.85, 0.2), rot=(0, 0, i * 45)) for i in range(4)],
        speed=2.0), 48)
    lv.ambient(swing("Garden Swing", (-16.5, 0, -6.5), ROOT_NAME, seat_col=(0.9, 0.2, 0.2), frame_col=(0.95, 0.95, 0.95)), 60)
    # eggs
    lv.egg("UNDER_THE_TREE", (0.6, 0.22, -1.9), (0.55, 0.8, 1.0), (1.0, 0.85, 0.3))
    lv.egg("BARN", (-1.0, 0.22, 13.5), (1.0, 0.6, 0.75), (0.5, 0.3, 0.8))
    lv.rabbit((19.0, 0, -1.0), -90)
    lv.write()
