#!/usr/bin/env python3
"""Writes the jungle's ground and what stands on it: content/terrain/jungle.json (the height
field) and the world includes content/scenes/jungle/{Ground,Forest,River,Camps,Logging,Tracks}.json.

The layout is designed here in one place so every prop, camp and route sits on the height field
it is placed on. Run it again after changing the shape of the land:

    python3 scripts/jungle_world.py            # on the height field
    python3 scripts/jungle_world.py --flat     # everything at y 0, on a flat collider

Places (x east, z north; the play area is |x|, |z| <= EDGE):
    clearing (0, 0) the quest start; river along z = river_z(x), 60 m north, flowing east;
    poacher camps: river camp (-46, 12), east camp (62, 14), hill camp on the south-west hill
    (-88, -78); the mesa (92, -52), a cliff facing east and slopes up the rest;
    logging sites north of the river (34, 104) and west (-64, -4); hive grove (18, -104);
    the old ruins (-34, 112).
"""
import json
import math
import os
import random
import sys

ROOT = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), '..'))
CONTENT = os.path.join(ROOT, 'content')
FLAT = '--flat' in sys.argv

SIZE = 480.0          # the height field covers [-SIZE/2, SIZE/2] on both axes
SAMPLES = 161         # 3 m between samples
EDGE = 150.0          # the play area's half width: walls stand here
WATER = -1.6          # the river's surface
rng = random.Random(22)


def smooth(t):
    t = max(0.0, min(1.0, t))
    return t * t * (3 - 2 * t)


def bump(x, z, cx, cz, radius, height):
    d = math.hypot(x - cx, z - cz) / radius
    return height * 0.5 * (1 + math.cos(math.pi * d)) if d < 1 else 0.0


def river_z(x):
    return 60 + 14 * math.sin(x / 45.0) + 5 * math.sin(x / 17.0 + 1.0)


CAMPS = {"RiverCamp": (-46, 12, 0.0), "EastCamp": (62, 14, 0.0), "HillCamp": (-88, -78, 16.0)}
SITES = {"LoggingNorth": (34, 104, 0.0), "LoggingWest": (-64, -4, 0.0)}
MESA = (92, -52, 12.0, 26.0)  # centre, top height, top radius
# (x, z, radius, height, width of the slope round it); the hill camp's flat is small and its
# slope wide, so the hill stays walkable up to it.
FLATS = [(0, 0, 18, 0.0, 14)] + [(x, z, 12 if h else 20, h, 20 if h else 14) for (x, z, h) in CAMPS.values()] + [
    (x, z, 20, h, 14) for (x, z, h) in SITES.values()] + [(18, -104, 16, 0.0, 14), (-34, 112, 16, 0.0, 14)]


def raw_height(x, z):
    h = 0.9 * math.sin(x / 23.0) * math.cos(z / 31.0) + 0.6 * math.sin((x + 2 * z) / 19.0)
    # hills a creature walks up, at most about 27 degrees
    h += bump(x, z, -88, -78, 75, 16)
    h += bump(x, z, -110, 40, 38, 9)
    h += bump(x, z, 40, -120, 40, 8)
    h += bump(x, z, -20, 150, 50, 12)
    # the mesa: a flat top, a cliff of 70 degrees and more facing east, long slopes up the rest
    mx, mz, mh, mr = MESA
    d = math.hypot(x - mx, z - mz)
    cliff = mh * (1 - smooth((d - mr) / 4.0))
    ang = math.degrees(math.atan2(z - mz, x - mx))
    if abs(ang) > 35:
        ramp = mh * (1 - smooth((d - mr) / 34.0))
        cliff = max(cliff, ramp)
    h = max(h, cliff) if d < mr + 40 else h
    # flat ground for camps and sites
    for (fx, fz, fr, fh, fw) in FLATS:
        w = 1 - smooth((math.hypot(x - fx, z - fz) - fr) / fw)
        if w > 0:
            h = h * (1 - w) + fh * w
    # the river valley: a bed 3 m under the banks, banks of about 25 degrees
    # (where the land beside it is high, the banks are wider, so they stay walkable)
    dz = abs(z - river_z(x))
    bed = -3.2
    bank = max(9.0, (h - bed) * 2.2)
    if dz < 8 + bank:
        t = smooth((dz - 8.0) / bank)
        h = bed * (1 - t) + h * t if dz > 8 else bed
    # the edge of the play area: steep slopes up to the hills all round
    # (the river runs on through a gap between them)
    e = max(abs(x), abs(z)) - EDGE
    lift = 0.0
    if e > -6:
        lift += min(e + 6, 30.0) * 0.85
    if e > 20:
        lift += 18 * (0.5 + 0.5 * math.sin(x / 31.0 + 1.3) * math.cos(z / 27.0 + 0.4)) * smooth((e - 20) / 15) + (e - 20) * 0.4
    return h + lift * smooth((dz - 6.0) / 30.0)


