"""METROPOLIS: a downtown of towers along a wide boulevard with a tram down its middle, a side
street with a bus and a taxi rank, a plaza before the tall towers and a park with a pond and a
carousel. The joke: a sea gull that has found the hot dog stand."""

from scenebuild import obj, prim
from .common import Level, Decoys, walk, circle, chasing_lights, spinner, door, bystander, WHITE
from .turning import turntable

SCENE = "Big Map"
ROOT_NAME = "Metropolis"
ASPHALT = (0.28, 0.29, 0.31)
PAVEMENT = (0.7, 0.69, 0.66)
LAWN = (0.36, 0.66, 0.3)

# The boulevard runs east-west from z = -12 to z = 0: two lanes each way and the tram between
# them. Eastbound traffic keeps to the south lanes, westbound to the north ones; the outer lanes
# turn round at x = +-23, the inner ones at x = +-19 and the tram (8 m long) stops at x = +-13,
# so no two vehicles ever share a stretch of road.
OUTER_S, INNER_S, TRAM_Z, INNER_N, OUTER_N = -11.0, -8.6, -6.0, -3.4, -1.0
SIDE_X = 10.0  # the side street runs north from the boulevard at this x


def build():
    lv = Level(SCENE, ROOT_NAME, "music_metropolis", sky="day", ground=(0.6, 0.6, 0.6), half=(24, 24),
               egg_prefix="METROPOLIS")
    # ---- streets
    lv.deco(prim("Boulevard", "cube", (0, 0.01, -6), (48, 0.02, 12), ASPHALT, smooth=False))
    lv.deco(prim("Side Street", "cube", (SIDE_X, 0.011, 12.5), (9, 0.02, 25), ASPHALT, smooth=False))
    lv.deco(prim("Pavement N", "cube", (0, 0.06, 1.2), (48, 0.12, 2.4), PAVEMENT, smooth=False))
    lv.deco(prim("Pavement S", "cube", (0, 0.06, -13.2), (48, 0.12, 2.4), PAVEMENT, smooth=False))
    for side in (-1, 1):
        lv.deco(prim("Side Pavement %d" % side, "cube", (SIDE_X + side * 5.7, 0.065, 13.2), (2.4, 0.12, 22), PAVEMENT,
                     smooth=False))
        lv.deco(prim("Rail %d" % side, "cube", (0, 0.03, TRAM_Z + side * 0.7), (48, 0.04, 0.12), (0.55, 0.55, 0.6),
                     smooth=False))
    for i in range(12):
        x = -22 + i * 4.0
        for z in (-9.8, -2.2):
            lv.deco(prim("Lane Mark %d %d" % (i, z), "cube", (x, 0.025, z), (2.0, 0.02, 0.15), WHITE, smooth=False))
    for i in range(7):
        lv.deco(prim("Zebra %d" % i, "cube", (-6.0, 0.03, -11.2 + i * 1.75), (2.6, 0.02, 0.8), WHITE, smooth=False))
    # ---- the towers: south of the boulevard and along the side street
    towers = [((-20, -19), 1.0, None), ((-14.5, -19.5), 1.25, (0.8, 0.85, 1.0)), ((-3, -20), 1.4, None),
              ((3.5, -19.5), 1.1, (1.0, 0.9, 0.8)), ((15.5, -19), 1.3, (0.85, 1.0, 0.9)), ((21, -20), 1.0, None)]
    for i, ((x, z), s, tint) in enumerate(towers):
        lv.solid("Tower %d" % i, "skyscraper", (x, 0, z), 0, tint, scale=(s, s * (1.0 + 0.15 * (i % 3)), s))
    for i, z in enumerate((10.0, 15.0)):
        lv.solid("Side Shop %d" % i, "shop", (SIDE_X + 8.8, 0.0, z), -90, [None, (1.0, 0.85, 0.85)][i])
    for i, z in enumerate((7.5, 13.5, 20.0)):
        lv.solid("Side House %d" % i, "town_house", (SIDE_X - 8.0, 0.0, z), 90, [(0.9, 0.85, 1.0), None, (1.0, 0.9, 0.75)][i])
    lv.solid("Cinema", "shop", (19.0, 0.0, 4.2), 180, (1.0, 0.8, 1.0), scale=(1.5, 1.4, 1.3))
    lv.solid("Corner Tower", "skyscraper", (20.0, 0, 20.5), 0, (0.9, 0.9, 1.0), scale=(1.1, 1.3, 1.1))
    # the plaza in front of the towers
    lv.deco(prim("Plaza", "cube", (9.5, 0.07, -16.0), (7, 0.14, 5), (0.82, 0.78, 0.7), smooth=False))
    # ---- the park (north west)
    lv.deco(prim("Park Lawn", "cube", (-11.5, 0.03, 12.5), (23, 0.06, 21), LAWN, smooth=False))
    lv.deco(prim("Park Walk", "cube", (-10, 0.065, 12), (2.2, 0.02, 21), (0.78, 0.72, 0.6), smooth=False))
    lv.deco(prim("Park Cross Walk", "cube", (-11.5, 0.067, 12), (23, 0.02, 2.0), (0.78, 0.72, 0.6), smooth=False))
    lv.deco(prim("Pond", "cylinder", (-17.5, 0.07, 18.0), (7, 0.02, 4.5), (0.3, 0.55, 0.85)))
    for i, (x, z, model) in enumerate([(-22, 4.5, "round_tree"), (-22, 10, "birch"), (-15, 4.5, "round_tree"),
                                       (-4.5, 4.5, "birch"), (-1.5, 9.0, "round_tree"), (-2.5, 21, "round_tree"),
                                       (-22.5, 22.5, "pine"), (-12.5, 22.5, "birch"), (-6.5, 17.5, "round_tree")]):
        lv.solid("Park Tree %d" % i, model, (x, 0, z), i * 37)
    for i, x in enumerate((-20, -14, -8, -2, 4, 14, 20)):
        lv.solid("Street Tree %d" % i, "round_tree", (x, 0.12, -13.8), i * 50, scale=0.7)

    # ---- targets (each its own model or colour)
    lv.target("Fire Hydrant", "hydrant", (-12.6, 0.12, 0.6), 20)
    lv.target("Blue Mailbox", "mailbox", (2.6, 0.12, 0.9), 0)
    lv.target("Hot Dog Stand", "hot_dog_stand", (4.5, 0.14, -15.6), 200)
    lv.target("Sea Gull", "gull", (6.2, 0.14, -14.6), 250, cam=dict(radius=1.0))
    lv.target("Park Fountain", "fountain", (-10, 0.06, 12), 0)
    lv.target("Red Park Bench", "bench", (-13.0, 0.06, 9.8), 0, (1.0, 0.55, 0.5))
    lv.target("Sleeping Dog", "dog", (-6.8, 0.06, 14.8), 70, (0.95, 0.8, 0.6))
    lv.target("Black Cat", "cat", (16.0, 0.12, -13.4), 190)
    lv.target("Teal Bicycle", "bicycle", (-3.0, 0.12, 1.0), 90, (0.6, 1.0, 0.6))
    lv.target("Delivery Van", "van", (SIDE_X + 3.4, 0, 5.0), 0, (1.0, 0.85, 0.55))
    lv.target("Parked Taxi", "taxi", (SIDE_X - 3.4, 0, 18.5), 180)
    lv.target("Purple Trash Can", "trash_can", (-17.4, 0.12, 0.7), 0, (0.85, 0.6, 1.0))
    lv.target("Street Sign", "sign_post", (7.2, 0.12, 0.5), 45, (1.0, 0.8, 0.5))
    lv.target("Park Cannon", "cannon", (-13.5, 0.06, 20.5), 200)
    lv.target("Orange Kite", "kite", (-14.5, 0.06, 14.8), 30)
    lv.target("Fruit Basket", "fruit_basket", (10.0, 0.88, -14.5), 0, cam=dict(radius=1.4))
    lv.target("Café Table", "table", (12.0, 0.14, -16.7), 0, (1.0, 0.8, 0.6))
    lv.target("Blue Parasol", "umbrella", (7.0, 0.14, -17.0), 0, (0.6, 0.7, 1.0))
    lv.target("Rain Barrel", "barrel", (16.0, 0.12, 12.0), 0, (0.6, 0.85, 1.0))
    lv.target("Birthday Present", "present_blue", (-13.6, 0.56, 9.8), 20, cam=dict(radius=1.2))
    lv.target("Flower Pot", "flower_pot", (SIDE_X - 5.0, 0.12, 4.0), 0)
    lv.target("Runaway Penguin", "penguin", (-1.8, 0.06, 14.0), 200)
    lv.target("Police Horse", "horse", (10.3, 0.14, -17.9), 90)
    lv.target("Rowing Boat", "rowing_boat", (-20.0, 0.05, 18.8), 60)

    # ---- scenery decoys
    d = Decoys(lv)
    for x in range(-22, 24, 5):
        d("lamp_post", (x + 0.5, 0.12, 0.4))
        d("lamp_post", (x + 2.5, 0.12, -12.4))
    for z in (5, 10, 15, 20):
        d("lamp_post", (SIDE_X + 4.9, 0.12, z))
        d("hydrant", (SIDE_X - 4.9, 0.12, z + 2.5), 0, (1.0, 1.0, 0.45))
    for x in (-19, -9, 1.0, 11, 16):
        d("trash_can", (x, 0.12, 0.6))
    for i, x in enumerate((-20.5, -7.0, 0.0, 7.5, 17.5)):
        d("traffic_light", (x, 0.12, -12.6 if i % 2 else 0.2), 180 if i % 2 else 0)
    for i, (x, z) in enumerate([(-7.0, 9.8), (-13.0, 14.2), (-7.0, 14.2), (-16.5, 9.8), (-3.5, 9.8), (-17.5, 14.2)]):
        d("bench", (x, 0.06, z), 180 if z > 12 else 0)
    cols = [(1.0, 0.5, 0.5), (0.6, 0.7, 1.0), (0.9, 0.9, 0.5), (0.7, 1.0, 0.7), (0.85, 0.85, 0.85), (1.0, 0.75, 0.55)]
    for i, (sx, z) in enumerate([(-1, 5.0), (-1, 9.5), (-1, 14.0), (1, 10.0), (1, 14.5), (1, 19.0)]):
        # parked in the side street's bays, clear of the bus lanes
        d("car", (SIDE_X + sx * 3.4, 0, z), 0 if sx > 0 else 180, cols[i], collider=True)
    for i, (x, _, z) in enumerate(circle(12.0, -16.2, 1.2, 1.0, 5)):
        d("chair", (x, 0.14, z), -90 - i * 72)
    for i, x in enumerate((8.0, 10.0, 14.0)):
        d("table", (x, 0.14, -14.5))
        if x != 10.0:  # the fruit basket's table stands in the open
            d("umbrella", (x, 0.14, -14.5), 0, (1.0, 1.0, 1.0) if i != 1 else (1.0, 0.7, 0.7))
    for i in range(8):
        d("bush", (-22.5 + i * 1.6, 0.06, 2.9), i * 40)
    for i in range(6):
        d("flower_pot", (SIDE_X - 5.0, 0.12, 6.5 + i * 2.4), 0, (0.6, 0.7, 1.0))
    for i in range(4):
        d("crate", (17.2, 0.0 + 0.7 * (i // 2), 7.0 + (i % 2) * 0.8), i * 15, (0.85, 0.75, 0.6))
    for i in range(3):
        d("barrel", (16.4 + 0.7 * (i % 2), 0.12, 12.6 + i * 0.3))
        d("mailbox", ((-14.0, -5.0, 6.0)[i], 0.12, 0.6), 0, (0.45, 0.45, 0.45))
        d("sign_post", (-5.0 + i * 8.0, 0.12, -12.8), 90)
        d("bicycle", (-1.2 - i * 0.8, 0.12, 1.0), 90, (1.0, 0.55, 0.55))
    for i in range(4):
        d("present_red", (-11.5 + i * 0.8, 0.06, 18.5 + (i % 2) * 0.5), i * 30)
    d("fruit_basket", (8.0, 0.88, -14.5), 0, (0.7, 0.6, 0.5))
    d("fruit_basket", (14.0, 0.88, -14.5), 0, (0.7, 0.6, 0.5))
    d("hydrant", (-2.0, 0.12, -13.0), 0, (0.7, 1.0, 0.7))
    for i in range(3):
        d("duck", (-18.5 + i * 1.3, 0.08, 17.2 + (i % 2) * 0.8), i * 100)

    # ---- traffic (see the lanes above) and people
    lv.mover("Tram", "tram", walk([(-13, 0.02, TRAM_Z), (-2, 0.02, TRAM_Z), (13, 0.02, TRAM_Z), (-2, 0.02, TRAM_Z)],
                                  waits={1: 4.0, 2: 3.0, 3: 4.0, 0: 3.0}, dont_rotate={0, 1, 2, 3}),
             speed=0.04, lookahead=0.0)
    lv.mover("Red Car", "car", walk([(-23, 0, OUTER_S), (23, 0, OUTER_S), (23, 0, OUTER_N), (-23, 0, OUTER_N)],
                                    speeds={1: 0.05, 3: 0.09}, lookahead_off={1, 3}), speed=0.08, tint=(1.0, 0.45, 0.45))
    lv.mover("Plum Car", "car", walk([(19, 0, INNER_N), (-5, 0, INNER_N), (-19, 0, INNER_N), (-19, 0, INNER_S),
                                      (19, 0, INNER_S)], waits={1: 2.5}, speeds={2: 0.07, 1: 0.05},
                                     lookahead_off={2, 4}), speed=0.06, tint=(0.55, 0.65, 1.0))
    lv.mover("City Bus", "bus", walk([(SIDE_X + 1.3, 0, 7.0), (SIDE_X + 1.3, 0, 20.5), (SIDE_X - 1.3, 0, 22.0),
                                      (SIDE_X - 1.3, 0, 12.0), (SIDE_X - 1.3, 0, 7.0)],
                                     waits={3: 4.0, 0: 2.0}, speeds={3: 0.035, 4: 0.05}, lookahead_off={2}), speed=0.05)
    # to the pictures and back: the cinema's door opens for him
    lv.person("Commuter", "adult_blue", walk([(-22, 0.12, 1.9), (-6.5, 0.12, 1.9), (-6.0, 0.12, 1.9), (19.0, 0.12, 1.9)],
                                             waits={1: 3.0, 3: 3.0}, speeds={2: 0.04, 0: 0.03}), speed=0.03)
    lv.person("Shopper", "adult_red", walk([(SIDE_X + 5.0, 0.12, 3.0), (SIDE_X + 5.0, 0.12, 22), (SIDE_X + 5.6, 0.12, 17.6),
                                            (SIDE_X + 5.0, 0.12, 3.0)], waits={2: 3.0}), speed=0.025)
    lv.person("Jogger", "adult_green", walk(circle(-10, 12, 7.5, 6.5, 12, y=0.06), speeds={6: 0.06, 0: 0.045}),
              speed=0.045)
    lv.person("Kid in the Park", "child_yellow", walk([(-10, 0.06, 3.5), (-10, 0.06, 9.8), (-12.2, 0.06, 11.2),
                                                       (-12.2, 0.06, 12.8), (-10, 0.06, 14.3), (-10, 0.06, 22)],
                                                      waits={2: 2.5, 5: 1.5}), speed=0.03)
    lv.person("Banker", "stout_blue", walk([(22, 0.12, -12.9), (2, 0.12, -13.0), (4.0, 0.14, -14.5), (2, 0.12, -13.0)],
                                           waits={2: 4.0}, snap={2, 3}), speed=0.02)
    lv.mover("Park Dog", "dog", walk([(-4, 0.06, 11), (-4, 0.06, 19), (-8, 0.06, 19.5), (-8, 0.06, 11)],
                                     waits={1: 2.0}), speed=0.035, tint=(0.55, 0.45, 0.4))
    lv.mover("Pigeon", "crow", walk(circle(-10, 12, 3.0, 3.0, 6, y=0.06), waits={0: 2.0, 3: 1.5}), speed=0.02,
             tint=(0.8, 0.8, 0.9))
    lv.mover("Advert Airship", "airship", walk(circle(0, 0, 18, 15, 10, y=17.0), snap={0}), speed=0.03, lookahead=2.0)
    bystander(lv, "Man at the Bus Stop", "stout_green", (SIDE_X - 5.0, 0.12, 11.8), 90)
    bystander(lv, "Girl at the Fountain", "child_red", (-8.3, 0.06, 11.0), -60)

    # ---- ambient
    lv.ambient(chasing_lights("Cinema Lights", [(16.6 + i * 0.6, 4.4, 2.0) for i in range(9)],
                              [(1.0, 0.9, 0.4), (1.0, 0.4, 0.3), (1.0, 1.0, 1.0)]), 9 * 40)
    lv.ambient(door("Cinema Door", (19.6, 0.12, 2.2), rot=180, col=(0.6, 0.15, 0.2)), 24)
    carousel = [prim("Floor", "cylinder", (0, 0.15, 0), (3.6, 0.15, 3.6), (0.95, 0.85, 0.6)),
                prim("Pole", "cylinder", (0, 1.5, 0), (0.3, 1.5, 0.3), (0.95, 0.9, 0.8)),
                prim("Canopy", "cone", (0, 3.2, 0), (4.0, 1.0, 4.0), (0.9, 0.3, 0.35))]
    for i in range(6):
        x, _, z = circle(0, 0, 1.4, 1.4, 6)[i]
        carousel.append(prim("Horse %d" % i, "capsule", (x, 1.1, z), (0.3, 0.35, 0.6), [(1, 1, 1), (0.6, 0.8, 1.0)][i % 2],
                             rot=(90, -i * 60, 0)))
    lv.ambient(turntable("Carousel", (-19.5, 0.06, 7.0), carousel, speed=0.8), 9 * 60)
    lv.ambient(spinner("Rooftop Sign", (-20, 15.6, -17.8), [
        prim("Board", "cube", (0, 0, 0), (3.0, 1.2, 0.15), (1.0, 0.85, 0.2)),
        prim("Star", "sphere", (0, 0, 0.1), (0.6, 0.6, 0.2), (1.0, 0.3, 0.3))], speed=1.0), 24)
    # eggs, the rabbit
    lv.egg("PARK_POND", (-21.5, 0.3, 14.5), (1.0, 0.6, 0.75), (0.5, 0.3, 0.8))
    lv.egg("CINEMA", (21.8, 0.42, 2.8), (0.55, 0.8, 1.0), (1.0, 0.85, 0.3))
    lv.rabbit((-23.0, 0.0, -23.0), 45)
    lv.write()
