"""GRAVEYARD PARTY: the old churchyard on a Halloween night, rows of graves, the haunted house on
the hill, a party table under a string of lights. The joke: a ghost hiding behind a tombstone."""

from scenebuild import obj, prim
from .common import Level, Decoys, walk, circle, chasing_lights, spinner, door, swing, fence_line, DARK_WOOD

SCENE = "Graveyard Party"
ROOT_NAME = "Graveyard Party"
GRASS = (0.3, 0.4, 0.28)


def build():
    lv = Level(SCENE, ROOT_NAME, "music_halloween", sky="dusk", ground=GRASS, half=(20, 20), egg_prefix="GRAVEYARD")
    lv.deco(prim("Gravel Path", "cube", (0, 0.01, 0), (3, 0.02, 40), (0.5, 0.47, 0.45), smooth=False))
    lv.deco(prim("Cross Path", "cube", (0, 0.012, 2), (40, 0.02, 2.4), (0.5, 0.47, 0.45), smooth=False))
    lv.solid("Haunted House", "haunted_house", (-12, 0, -14), 20)
    lv.solid("Chapel", "church", (12, 0, -14), -10, (0.75, 0.72, 0.8))
    lv.solid("Crypt", "cottage", (15.5, 0, 12), -90, (0.6, 0.6, 0.65))
    for i, (x, z) in enumerate([(-18, 17), (-18, -2), (18, -3), (-6, -18), (6, 18), (18, 18), (-17, 8)]):
        lv.solid("Dead Tree %d" % i, "birch" if i % 2 else "round_tree", (x, 0, z), i * 50, (0.45, 0.4, 0.45))
    fence_line(lv, "Fence W", (-19.5, -19.5), (-19.5, 19.5), (0.45, 0.45, 0.5))
    fence_line(lv, "Fence E", (19.5, -19.5), (19.5, 19.5), (0.45, 0.45, 0.5))

    # ---- targets
    lv.target("Green Ghost", "ghost", (6.0, 0, -6.5), 200, (0.6, 1.0, 0.6))
    lv.target("Grinning Lantern", "jack_o_lantern", (1.8, 0, 4.2), 180)
    lv.target("Green Pumpkin", "pumpkin", (-9.5, 0, 9.5), 0, (0.55, 1.0, 0.6))
    lv.target("Tall Obelisk", "tombstone_obelisk", (-6.0, 0, -6.0), 0, (0.75, 0.65, 1.0))
    lv.target("Mossy Slab", "tombstone_slab", (9.0, 0, 9.5), 0, (0.5, 1.0, 0.5))
    lv.target("Vampire's Stone", "tombstone_round", (-13.5, 0, -4.0), 0, (1.0, 0.45, 0.45))
    lv.target("Blue Cross", "tombstone_cross", (13.0, 0, -4.5), 0, (0.55, 0.7, 1.0))
    lv.target("Golden Skull", "skull", (-1.5, 0.77, 6.2), 160, (1.0, 0.85, 0.3), cam=dict(radius=0.85))
    lv.target("Purple Candle", "candle", (1.5, 0.77, 6.0), 0, (0.8, 0.5, 1.0), cam=dict(radius=1.0))
    lv.target("Crow on the Gate", "crow", (-1.8, 1.0, 19.4), 180, cam=dict(radius=1.1))
    lv.target("Black Cat", "cat", (-10.0, 0, -9.8), 30, (0.35, 0.35, 0.4))
    lv.target("Wishing Well", "well", (-14.0, 0, 3.5), 0, (0.7, 0.7, 0.85))
    lv.target("Buried Treasure", "treasure_chest", (16.5, 0, 4.5), -60)
    lv.prim_target("Witch's Cauldron", (-4.5, 0, 11.0), [
        prim("Pot", "sphere", (0, 0.5, 0), (1.0, 0.8, 1.0), (0.12, 0.12, 0.14)),
        prim("Brew", "cylinder", (0, 0.82, 0), (0.75, 0.03, 0.75), (0.4, 0.95, 0.3)),
        prim("Bubble", "sphere", (0.15, 0.9, 0.1), (0.18, 0.18, 0.18), (0.5, 1.0, 0.4))])
    lv.target("Graveside Bench", "bench", (4.5, 0, -1.2), 0, (0.7, 0.55, 0.9))
    lv.target("Party Table", "table", (0, 0, 6.0), 0, (1.0, 0.6, 0.3))
    lv.target("Red Throne", "chair", (0, 0, 7.2), 180, (1.0, 0.4, 0.4))
    lv.target("Punch Barrel", "barrel", (3.3, 0, 7.0), 0, (0.6, 1.0, 0.6))
    lv.target("Party Present", "present_gold", (-2.4, 0, 7.6), 30)
    lv.target("Purple Umbrella", "umbrella", (-7.5, 0, 14.5), 0, (0.8, 0.55, 1.0))
    lv.target("Keep Out Sign", "sign_post", (-3.0, 0, -9.0), 30, (1.0, 0.55, 0.45))
    lv.target("Coffin Crate", "crate", (10.5, 0, 14.5), 20, (0.6, 0.5, 0.75))
    lv.target("Grey Hound", "dog", (8.5, 0, 3.2), -120, (0.7, 0.7, 0.75))

    # ---- scenery decoys: the graves
    d = Decoys(lv)
    kinds = ["tombstone_round", "tombstone_cross", "tombstone_slab", "tombstone_obelisk"]
    n = 0
    for row, z in enumerate((-6.0, -3.0, 9.5, 13.0, 16.5)):
        for col, x in enumerate((-16.5, -13.5, -10.5, -7.5, 7.5, 10.5, 13.5, 16.5)):
            if (x, z) in ((-13.5, -6.0), (13.5, -6.0), (10.5, 9.5), (-7.5, -6.0), (-13.5, -3.0)):
                continue
            if n % 3 == 2 and row < 2:
                n += 1
                continue
            d(kinds[n % 4], (x, 0, z), (n * 13) % 20 - 10)
            n += 1
    for i, (x, z) in enumerate([(-3, -2), (3, -3), (-5, 4.5), (5, 5), (-1.5, 15), (1.6, 12), (-8.5, 1), (8.5, 0.5)]):
        d("pumpkin", (x, 0, z), i * 40)
    for i in range(5):
        d("jack_o_lantern", (-1.9 if i % 2 else 1.9, 0, -17 + i * 4.0), 90 if i % 2 else -90, (1.0, 0.7, 0.45))
    for i in range(6):
        d("candle", (-0.45 + i * 0.18, 0.77, 5.8 + (i % 2) * 0.2))
    for i in range(3):
        d("skull", (-12.0 + i * 0.5, 0, -9.5 - i * 0.2), i * 60)
    for i in range(4):
        d("chair", ((-1.0 if i % 2 else 1.0), 0, 5.0 + (i // 2) * 2.2), 180 * (i // 2))
    for i in range(3):
        d("lamp_post", (-1.9, 0, -6 + i * 8.0))
        d("lamp_post", (1.9, 0, -2 + i * 8.0))
    for i in range(4):
        d("bush", (-18 + i * 1.5, 0, -10.5 + (i % 2)), i * 45, (0.5, 0.45, 0.45))
    d("barrel", (4.0, 0, 7.8))
    d("barrel", (4.2, 0, 6.2), 0, (0.7, 0.6, 0.5))
    d("crate", (11.5, 0, 15.0), 60)
    d("crate", (11.0, 0.8, 14.8), 10)
    d("present_red", (-2.8, 0, 8.2), 10)
    d("present_green", (-2.0, 0, 8.4), 50)
    d("sign_post", (0, 0, 19.5), 0)
    # the joke: a ghost peeking from behind a big slab
    d("tombstone_slab", (-10.5, 0, 16.5), 0)
    d("ghost", (-10.5, 0, 15.5), 180, (1.0, 1.0, 1.0), scale=0.7)

    # ---- movers
    lv.person("Little Witch", "child_green", walk(circle(0, 6, 3.2, 2.6, 8), waits={0: 2.0, 4: 1.5}), speed=0.03)
    lv.person("Gentleman Ghoul", "adult_blue", walk([(0.8, 0, -17), (0.8, 0, 2.5), (-0.8, 0, 3.5), (-0.8, 0, -17)],
                                                   waits={1: 3.0, 3: 2.0}, speeds={2: 0.025}), speed=0.02)
    lv.person("Pumpkin Farmer", "adult_green", walk([(-18, 0, 2), (-3, 0, 2), (-3, 0, 2.5), (-18, 0, 2.5)],
                                                    waits={1: 2.0}, lookahead_off={2}), speed=0.025)
    lv.person("Santa Out of Season", "stout_red", walk([(18, 0, 1.5), (3, 0, 1.5), (3, 0, 2.6), (18, 0, 2.6)],
                                                        waits={0: 3.0, 2: 1.0}), speed=0.018)
    lv.person("Trick-or-Treater", "child_red", walk([(-12, 0, -10.5), (-12, 0, -3), (-3, 0, -1), (-12, 0, -10.5)],
                                                    waits={0: 2.0}), speed=0.032)
    lv.mover("Floating Ghost", "ghost", walk([(-6, 0.2, -10), (6, 0.8, -10), (6, 0.2, -17), (-6, 0.8, -17)],
                                               snap={0, 1, 2, 3}, waits={1: 1.0}, dont_rotate={2}),
             speed=0.02, lookahead=0.0)
    lv.mover("Prowling Cat", "cat", walk([(18.5, 0, -16), (18.5, 0, 16), (17.5, 0, 16), (17.5, 0, -16)],
                                          waits={1: 2.0}), speed=0.03, tint=(0.5, 0.45, 0.45))
    lv.mover("Circling Crow", "crow", walk(circle(0, 0, 9, 9, 10, y=6.0), snap={0}), speed=0.05, lookahead=0.0,
             tint=(0.8, 0.8, 0.8))

    # ---- ambient
    lv.ambient(chasing_lights("Party Lights", [(-3.5 + i * 0.8, 2.6, 9.0) for i in range(10)],
                              [(1.0, 0.5, 0.1), (0.6, 0.2, 0.9), (0.3, 1.0, 0.3)]), 400)
    lv.ambient(door("Haunted Door", (-11.4, 0, -12.1), rot=20, col=(0.3, 0.15, 0.2)), 24)
    lv.ambient(spinner("Weathervane", (12, 9.6, -15.2), [
        prim("Arrow", "cube", (0, 0, 0), (1.4, 0.08, 0.08), (0.2, 0.2, 0.2)),
        prim("Tail", "cube", (-0.6, 0, 0), (0.08, 0.4, 0.4), (0.2, 0.2, 0.2))], speed=2.5, rot=(0, 90, 0)), 24)
    lv.ambient(swing("Tree Swing", (-16.5, 0, -6.8), ROOT_NAME, seat_col=(0.4, 0.3, 0.45), frame_col=DARK_WOOD), 60)
    # eggs
    lv.egg("PUMPKIN_PATCH", (-5.4, 0.22, 4.0), (1.0, 0.6, 0.2), (0.3, 0.2, 0.3))
    lv.egg("CRYPT", (13.3, 0.22, 14.5), (0.8, 1.0, 0.8), (0.5, 0.3, 0.8))
    lv.egg("CHAPEL", (15.2, 0.22, -12.0), (1.0, 0.9, 0.4), (0.3, 0.6, 0.9))
    lv.rabbit((19.0, 0, 19.0), 225)
    lv.write()