step = SIZE / (SAMPLES - 1)
GRID = [[raw_height(-SIZE / 2 + i * step, -SIZE / 2 + j * step) for i in range(SAMPLES)] for j in range(SAMPLES)]


def height(x, z):
    """The height field's own surface: bilinear between its samples."""
    if FLAT:
        return 0.0
    fx = (x + SIZE / 2) / step
    fz = (z + SIZE / 2) / step
    i = max(0, min(SAMPLES - 2, int(math.floor(fx))))
    j = max(0, min(SAMPLES - 2, int(math.floor(fz))))
    u, v = fx - i, fz - j
    a = GRID[j][i] * (1 - u) + GRID[j][i + 1] * u
    b = GRID[j + 1][i] * (1 - u) + GRID[j + 1][i + 1] * u
    return a * (1 - v) + b * v


def slope(x, z):
    dx = (height(x + 1, z) - height(x - 1, z)) / 2
    dz = (height(x, z + 1) - height(x, z - 1)) / 2
    return math.degrees(math.atan(math.hypot(dx, dz)))


def rnd(v, n=2):
    v = round(v, n)
    return int(v) if v == int(v) else v


def place(x, z, yaw=None, dy=0.0):
    p = [rnd(x), rnd(height(x, z) + dy), rnd(z)]
    if yaw is not None:
        p.append(int(yaw) % 360)
    return p


def write_scene(name, objects):
    path = os.path.join(CONTENT, 'scenes', 'jungle', name + '.json')
    with open(path, 'w') as f:
        f.write('{"objects": [\n')
        f.write(',\n'.join(' ' + json.dumps(o) for o in objects))
        f.write('\n]}\n')


# ---------------------------------------------------------------- where things may stand
def near_river(x, z, margin):
    return abs(z - river_z(x)) < margin


def in_flat(x, z, extra=0.0):
    return any(math.hypot(x - fx, z - fz) < fr + extra for (fx, fz, fr, fh, fw) in FLATS)


def near_mesa_cliff(x, z):
    d = math.hypot(x - MESA[0], z - MESA[1])
    return MESA[3] - 2 < d < MESA[3] + 6


TRACK = []  # the jeeps' loop, filled below; trees keep off it


def near_track(x, z, margin=6.0):
    return any(math.hypot(x - tx, z - tz) < margin for (tx, tz) in TRACK)


def scatter(count, area, ok, min_gap, taken):
    out = []
    tries = 0
    while len(out) < count and tries < count * 60:
        tries += 1
        x = rng.uniform(-area, area)
        z = rng.uniform(-area, area)
        if not ok(x, z):
            continue
        if any((x - a) ** 2 + (z - b) ** 2 < min_gap ** 2 for (a, b) in taken):
            continue
        taken.append((x, z))
        out.append((x, z))
    return out


# ---------------------------------------------------------------- the jeeps' track
for k in range(48):
    a = 2 * math.pi * k / 48
    # a loop round the clearing that passes both lowland camps and crosses no river
    x = 78 * math.cos(a)
    z = -20 + 48 * math.sin(a)
    TRACK.append((x, z))

# ---------------------------------------------------------------- ground
ground = [
    {"name": "Sun", "rotation": [50, -35, 0], "components": [{"type": "Light", "intensity": 1.0, "shadowStrength": 0.6}]},
    {"name": "Environment", "components": [{"type": "RenderSettings", "skyColor": "#A9D8C4", "ambientColor": "#5A7058",
                                            "fogColor": "#A6CFB4", "fogStart": 70, "fogEnd": 330, "shadowDistance": 80}]},
]
if FLAT:
    ground += [
        {"name": "Ground", "scale": [48, 1, 48], "components": [{"type": "MeshRenderer", "mesh": "Plane", "texture": "jungle_floor",
                                                                  "color": "#5A8A3C", "tiling": [60, 60], "castShadows": False}]},
        {"name": "GroundCollider", "position": [0, -0.5, 0], "static": True,
         "components": [{"type": "BoxCollider", "size": [SIZE, 1, SIZE]}]}]
