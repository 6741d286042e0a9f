"""BUSY STREETS: a crossroads of a small town, shops and houses on four blocks, a park with a
fountain and a swing, a café, a bus stop and traffic. The duck sits on the baker's roof."""

from scenebuild import obj, prim
from .common import Level, walk, circle, chasing_lights, spinner, door, swing

SCENE = "Plimsa_1"
ROOT_NAME = "Busy Streets"
ASPHALT = (0.3, 0.31, 0.33)
PAVEMENT = (0.72, 0.7, 0.66)


def build():
    lv = Level(SCENE, ROOT_NAME, "music_streets", sky="day", ground=(0.45, 0.62, 0.35), half=(22, 22), egg_prefix="STREETS")
    # roads and pavements
    lv.deco(prim("Road EW", "cube", (0, 0.01, 0), (44, 0.02, 6), ASPHALT, smooth=False))
    lv.deco(prim("Road NS", "cube", (0, 0.012, 0), (6, 0.02, 44), ASPHALT, smooth=False))
    for side in (-1, 1):
        lv.deco(prim("Pavement EW %d" % side, "cube", (0, 0.06, side * 4.25), (44, 0.12, 2.5), PAVEMENT, smooth=False))
        lv.deco(prim("Pavement NS %d" % side, "cube", (side * 4.25, 0.065, 0), (2.5, 0.12, 44), PAVEMENT, smooth=False))
    for i in range(6):
        lv.deco(prim("Zebra %d" % i, "cube", (-2.5 + i * 1.0, 0.03, 4.0), (0.5, 0.02, 2.0), (0.95, 0.95, 0.95), smooth=False))
        lv.deco(prim("Zebra W %d" % i, "cube", (-4.0, 0.031, -2.5 + i * 1.0), (2.0, 0.02, 0.5), (0.95, 0.95, 0.95), smooth=False))
    # buildings: fronts to the roads
    row = [("town_house", (0.95, 0.85, 0.75)), ("shop", None), ("town_house", (0.8, 0.9, 1.0)), ("shop", (1.0, 0.85, 0.85))]
    n = 0
    for zs, rot in ((-8.5, 0), (8.5, 180)):
        for xs in (-17.5, -13.2, -8.8, 8.8, 13.2, 17.5):
            model, tint = row[n % len(row)]
            lv.solid("Building %d" % n, model, (xs, 0, zs), rot, tint)
            n += 1
    lv.solid("Tower House", "town_house", (-8.8, 0, -13.5), 0, (0.9, 0.8, 0.95))
    lv.solid("Church", "church", (15, 0, 16), 180)
    # the park (north west): fountain, trees, benches, a swing
    lv.deco(prim("Park Lawn", "cube", (-14, 0.02, 16), (14, 0.04, 10), (0.38, 0.7, 0.32), smooth=False))
    for i, (x, z) in enumerate([(-20, 12), (-20, 20), (-8, 20), (-15, 21), (-9, 12.5)]):
        lv.solid("Park Tree %d" % i, "round_tree" if i % 2 else "birch", (x, 0, z), i * 40)
    # the parking lot (south east) and the café (north east)
    for i in range(5):
        lv.deco(prim("Bay Line %d" % i, "cube", (8 + i * 2.6, 0.02, -15), (0.1, 0.02, 4.5), (0.95, 0.95, 0.9), smooth=False))
    lv.deco(prim("Parking", "cube", (13, 0.01, -15), (14, 0.02, 8), (0.38, 0.38, 0.4), smooth=False))

    # ---- targets (each its own model or colour)
    lv.target("Fire Hydrant", "hydrant", (5.6, 0.12, 5.8), 30)
    lv.target("Blue Mailbox", "mailbox", (-5.6, 0.12, -5.9), 0, (0.5, 0.6, 1.0))
    lv.target("Green Trash Can", "trash_can", (10.5, 0.12, -5.7), 0, (0.6, 1.0, 0.6))
    lv.target("Café Umbrella", "umbrella", (13.0, 0, 12.5), 0, (1.0, 0.7, 0.7))
    lv.target("Park Fountain", "fountain", (-14, 0, 16))
    lv.target("Street Sign", "sign_post", (5.8, 0.12, -5.8), -45, (1.0, 0.85, 0.5))
    lv.target("Red Bicycle", "bicycle", (-11.0, 0.12, 5.7), 90, (1.0, 0.55, 0.55))
    lv.target("Flower Pot", "flower_pot", (-7.0, 0.12, 5.9), 0)
    lv.target("Sleeping Dog", "dog", (-17.5, 0.0, 12.2), 120)
    lv.target("Black Cat", "cat", (17.8, 0.12, -5.8), 200, (0.35, 0.35, 0.4))
    lv.target("Crow on the Sign", "crow", (-13.2, 3.3, 6.0), 180, cam=dict(radius=1.1))
    lv.target("Parrot", "parrot", (11.3, 0.77, 14.1), 90)  # on the café table, in the open
    lv.target("Café Table", "table", (11.5, 0, 14.0), 0, (1.0, 0.9, 0.6))
    lv.target("Delivery Crate", "crate", (-9.5, 0.12, -5.8), 15)
    lv.target("Rain Barrel", "barrel", (-20.0, 0, -6.5), 0, (0.7, 0.85, 1.0))
    lv.target("Parked Taxi", "taxi", (10.6, 0, -15.0), 0)
    lv.target("White Van", "van", (15.8, 0, -15.0), 180, (1.0, 1.0, 1.0))
    lv.target("Hot Dog Cart", "cart", (-5.8, 0.12, 12.0), 0, (1.0, 0.8, 0.6))
    lv.target("Green Bench", "bench", (-11.5, 0.04, 19.5), 180, (0.6, 1.0, 0.6))
    lv.target("Little Bush", "bush", (5.5, 0.12, 10.5), 0, (0.8, 1.0, 0.5))
    lv.target("Old Well", "well", (-20, 0, 16))
    lv.target("Picnic Present", "present_blue", (-16.5, 0.04, 19.8), 20)

    # ---- scenery decoys
    k = 0

    def decoy(model, pos, rot=0.0, tint=None, collider=False):
        nonlocal k
        lv.prop("%s %d" % (model.replace("_", " ").title(), k), model, pos, rot, tint, collider=collider)
        k += 1
    for i, x in enumerate((-19, -15, -11, -7, 7, 11, 15, 19)):
        decoy("lamp_post", (x, 0.12, -3.6))
        decoy("lamp_post", (x + 2, 0.12, 3.6))
    for i, z in enumerate((-19, -13, 13, 19)):
        decoy("lamp_post", (3.6, 0.12, z))
        decoy("hydrant", (-3.6, 0.12, z + 1), 0, (1.0, 1.0, 0.45))
    for i in range(4):
        decoy("bench", (-3.7 - 10 + i * 3.0, 0.12, -4.8 + 0.0), 0)
        decoy("trash_can", (-3.6 - 8.5 + i * 3.5, 0.12, 5.4))
    for i, (x, _, z) in enumerate(circle(12.5, 13.5, 1.4, 1.4, 6)):
        decoy("chair", (x, 0, z), i * 60)
    for i in range(3):
        decoy("table", (9.5 + i * 2.2, 0, 10.8))
        decoy("umbrella", (9.5 + i * 2.2, 0, 10.8), 0, (0.7, 0.8, 1.0))
    for i in range(6):
        decoy("car", (8 + i * 2.6 - 1.3, 0, -15.0 - 0.0), 180 if i % 2 else 0,
              [(1.0, 0.5, 0.5), (0.6, 0.7, 1.0), (0.9, 0.9, 0.5), (0.7, 1.0, 0.7), (0.8, 0.8, 0.8), (1.0, 0.8, 0.6)][i])
    for i in range(6):
        decoy("flower_pot", (-7.5 + 0.0, 0.12, -5.9 + 0.0) if i == 0 else (-20 + i * 2.3, 0.12, 5.9), 0, (0.5, 0.6, 1.0))
    for i in range(5):
        decoy("crate", (-5.8, 0.12 + 0.8 * (i % 2), -10 - i * 0.9 - 0.5 * (i % 2)), i * 10, (0.85, 0.75, 0.6))
    for i in range(4):
        decoy("bush", (-20 + i * 4.0, 0, 10.5), i * 30)
        decoy("fence", (-20 + i * 1.9, 0, -21.5))
    for i in range(4):
        decoy("barrel", (-20 + i * 0.8, 0, -10.5), 0)
        decoy("mailbox", (-17.5 + i * 4.4, 0.12, -5.7), 0)
    for i in range(3):
        decoy("bicycle", (-3.8 - 13 - i * 0.8, 0.12, 5.7), 90)
        decoy("sign_post", (3.6, 0.12, -9 - i * 7.0), 90)
    for i in range(4):
        decoy("pine", (19.5 - i * 3.5, 0, -20.5), i * 25)

    # ---- movers
    lv.mover("Red Car", "car", walk([(-20, 0, -1.5), (-4.5, 0, -1.5), (20, 0, -1.5), (20, 0, 1.5), (-20, 0, 1.5)],
                                    waits={1: 2.0}, speeds={1: 0.05, 3: 0.09}, lookahead_off={2}),
             speed=0.07, tint=(1.0, 0.4, 0.4))
    lv.mover("Blue Car", "car", walk([(1.5, 0, 20), (1.5, 0, 4.5), (1.5, 0, -20), (-1.5, 0, -20), (-1.5, 0, 20)],
                                     waits={1: 3.0}, lookahead_off={2}), speed=0.06, tint=(0.5, 0.6, 1.0))
    lv.mover("City Bus", "bus", walk([(20, 0, 1.8), (14, 0, 1.8), (-20, 0, 1.8), (-20, 0, -1.8), (20, 0, -1.8)],
                                     waits={1: 4.0}, speeds={1: 0.04, 2: 0.06}), speed=0.05)
    lv.mover("Cyclist Bike", "bicycle", walk([(-1.5, 0, -20), (-1.5, 0, 20), (1.5, 0, 20), (1.5, 0, -20)],
                                             dont_rotate=()), speed=0.05, lookahead=0.0, tint=(0.6, 1.0, 1.0))
    lv.person("Shopper", "adult_red", walk([(-12.0, 0.12, 4.3), (12.0, 0.12, 4.3), (13.2, 0.12, 6.5), (12.0, 0.12, 4.3)],
                                          waits={2: 3.0}, snap={0}), speed=0.025)
    lv.person("Postman", "adult_blue", walk([(-5.2, 0.12, -4.6), (-5.2, 0.12, -18), (-5.0, 0.12, -4.6), (-18, 0.12, -4.4)],
                                           waits={0: 2.0, 2: 1.5}, speeds={1: 0.035, 3: 0.025}), speed=0.03)
    lv.person("Kid in the Park", "child_yellow", walk(circle(-14, 16, 3.4, 3.0, 8, y=0.04), waits={4: 2.0}), speed=0.035)
    lv.person("Grandpa", "stout_green", walk([(4.6, 0.12, -20), (4.6, 0.12, 20)], waits={0: 3.0, 1: 3.0}), speed=0.018)
    lv.person("Jogger", "adult_green", walk([(-20, 0.12, -4.5), (20, 0.12, -4.5), (20, 0.12, 4.8), (-20, 0.12, 4.8)],
                                           speeds={2: 0.05, 0: 0.04}), speed=0.045)
    lv.mover("Stray Dog", "dog", walk([(-16, 0.04, 13), (-10, 0.04, 18), (-14, 0.04, 19.5)], waits={1: 2.5}),
             speed=0.03, tint=(0.9, 0.75, 0.55))

    # ---- ambient
    lv.ambient(door("Bakery Door", (-13.2 - 0.6, 0.0, 6.05), rot=180), 24)
    lv.ambient(chasing_lights("Shop Lights", [(8.8 - 1.8 + i * 0.6, 3.4, 6.0) for i in range(7)],
                              [(1.0, 0.3, 0.3), (1.0, 0.85, 0.3), (0.4, 0.9, 0.4), (0.4, 0.7, 1.0)]), 7 * 40)
    lv.ambient(swing("Park Swing", (-10.5, 0.04, 14.2), ROOT_NAME, rot=90), 60)
    lv.ambient(spinner("Barber Pole", (17.5 - 1.2, 2.2, -6.35), [
        prim("Stripe %d" % i, "cube", (0, 0, 0), (0.12, 0.9, 0.12), [(0.9, 0.1, 0.1), WHITE_, (0.2, 0.3, 0.9)][i],
             rot=(0, 0, i * 60)) for i in range(3)], speed=3.0), 36)
    # eggs and the joke: a duck sunning itself on the baker's roof
    lv.egg("BUS_STOP", (14.8, 0.34, 3.3), (1.0, 0.6, 0.75), (0.5, 0.3, 0.8))
    lv.egg("PARK_BUSH", (-19.3, 0.25, 10.0), (0.55, 0.8, 1.0), (1.0, 0.85, 0.3))
    lv.prop("Roof Duck", "duck", (-13.2, 4.7, 8.3), 90, collider=True)
    lv.rabbit((-20.5, 0.04, 21.0), 135)
    lv.write()


WHITE_ = (0.95, 0.95, 0.92)
