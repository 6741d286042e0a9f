"""TRICK OR TREATS: a suburban street on Halloween evening: decorated houses with pumpkins on
every step, the haunted house at the end of the cul-de-sac, children going from door to door in
costume. The joke: a ghost sitting on a garden bench waiting for the bus."""

from scenebuild import obj, prim
from .common import Level, Decoys, walk, circle, chasing_lights, spinner, door, swing, fence_line

SCENE = "Trick or Treats"
ROOT_NAME = "Trick or Treats"
LAWN = (0.36, 0.48, 0.3)


def build():
    lv = Level(SCENE, ROOT_NAME, "music_halloween", sky="dusk", ground=LAWN, half=(20, 20), egg_prefix="TRICKTREAT")
    lv.deco(prim("Street", "cube", (0, 0.01, 2), (6, 0.02, 36), (0.32, 0.32, 0.35), smooth=False))
    lv.deco(prim("Cul-de-sac", "cylinder", (0, 0.012, -13), (14, 0.02, 12), (0.32, 0.32, 0.35)))
    lv.solid("Haunted House", "haunted_house", (0, 0, -17), 0, (0.8, 0.75, 0.9))
    houses = [("cottage", (-10, 0, -10), 60, (1.0, 0.8, 0.6)), ("town_house", (-10, 0, -1), 90, (0.85, 0.75, 1.0)),
              ("cottage", (-10, 0, 8), 90, (0.8, 1.0, 0.8)), ("town_house", (-10, 0, 16), 90, (1.0, 0.9, 0.75)),
              ("cottage", (10, 0, -10), -60, (0.75, 0.85, 1.0)), ("town_house", (10, 0, -1), -90, (1.0, 0.75, 0.75)),
              ("cottage", (10, 0, 8), -90, (1.0, 1.0, 0.8)), ("barn", (10, 0, 16.5), -90, (0.8, 0.6, 0.5))]
    for i, (model, pos, rot, tint) in enumerate(houses):
        lv.solid("House %d" % i, model, pos, rot, tint)
    for i, (x, z) in enumerate([(-17, -17), (17, -17), (-17, 4), (17, 4), (-17, 12), (17, 12)]):
        lv.solid("Spooky Tree %d" % i, "birch" if i % 2 else "round_tree", (x, 0, z), i * 40, (0.6, 0.5, 0.45))

    # ---- targets
    lv.target("Giant Pumpkin", "pumpkin", (-5.5, 0, 4.0), 0, (1.0, 0.85, 0.4))
    lv.target("Toothy Jack-o'-Lantern", "jack_o_lantern", (5.5, 0, -4.5), -90, (1.0, 0.6, 0.6))
    lv.target("Sheet Ghost", "ghost", (-4.0, 0, -8.0), 150, (0.5, 0.6, 1.0))
    lv.target("Garden Skull", "skull", (5.6, 0, 10.5), -90, (0.8, 1.0, 0.7), cam=dict(radius=0.85))
    lv.target("Candy Bowl Table", "table", (-6.0, 0, -1.0), 90, (1.0, 0.55, 0.3))
    lv.target("Spider Candle", "candle", (-6.0, 0.77, -1.3), 0, (0.6, 1.0, 0.6), cam=dict(radius=1.0))
    lv.target("Witch's Broom Barrel", "barrel", (6.0, 0, 1.5), 0, (0.8, 0.6, 1.0))
    lv.target("Black Cat", "cat", (6.2, 0, 7.0), -90, (0.35, 0.35, 0.4))
    lv.target("Crow on the Mailbox", "crow", (-5.2, 1.4, 13.5), 90, cam=dict(radius=1.4))
    lv.target("Orange Mailbox", "mailbox", (-5.2, 0, 13.5), 90, (1.0, 0.65, 0.3))
    lv.target("Costume Crate", "crate", (5.8, 0, -1.5), 30, (0.8, 0.6, 1.0))
    lv.target("Trick Tombstone", "tombstone_round", (6.5, 0, 13.0), -90, (0.6, 1.0, 0.6))
    lv.target("Fake Obelisk", "tombstone_obelisk", (-6.5, 0, 9.5), 0, (1.0, 0.6, 0.4))
    lv.target("Garden Cross", "tombstone_cross", (-6.8, 0, -4.0), 0, (0.6, 0.6, 1.0))
    lv.target("Werewolf Dog", "dog", (3.5, 0, -10.0), 200, (0.6, 0.6, 0.65))
    lv.target("Treat Wagon", "cart", (-4.0, 0, 18.0), 180, (1.0, 0.6, 0.8))
    lv.target("Purple Umbrella", "umbrella", (6.8, 0, -13.0), 0, (0.75, 0.5, 1.0))
    lv.target("Monster Bicycle", "bicycle", (-5.8, 0, 6.5), 0, (0.6, 1.0, 0.6))
    lv.target("Cauldron Well", "well", (-13.5, 0, -15.5), 0, (0.7, 0.9, 0.7))
    lv.target("Porch Rocking Chair", "chair", (5.8, 0, 9.3), -90, (1.0, 0.5, 0.5))
    lv.target("Scary Bush", "bush", (-13.0, 0, 3.5), 0, (0.8, 0.5, 0.8))
    lv.target("Candy Present", "present_gold", (4.8, 0, -6.2), 10)

    # ---- scenery decoys
    d = Decoys(lv)
    for i in range(16):
        side = -1 if i % 2 else 1
        d("pumpkin", (side * (4.2 + (i % 3) * 0.5), 0, -10 + (i // 2) * 3.2), i * 23)
    for i in range(8):
        side = -1 if i % 2 else 1
        d("jack_o_lantern", (side * 4.0, 0, -6 + (i // 2) * 6.0), 90 * side)
    for i in range(8):
        d(["tombstone_round", "tombstone_cross", "tombstone_obelisk", "tombstone_slab"][i % 4],
          (-14.0 + (i % 4) * 1.5, 0, 10.5 + (i // 4) * 1.6) if i < 4 else (12.5 + (i % 4) * 1.5, 0, 11.0), 0)
    for i in range(4):
        d("skull", (-3.5 + i * 0.4, 0, -13.0), i * 50)
    for i in range(6):
        d("lamp_post", (-3.3 if i % 2 else 3.3, 0, -4 + i * 4.0), 0)
    for i in range(4):
        d("candle", (4.8 + i * 0.25, 0, -5.0 + (i % 2) * 0.3))
    for i in range(3):
        d("ghost", (-15.0 + i * 1.6, 0, -6.5), 90, (1.0, 1.0, 1.0) if i != 1 else (0.9, 1.0, 0.6))
    for i in range(4):
        d("bush", (-14.0 + i * 2.0, 0, -3.0), i * 40)
    fence_line(lv, "Fence W", (-19.5, -10), (-19.5, 19.5), (0.3, 0.3, 0.35))
    fence_line(lv, "Fence E", (19.5, -10), (19.5, 19.5), (0.3, 0.3, 0.35))
    d("mailbox", (5.2, 0, 3.0), -90)
    d("mailbox", (-5.2, 0, -6.5), 90)
    d("barrel", (6.8, 0, 1.5))
    d("crate", (6.6, 0, -2.3), 60)
    d("present_red", (-5.0, 0, -2.8), 20)
    d("present_green", (4.0, 0, -7.0), 70)
    d("bicycle", (5.8, 0, 4.5), 180)
    d("table", (13.5, 0, -6.0), 0)
    d("chair", (-6.6, 0, -1.0), 90)
    # the joke: a ghost waiting for the bus on a garden bench
    d("bench", (3.6, 0, 16.0), -90)
    d("ghost", (3.8, 0.2, 16.0), -90, scale=0.7)

    # ---- movers
    lv.person("Little Witch", "child_green", walk([(-2.0, 0, 19), (-4.5, 0, 13.5), (-4.5, 0, 4.0), (-2.0, 0, -8.5),
                                                   (2.0, 0, -8.5), (4.5, 0, 4.0), (2.0, 0, 19)],
                                                  waits={1: 2.0, 2: 2.0, 4: 3.0, 5: 2.0}), speed=0.03)
    lv.person("Pirate Kid", "child_red", walk([(2.0, 0, 18), (4.5, 0, 9.0), (4.5, 0, -1.0), (-4.5, 0, -1.0)],
                                              waits={1: 2.0, 2: 2.0, 3: 2.0}, speeds={3: 0.04}), speed=0.032)
    lv.person("Cowboy Kid", "child_yellow", walk(circle(0, -10, 4.0, 3.0, 8), waits={0: 1.5}), speed=0.035)
    lv.person("Dad in a Top Hat", "adult_blue", walk([(1.0, 0, 19), (1.0, 0, -6)], waits={0: 3.0, 1: 3.0},
                                                    lookahead_off={1}), speed=0.02)
    lv.person("Grumpy Neighbour", "stout_green", walk([(8.0, 0, -2.5), (5.0, 0, -2.5)], waits={0: 4.0, 1: 4.0}),
              speed=0.012)
    lv.mover("Haunting Ghost", "ghost", walk([(-6, 0.3, -14), (6, 1.2, -14), (0, 2.5, -11)], snap={0, 1, 2},
                                              waits={2: 2.0}, dont_rotate={1}), speed=0.02, lookahead=0.0)
    lv.mover("Prowling Cat", "cat", walk([(-18.5, 0, -8), (-18.5, 0, 18), (-17.8, 0, 18)], waits={1: 2.0}),
             speed=0.03, tint=(0.9, 0.6, 0.3))
    lv.mover("Bat Crow", "crow", walk(circle(0, 0, 8.0, 12.0, 10, y=7.0), snap={0}), speed=0.05, lookahead=0.0,
             tint=(0.6, 0.5, 0.7))

    # ---- ambient
    lv.ambient(door("Haunted Door", (-0.6, 0, -15.3), col=(0.3, 0.12, 0.2)), 24)
    lv.ambient(chasing_lights("Porch Lights", [(-7.2, 3.0, -4.0 + i * 0.9) for i in range(8)],
                              [(1.0, 0.5, 0.1), (0.6, 0.2, 0.9)]), 320)
    lv.ambient(spinner("Spinning Bat Mobile", (6.8, 3.5, 3.0), [
        prim("Bat %d" % i, "cube", (0, 0, 0), (1.2, 0.08, 0.3), (0.2, 0.15, 0.25), rot=(0, 0, i * 60)) for i in range(3)],
        speed=3.0, rot=(90, 0, 0)), 36)
    lv.ambient(swing("Tyre Swing", (13.0, 0, 3.5), ROOT_NAME, seat_col=(0.15, 0.15, 0.15), frame_col=(0.4, 0.3, 0.25)), 60)
    # eggs
    lv.egg("PUMPKINS", (-4.9, 0.22, 4.8), (1.0, 0.6, 0.2), (0.3, 0.2, 0.3))
    lv.egg("GRAVES", (-13.3, 0.22, 12.4), (0.8, 1.0, 0.8), (0.5, 0.3, 0.8))
    lv.rabbit((18.5, 0, -18.5), -45)
    lv.write()