else:
    ground += [{"name": "Terrain", "layer": "Terrain", "static": True, "components": [
        {"type": "Terrain", "size": [SIZE, SIZE], "heightsFile": "terrain/jungle.json", "texture": "jungle_floor",
         "tiling": [60, 60], "color": "#5A8A3C",
         "steepColor": "#8A6A48", "steepAngle": 52, "lowColor": "#8C7A58", "lowHeight": -1.2}]}]

# Hills beyond the terrain's edge reach the horizon; the fog takes them.
far = []
for k in range(22):
    a = 2 * math.pi * k / 22 + rng.uniform(-0.1, 0.1)
    dist = rng.uniform(300, 360)
    s = rng.uniform(110, 170)
    far.append({"name": "FarHill", "position": [rnd(dist * math.cos(a)), -6, rnd(dist * math.sin(a))],
                "scale": [rnd(s), rnd(rng.uniform(40, 75)), rnd(s * rng.uniform(0.7, 1.1))], "static": True,
                "components": [{"type": "MeshRenderer", "mesh": "Sphere", "color": rng.choice(["#3E6A3A", "#436F3C", "#38623A"]),
                                "castShadows": False}]})
ground.append({"name": "FarHills", "static": True, "children": far})

# The play area: walls on its four sides keep the creature and the enemies in; the land goes
# on beyond them as scenery.
ground.append({"name": "PlayArea", "components": [{"type": "PlayArea", "center": [0, 40, 0], "size": [2 * EDGE, 120, 2 * EDGE]}]})
write_scene("Ground", ground)

# ---------------------------------------------------------------- the river
river = []
segs = []
x = -SIZE / 2
while x < SIZE / 2:
    x2 = x + 14
    z1, z2 = river_z(x), river_z(x2)
    length = math.hypot(x2 - x, z2 - z1)
    yaw = math.degrees(math.atan2(x2 - x, z2 - z1))
    segs.append({"position": [rnd((x + x2) / 2), WATER if not FLAT else 0.03, rnd((z1 + z2) / 2)], "rotation": [0, rnd(yaw), 0],
                 "scale": [rnd(length + 3), 0.05, 23] if False else [23, 0.05, rnd(length + 3)]})
    x = x2
river.append({"name": "Water", "static": True, "components": [
    {"type": "MeshRenderer", "model": "jungle_water", "color": [1, 1, 1, 0.9], "castShadows": False, "tiling": [2, 1]}],
    "places": segs})
# Rocks, ferns and bamboo along the banks.
taken = []
bank = []
for k in range(70):
    bx = rng.uniform(-EDGE + 8, EDGE - 8)
    side = rng.choice([-1, 1])
    bz = river_z(bx) + side * rng.uniform(11, 17)
    if in_flat(bx, bz, 4) or abs(bz) > EDGE - 6:
        continue
    if any((bx - a) ** 2 + (bz - b) ** 2 < 16 for (a, b) in taken):
        continue
    taken.append((bx, bz))
    bank.append((bx, bz))
rocks = [p for i, p in enumerate(bank) if i % 3 == 0]
ferns = [p for i, p in enumerate(bank) if i % 3 == 1]
bamboo = [p for i, p in enumerate(bank) if i % 3 == 2]
river.append({"prefab": "Jungle/Rock", "name": "rock_bush", "places": [place(x, z, rng.uniform(0, 360), -0.2) for x, z in rocks]})
river.append({"prefab": "Jungle/Fern", "name": "fern_bush", "places": [place(x, z, rng.uniform(0, 360)) for x, z in ferns]})
river.append({"prefab": "Jungle/Bamboo", "name": "bamboo_bush", "places": [place(x, z, rng.uniform(0, 360)) for x, z in bamboo]})
# Boats run up and down the river.
routes = []
boats = []
for r_i, (x0, x1) in enumerate([(-120, 40), (-20, 130)]):
    pts = []
    for k in range(9):
        t = k / 8
        bx = x0 + (x1 - x0) * t
        pts.append({"name": f"P{k + 1}", "position": [rnd(bx), WATER - 0.3 if not FLAT else 0, rnd(river_z(bx) + (2.5 if r_i else -2.5))]})
    routes.append({"name": f"Boat{r_i + 1}", "children": pts})
    way = [f"River/Routes/Boat{r_i + 1}/P{k}" for k in list(range(1, 10)) + list(range(8, 0, -1))]
    boats.append({"prefab": "Jungle/Boat", "name": f"boat_river{r_i + 1}", "position": pts[0]["position"],
                  "components": [{"type": "VehicleMovement", "wayPoints": way}, {"type": "VehicleDriver", "speed": 5}]})
river.append({"name": "Routes", "children": routes})
river.extend(boats)
write_scene("River", [{"name": "River", "children": river}])

# ---------------------------------------------------------------- camps
camps = []
taken_camp = []


def ring(cx, cz, r, n, start=0.0):
    return [(cx + r * math.cos(start + 2 * math.pi * k / n), cz + r * math.sin(start + 2 * math.pi * k / n)) for k in range(n)]


for name, (cx, cz, ch) in CAMPS.items():
    kids = []
    huts = ring(cx, cz, 9, 3, 0.4)
    kids.append({"prefab": "Jungle/Hut", "name": "hut_house",
                 "places": [place(x, z, math.degrees(math.atan2(cx - x, cz - z))) for x, z in huts]})
    tents = ring(cx, cz, 12, 2, 2.2)
    kids.append({"prefab": "Jungle/Tent", "name": "tent_house",
                 "places": [place(x, z, math.degrees(math.atan2(cx - x, cz - z)) + 90) for x, z in tents]})
    kids.append({"prefab": "Jungle/Storehouse", "name": "storehouse", "position": place(cx + 2, cz - 12)[:3],
                 "rotation": [0, 0, 0]})
    kids.append({"prefab": "Jungle/WatchTower", "name": "watchhouse", "position": place(cx - 14, cz + 10)[:3]})
    # a fence round the camp, open towards the clearing
    fence = []
    gate = math.atan2(-cz, -cx)
    for k in range(58):
        a = 2 * math.pi * k / 58
        if abs(math.atan2(math.sin(a - gate), math.cos(a - gate))) < 0.35:
            continue
        fx, fz = cx + 19 * math.cos(a), cz + 19 * math.sin(a)
        if near_river(fx, fz, 9):
            continue
        fence.append(place(fx, fz, -math.degrees(a) - 90))
    kids.append({"prefab": "Jungle/Fence", "name": "bamboo_fence", "places": fence})
    crates = [(cx + rng.uniform(-6, 6), cz + rng.uniform(-6, 6)) for _ in range(7)]
    kids.append({"prefab": "Jungle/Crate", "name": "firewood_crate", "places": [place(x, z, rng.uniform(0, 90)) for x, z in crates]})
    kids.append({"prefab": "Jungle/Drum", "name": "trash_drum", "places": [place(cx + 5 + k * 1.3, cz - 6) for k in range(3)]})
    kids.append({"prefab": "Jungle/Grill", "name": "camp_grill", "position": place(cx, cz + 2)[:3]})
    kids.append({"prefab": "Jungle/Cage", "name": "cage_post", "places": [place(cx - 6, cz - 4, 20), place(cx - 3.4, cz - 5.5, 35)]})
    kids.append({"prefab": "Jungle/LanternPost", "name": "lantern_post",
                 "places": [place(x, z, rng.uniform(0, 360)) for x, z in ring(cx, cz, 15, 4, 0.8)]})
    kids.append({"prefab": "Jungle/Jeep", "name": "jeep_parked", "position": place(cx + 9, cz + 6)[:3], "rotation": [0, 60, 0]})
    camps.append({"name": name, "children": kids})
    taken_camp.append((cx, cz))
# The mesa's lookout.
mx, mz, mh, mr = MESA
camps.append({"name": "Mesa", "children": [
    {"prefab": "Jungle/WatchTower", "name": "watchhouse", "position": place(mx + 4, mz)[:3]},
    {"prefab": "Jungle/Tent", "name": "tent_house", "places": [place(mx - 6, mz + 8, 30), place(mx - 3, mz - 9, 160)]},
    {"prefab": "Jungle/Crate", "name": "firewood_crate", "places": [place(mx + rng.uniform(-8, 8), mz + rng.uniform(-8, 8), rng.uniform(0, 90)) for _ in range(5)]}]})
write_scene("Camps", camps)

# ---------------------------------------------------------------- logging sites
logging = []
for name, (cx, cz, ch) in SITES.items():
    kids = []
    kids.append({"prefab": "Jungle/Stump", "name": "firewood_stump",
                 "places": [place(cx + rng.uniform(-16, 16), cz + rng.uniform(-16, 16), rng.uniform(0, 360)) for _ in range(12)]})
    kids.append({"prefab": "Jungle/Log", "name": "firewood_log",
                 "places": [place(cx + rng.uniform(-12, 12), cz + rng.uniform(-12, 12), rng.uniform(0, 180)) for _ in range(8)]})
    kids.append({"prefab": "Jungle/LogPile", "name": "firewood_pile", "places": [place(cx - 6, cz + 6, 10), place(cx + 7, cz + 8, 100)]})
    kids.append({"prefab": "Jungle/Longhouse", "name": "longhouse", "position": place(cx, cz - 14)[:3]})
    kids.append({"prefab": "Jungle/LoggingTruck", "name": "logging_truck_parked", "position": place(cx + 12, cz - 3)[:3],
                 "rotation": [0, 80, 0]})
    kids.append({"prefab": "Jungle/Drum", "name": "trash_drum", "places": [place(cx - 12 + k * 1.3, cz - 4) for k in range(4)]})
    logging.append({"name": name, "children": kids})
write_scene("Logging", logging)

# ---------------------------------------------------------------- tracks and their jeeps
tracks = [{"name": "Loop", "children": [{"name": f"P{k + 1}", "position": place(x, z, dy=0.05)[:3]} for k, (x, z) in enumerate(TRACK)]}]
jeeps = []
for j, start in enumerate([0, 16, 32]):
    way = [f"Tracks/Routes/Loop/P{(start + k) % len(TRACK) + 1}" for k in range(len(TRACK) + 1)]
    x, z = TRACK[start]
    jeeps.append({"prefab": "Jungle/Jeep" if j < 2 else "Jungle/LoggingTruck", "name": f"jeep_loop{j + 1}" if j < 2 else "logging_truck_loop",
                  "position": place(x, z)[:3], "components": [{"type": "VehicleMovement", "wayPoints": way},
                                                                 {"type": "VehicleDriver", "speed": 7 if j < 2 else 5}]})
write_scene("Tracks", [{"name": "Tracks", "children": [{"name": "Routes", "children": tracks}] + jeeps}])

# ---------------------------------------------------------------- the forest
taken = [(x, z) for (x, z) in taken_camp]


def forest_ok(x, z):
    return (not near_river(x, z, 15) and not in_flat(x, z, 3) and not near_track(x, z) and not near_mesa_cliff(x, z)
            and math.hypot(x, z) > 24)


trees = scatter(190, EDGE - 6, forest_ok, 7, taken)
palms = scatter(80, EDGE - 6, lambda x, z: forest_ok(x, z) or (near_river(x, z, 22) and not near_river(x, z, 13)), 6, taken)
bushes = scatter(140, EDGE - 6, forest_ok, 4, taken)
ferns = scatter(140, EDGE - 6, forest_ok, 3, taken)
bamboo = scatter(50, EDGE - 6, forest_ok, 5, taken)
rocks = scatter(24, EDGE - 6, forest_ok, 8, taken)
giants = scatter(26, EDGE - 8, lambda x, z: forest_ok(x, z) and slope(x, z) < 25, 20, taken)
tufts = scatter(450, EDGE - 4, lambda x, z: not near_river(x, z, 10) and not near_track(x, z, 3) and not near_mesa_cliff(x, z), 1.5, [])
boulders = scatter(10, EDGE - 10, lambda x, z: forest_ok(x, z) and slope(x, z) < 20, 16, taken)
# Beyond the walls: scenery only, on the slopes up to the hills.
outer = []
for k in range(900):
    x = rng.uniform(-SIZE / 2 + 10, SIZE / 2 - 10)
    z = rng.uniform(-SIZE / 2 + 10, SIZE / 2 - 10)
    if max(abs(x), abs(z)) < EDGE + 4:
        continue
    outer.append((x, z))
forest = [
    {"prefab": "Jungle/Tree", "name": "jungle_tree", "places": [
        {"position": place(x, z)[:3], "yaw": rng.randrange(360), "scale": [rnd(s), rnd(s), rnd(s)]}
        for (x, z) in trees for s in [rng.uniform(0.8, 1.25)]]},
    {"prefab": "Jungle/Palm", "name": "palm_tree", "places": [place(x, z, rng.uniform(0, 360)) for x, z in palms]},
    {"prefab": "Jungle/Bush", "name": "jungle_bush", "places": [place(x, z, rng.uniform(0, 360)) for x, z in bushes]},
    {"prefab": "Jungle/Fern", "name": "fern_bush", "places": [place(x, z, rng.uniform(0, 360)) for x, z in ferns]},
    {"prefab": "Jungle/Bamboo", "name": "bamboo_bush", "places": [place(x, z, rng.uniform(0, 360)) for x, z in bamboo]},
    {"prefab": "Jungle/Rock", "name": "rock_bush", "places": [place(x, z, rng.uniform(0, 360), -0.2) for x, z in rocks]},
    {"prefab": "Jungle/Boulder", "name": "boulder", "places": [place(x, z, rng.uniform(0, 360), -0.6) for x, z in boulders]},
    {"prefab": "Jungle/GiantTree", "name": "giant_tree", "places": [place(x, z, rng.uniform(0, 360), -0.3) for x, z in giants]},
    {"name": "Grass", "static": True, "children": [
        {"name": "grass", "static": True, "components": [{"type": "MeshRenderer", "model": "grass_tuft", "castShadows": False}],
         "places": [{"position": place(x, z)[:3], "yaw": rng.randrange(360), "scale": [rnd(s), rnd(s), rnd(s)]}
                    for (x, z) in tufts for s in [rng.uniform(0.8, 1.6)]]}]},
    {"name": "Outskirts", "static": True, "children": [
        {"name": "tree", "static": True, "components": [{"type": "MeshRenderer", "model": "jungle_tree"}],
         "places": [{"position": place(x, z, dy=-0.3)[:3], "yaw": rng.randrange(360),
                     "scale": [rnd(s), rnd(s * rng.uniform(0.9, 1.3)), rnd(s)]}
                    for (x, z) in outer[: len(outer) * 2 // 3] for s in [rng.uniform(1.1, 1.8)]]},
        {"name": "giant", "static": True, "components": [{"type": "MeshRenderer", "model": "kapok"}],
         "places": [{"position": place(x, z, dy=-0.3)[:3], "yaw": rng.randrange(360), "scale": [rnd(s), rnd(s), rnd(s)]}
                    for (x, z) in outer[len(outer) * 2 // 3:] for s in [rng.uniform(0.9, 1.3)]]}]},
]
write_scene("Forest", [{"name": "Forest", "children": forest}])

# ---------------------------------------------------------------- the height field
if not FLAT:
    os.makedirs(os.path.join(CONTENT, 'terrain'), exist_ok=True)
    with open(os.path.join(CONTENT, 'terrain', 'jungle.json'), 'w') as f:
        f.write('{"heights": [\n')
        f.write(',\n'.join('[' + ', '.join(f"{rnd(h)}" for h in row) + ']' for row in GRID))
        f.write('\n]}\n')

steep = sum(1 for j in range(1, SAMPLES - 1) for i in range(1, SAMPLES - 1)
            if max(abs(-SIZE / 2 + i * step), abs(-SIZE / 2 + j * step)) < EDGE and slope(-SIZE / 2 + i * step, -SIZE / 2 + j * step) > 45)
print(f"jungle world written ({'flat' if FLAT else 'terrain'}): {len(trees)} trees, {len(palms)} palms, {len(bushes)} bushes, "
      f"{len(ferns)} ferns, {len(bamboo)} bamboo, {len(rocks)} rocks, {len(outer)} outskirts trees; "
      f"{steep} samples steeper than 45 degrees inside the edges")
