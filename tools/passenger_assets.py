#!/usr/bin/env python3
"""Writes the passenger run's and the race's scene data under assets/: the city of
"GamePlayss" with its lanes, the twelve route segments, the passengers, the cars, the traffic
cars, the race track of "GamePlayseen" with its sceneries and rivals, and the two choice
screens. The layout lives here because most of it follows from a few numbers (the street
grid, the road width, the lane offset); change it here and run the script again:

    tools/passenger_assets.py          # rewrites the files
    tools/passenger_assets.py --check  # fails when a file differs from what it would write
"""

import math
import random
import sys

import authoring
from authoring import r, rect
from authoring import template as template_file

# --- the street grid ------------------------------------------------------------------------
LINES = [-100, 0, 100]    # streets run along these x and z values
ROAD_HALF = 7.0           # half the road's width, kerb to kerb
LANE = 3.5                # a lane's centre, from the road's centre
KERB = 0.15               # the sidewalk's height
JUNCTION = 10.0           # a lane node stands this far from the junction's centre
EDGE = LINES[-1] + ROAD_HALF
DIRS = {"N": (0, 1), "E": (1, 0), "S": (0, -1), "W": (-1, 0)}
OPPOSITE = {"N": "S", "S": "N", "E": "W", "W": "E"}


def right_of(d):
    dx, dz = DIRS[d]
    return (dz, -dx)


def yaw_of(d):
    dx, dz = DIRS[d]
    return round(math.degrees(math.atan2(dx, dz)), 3)


def obj(name, position=None, rotation=None, scale=None, tag=None, components=None,
        children=None, active=None, id=None, template=None):
    o = {}
    if id:
        o["id"] = id
    if template:
        o["template"] = template
    o["name"] = name
    if tag:
        o["tag"] = tag
    if active is not None:
        o["active"] = active
    if position is not None:
        o["position"] = [r(v) for v in position]
    if rotation is not None:
        o["rotation"] = [r(v) for v in rotation]
    if scale is not None:
        o["scale"] = [r(v) for v in scale]
    if components:
        o["components"] = components
    if children:
        o["children"] = children
    return o


def mesh(kind, color, decal=False, shadows=True, material=None):
    fields = {"mesh": kind, "color": [r(c) for c in color]}
    if material:
        fields["material"] = material
    if decal:
        fields["decal"] = True
    if not shadows:
        fields["castShadows"] = False
    return {"type": "MeshRenderer", "fields": fields}


def box_collider(size=(1, 1, 1), trigger=False, center=None):
    fields = {"size": [r(v) for v in size]}
    if trigger:
        fields["isTrigger"] = True
    if center:
        fields["center"] = [r(v) for v in center]
    return {"type": "BoxCollider", "fields": fields}


def solid_box(name, position, size, color, rotation=None, tag=None):
    """A visible box with a matching static collider (the mesh is 1 x 1 x 1, scaled)."""
    return obj(name, position=position, rotation=rotation, scale=size, tag=tag,
               components=[mesh("box", color), box_collider()])


def ref(path):
    return {"ref": path}


def tmpl(path):
    return {"template": path}


def binding(target, component, operation):
    return {"ref": target, "component": component, "operation": operation}


# --- colours ----------------------------------------------------------------------------------
ASPHALT = (0.20, 0.21, 0.23)
SIDEWALK = (0.62, 0.61, 0.58)
KERB_EDGE = (0.78, 0.77, 0.74)
GRASS = (0.30, 0.45, 0.27)
LINE_WHITE = (0.92, 0.92, 0.88)
LINE_YELLOW = (0.95, 0.78, 0.20)
BUILDING_COLOURS = [(0.72, 0.55, 0.45), (0.60, 0.64, 0.70), (0.82, 0.78, 0.66),
                    (0.52, 0.47, 0.55), (0.66, 0.72, 0.62), (0.85, 0.70, 0.55),
                    (0.45, 0.52, 0.62), (0.75, 0.66, 0.70)]


# --- the city ------------------------------------------------------------------------------------
def city_objects(rng):
    objects = []
    span = 2 * EDGE + 40
    objects.append(obj("Ground", position=(0, -0.5, 0), scale=(span, 1, span), tag="NotHurdle",
                       components=[mesh("box", GRASS), box_collider()]))
    road_len = 2 * EDGE
    for i, line in enumerate(LINES):
        objects.append(obj(f"StreetX{i}", position=(0, 0.01, line), scale=(road_len, 1, 2 * ROAD_HALF),
                           components=[mesh("plane", ASPHALT, decal=True)]))
        objects.append(obj(f"StreetZ{i}", position=(line, 0.012, 0), scale=(2 * ROAD_HALF, 1, road_len),
                           components=[mesh("plane", ASPHALT, decal=True)]))
    # Centre lines between the junctions, dashed edges of the lanes left out for calm.
    for a, b in zip(LINES, LINES[1:]):
        mid, length = (a + b) / 2, (b - a) - 2 * ROAD_HALF
        for i, line in enumerate(LINES):
            objects.append(obj(f"LineX{i}_{mid:g}", position=(mid, 0.02, line), scale=(length, 1, 0.25),
                               components=[mesh("plane", LINE_YELLOW, decal=True)]))
            objects.append(obj(f"LineZ{i}_{mid:g}", position=(line, 0.02, mid), scale=(0.25, 1, length),
                               components=[mesh("plane", LINE_YELLOW, decal=True)]))
    # Sidewalk blocks between the streets, raised by the kerb.
    block = (LINES[1] - LINES[0]) - 2 * ROAD_HALF
    for bx in range(len(LINES) - 1):
        for bz in range(len(LINES) - 1):
            cx = (LINES[bx] + LINES[bx + 1]) / 2
            cz = (LINES[bz] + LINES[bz + 1]) / 2
            objects.append(solid_box(f"Block{bx}{bz}", (cx, KERB / 2, cz), (block, KERB, block), SIDEWALK))
            objects.extend(block_dressing(rng, f"{bx}{bz}", cx, cz, block))
    # The outer sidewalk and the city's edge.
    ring = 12
    outer = EDGE + ring / 2
    for name, pos, size in [("North", (0, outer), (2 * EDGE + 2 * ring, ring)),
                            ("South", (0, -outer), (2 * EDGE + 2 * ring, ring)),
                            ("East", (outer, 0), (ring, 2 * EDGE)),
                            ("West", (-outer, 0), (ring, 2 * EDGE))]:
        objects.append(solid_box(f"OuterWalk{name}", (pos[0], KERB / 2, pos[1]), (size[0], KERB, size[1]),
                                 SIDEWALK))
    wall = EDGE + ring + 0.5
    for name, pos, size in [("North", (0, wall), (2 * wall, 1)), ("South", (0, -wall), (2 * wall, 1)),
                            ("East", (wall, 0), (1, 2 * wall)), ("West", (-wall, 0), (1, 2 * wall))]:
        objects.append(solid_box(f"CityWall{name}", (pos[0], 1.2, pos[1]), (size[0], 2.4, size[1]),
                                 (0.55, 0.50, 0.46)))
    # A skyline beyond the wall, only to look at.
    for k in range(28):
        angle = 2 * math.pi * k / 28
        dist = wall + 30 + rng.uniform(0, 25)
        w, h = rng.uniform(18, 30), rng.uniform(25, 70)
        objects.append(obj(f"Skyline{k}", position=(math.sin(angle) * dist, h / 2, math.cos(angle) * dist),
                           rotation=(0, math.degrees(angle), 0), scale=(w, h, w * 0.8),
                           components=[mesh("box", rng.choice(BUILDING_COLOURS))]))
    objects.extend(parked_cars())
    return objects


def block_dressing(rng, key, cx, cz, block):
    """Four buildings on a block, a tree at each corner of the sidewalk, and street lamps."""
    out = []
    inner = block - 12  # a 6 m sidewalk all round
    quarter = inner / 4
    for k, (sx, sz) in enumerate([(-1, -1), (1, -1), (-1, 1), (1, 1)]):
        w = rng.uniform(inner / 2 - 8, inner / 2 - 3)
        d = rng.uniform(inner / 2 - 8, inner / 2 - 3)
        h = rng.uniform(10, 38)
        out.append(solid_box(f"Building{key}{k}", (cx + sx * quarter, KERB + h / 2, cz + sz * quarter),
                             (w, h, d), rng.choice(BUILDING_COLOURS)))
        # A roof edge so the tops read as buildings from the chase camera.
        out.append(obj(f"Roof{key}{k}", position=(cx + sx * quarter, KERB + h + 0.3, cz + sz * quarter),
                       scale=(w + 0.6, 0.6, d + 0.6), components=[mesh("box", (0.35, 0.34, 0.36))]))
    edge = block / 2 - 2.5
    for k, (sx, sz) in enumerate([(-1, -1), (1, -1), (-1, 1), (1, 1)]):
        out.append(tree(f"Tree{key}{k}", (cx + sx * edge, KERB, cz + sz * edge), rng))
    for k, (sx, sz) in enumerate([(0, -1), (0, 1), (-1, 0), (1, 0)]):
        out.append(lamp(f"Lamp{key}{k}", (cx + sx * (block / 2 - 1.2), KERB, cz + sz * (block / 2 - 1.2))))
    return out


def tree(name, base, rng):
    x, y, z = base
    crown = rng.uniform(3.2, 4.4)
    return obj(name, position=(x, y, z), components=[
        {"type": "CylinderCollider", "fields": {"radius": 0.3, "height": 3, "center": [0, 1.5, 0]}}],
        children=[
            obj("Trunk", position=(0, 1.5, 0), scale=(0.5, 3, 0.5), components=[mesh("cylinder", (0.40, 0.28, 0.18))]),
            obj("Crown", position=(0, 3 + crown / 2 - 0.5, 0), scale=(crown, crown, crown),
                components=[mesh("sphere", (0.22, 0.48, 0.24))]),
        ])


def lamp(name, base):
    x, y, z = base
    return obj(name, position=(x, y, z), components=[
        {"type": "CylinderCollider", "fields": {"radius": 0.12, "height": 5, "center": [0, 2.5, 0]}}],
        children=[
            obj("Post", position=(0, 2.5, 0), scale=(0.2, 5, 0.2), components=[mesh("cylinder", (0.25, 0.26, 0.28))]),
            obj("Light", position=(0, 5.1, 0), scale=(0.6, 0.35, 0.6), components=[mesh("box", (1.0, 0.95, 0.75))]),
        ])


PARKED = [("E", 0, 0, 20), ("N", 1, 0, 20), ("S", 2, 2, 30), ("W", 2, 2, 50),
          ("E", 1, 0, 80), ("S", 1, 2, 80), ("W", 2, 1, 70), ("N", 2, 0, 75)]


def parked_cars():
    """Cars standing by the kerb: obstacles, not traffic."""
    out = []
    for k, (d, i, j, t) in enumerate(PARKED):
        x, z = LINES[i], LINES[j]
        dx, dz = DIRS[d]
        rx, rz = right_of(d)
        px = x + dx * t + rx * 5.9
        pz = z + dz * t + rz * 5.9
        colour = [(0.55, 0.12, 0.12), (0.15, 0.30, 0.55), (0.85, 0.85, 0.82), (0.18, 0.18, 0.2)][k % 4]
        out.append(obj(f"ParkedCar{k}", position=(px, 0.75, pz), rotation=(0, yaw_of(d), 0),
                       components=[box_collider((1.9, 1.3, 4.3))],
                       children=car_body(colour, 1.9, 4.3)))
    return out


def car_body(colour, width, length, cabin_colour=(0.18, 0.22, 0.28)):
    """The visible parts of a car whose origin is at the centre of its body box."""
    wheel = (0.08, 0.08, 0.09)
    half_w, half_l = width / 2, length / 2
    parts = [
        obj("Body", position=(0, -0.05, 0), scale=(width, 0.75, length), components=[mesh("box", colour)]),
        obj("Cabin", position=(0, 0.6, -0.15), scale=(width * 0.86, 0.6, length * 0.5),
            components=[mesh("box", cabin_colour)]),
        obj("LampFront", position=(0, 0.0, half_l + 0.01), scale=(width * 0.8, 0.15, 0.05),
            components=[mesh("box", (1.0, 0.96, 0.8), shadows=False)]),
        obj("LampRear", position=(0, 0.05, -half_l - 0.01), scale=(width * 0.8, 0.12, 0.05),
            components=[mesh("box", (0.8, 0.1, 0.1), shadows=False)]),
    ]
    for name, sx, sz in [("WheelFL", -1, 1), ("WheelFR", 1, 1), ("WheelRL", -1, -1), ("WheelRR", 1, -1)]:
        parts.append(obj(name, position=(sx * (half_w - 0.12), -0.4, sz * (half_l - 0.75)),
                         rotation=(0, 0, 90), scale=(0.7, 0.3, 0.7), components=[mesh("cylinder", wheel)]))
    return parts


# --- lanes --------------------------------------------------------------------------------------------
def grid_points():
    return [(i, j) for i in range(len(LINES)) for j in range(len(LINES))]


def neighbour(i, j, d):
    dx, dz = DIRS[d]
    ni, nj = i + dx, j + dz
    if 0 <= ni < len(LINES) and 0 <= nj < len(LINES):
        return ni, nj
    return None


def lane_point(i, j, d, along):
    """A point of the lane heading d, `along` metres past junction (i, j)."""
    dx, dz = DIRS[d]
    rx, rz = right_of(d)
    return (LINES[i] + dx * along + rx * LANE, 0.75, LINES[j] + dz * along + rz * LANE)


def lane_objects():
    """Two nodes per lane of every street: one leaving a junction and one arriving at the
    next. An arriving node leads on to every leaving node of its junction but the U-turn.
    Both kinds name their junction, which gives the right of way across it."""
    nodes = []
    for i, j in grid_points():
        for d in DIRS:
            if neighbour(i, j, d):
                nodes.append(("out", i, j, d))
                ni, nj = neighbour(i, j, d)
                nodes.append(("in", ni, nj, d))
    objects = []
    for kind, i, j, d in nodes:
        nid = f"{kind}{i}{j}{d}"
        if kind == "out":
            pos = lane_point(i, j, d, JUNCTION)
            nexts = [f"in{neighbour(i, j, d)[0]}{neighbour(i, j, d)[1]}{d}"]
        else:
            dx, dz = DIRS[d]
            rx, rz = right_of(d)
            pos = (LINES[i] - dx * JUNCTION + rx * LANE, 0.75, LINES[j] - dz * JUNCTION + rz * LANE)
            nexts = [f"out{i}{j}{e}" for e in DIRS if e != OPPOSITE[d] and neighbour(i, j, e)]
        objects.append(obj(f"lane_{nid}", id=nid, position=pos, components=[{"type": "LaneNode", "fields": {
            "next": [ref(n) for n in nexts], "junction": ref(f"junction{i}{j}")}}]))
    for i, j in grid_points():
        objects.append(obj(f"junction{i}{j}", id=f"junction{i}{j}", position=(LINES[i], 0, LINES[j]),
                           components=[{"type": "Junction", "fields": {"clearance": 4.0}}]))
    return objects


# --- people --------------------------------------------------------------------------------------------
PEOPLE = {
    "Vorrik": {"shirt": (0.80, 0.25, 0.20), "trousers": (0.20, 0.22, 0.35), "skin": (0.86, 0.68, 0.55), "height": 1.0},
    "Tamsel": {"shirt": (0.25, 0.55, 0.80), "trousers": (0.30, 0.28, 0.25), "skin": (0.62, 0.45, 0.33), "height": 0.95},
    "Quenbo": {"shirt": (0.95, 0.75, 0.20), "trousers": (0.15, 0.35, 0.25), "skin": (0.92, 0.76, 0.64), "height": 1.05},
    "Lurdin": {"shirt": (0.55, 0.30, 0.65), "trousers": (0.25, 0.25, 0.28), "skin": (0.45, 0.32, 0.24), "height": 0.98},
}


def swing_track(path, amplitude, period, phase=1):
    keys = [{"time": 0, "value": [phase * amplitude, 0, 0]},
            {"time": period / 2, "value": [-phase * amplitude, 0, 0]},
            {"time": period, "value": [phase * amplitude, 0, 0]}]
    return {"path": path, "property": "rotation", "keys": keys}


def person_parts(look):
    s = look["height"]
    return [
        obj("Torso", position=(0, 0.25 * s, 0), scale=(0.46, 0.6 * s, 0.28), components=[mesh("box", look["shirt"])]),
        obj("Head", position=(0, 0.75 * s, 0), scale=(0.3, 0.3, 0.3), components=[mesh("sphere", look["skin"])]),
        obj("LegL", position=(-0.12, -0.05 * s, 0), children=[
            obj("Leg", position=(0, -0.4 * s, 0), scale=(0.16, 0.8 * s, 0.18), components=[mesh("box", look["trousers"])])]),
        obj("LegR", position=(0.12, -0.05 * s, 0), children=[
            obj("Leg", position=(0, -0.4 * s, 0), scale=(0.16, 0.8 * s, 0.18), components=[mesh("box", look["trousers"])])]),
        obj("ArmL", position=(-0.3, 0.5 * s, 0), children=[
            obj("Arm", position=(0, -0.3 * s, 0), scale=(0.12, 0.6 * s, 0.12), components=[mesh("box", look["shirt"])])]),
        obj("ArmR", position=(0.3, 0.5 * s, 0), children=[
            obj("Arm", position=(0, -0.3 * s, 0), scale=(0.12, 0.6 * s, 0.12), components=[mesh("box", look["shirt"])])]),
    ]


def person_animator():
    """Idle until "Move" (walking), standing once "MoveFalse" is set with "Move" false."""
    idle = {"name": "Idle", "wrap": "loop", "tracks": [swing_track("ArmL", 4, 2.4), swing_track("ArmR", 4, 2.4, -1)]}
    walk = {"name": "Walk", "wrap": "loop", "tracks": [
        swing_track("LegL", 28, 0.7), swing_track("LegR", 28, 0.7, -1),
        swing_track("ArmL", 22, 0.7, -1), swing_track("ArmR", 22, 0.7)]}
    stand = {"name": "Stand", "wrap": "loop", "tracks": [
        {"path": "LegL", "property": "rotation", "keys": [{"time": 0, "value": [0, 0, 0]}]},
        {"path": "LegR", "property": "rotation", "keys": [{"time": 0, "value": [0, 0, 0]}]},
        swing_track("ArmL", 3, 2.0), swing_track("ArmR", 3, 2.0, -1)]}
    return {"type": "Animator", "fields": {"clips": [idle, walk, stand], "conditions": ["", "Move", "MoveFalse"],
                                           "parameters": ["Move", "MoveFalse"]}}


def person_template(name):
    look = PEOPLE[name]
    return obj(name, position=(0, 1.05, 0), components=[
        {"type": "Rigidbody", "fields": {"isKinematic": True, "useGravity": False}},
        {"type": "CapsuleCollider", "fields": {"radius": 0.3, "height": 1.8 * look["height"]}},
        person_animator()], children=person_parts(look))


def waiting_template(name):
    """A waiting passenger: the person, its walk to the car and its waiting zone, which reaches
    from the sidewalk over the lane beside it."""
    return obj(name, template=f"passenger/people/{name.lower()}", components=[
        {"type": "Charactorcon", "fields": {"speed": 1.7}}], children=[
        obj("WaitingZone", position=(0, 0, 3.6), components=[box_collider((7, 3, 7.5), trigger=True)])])


def dropped_template(index, name):
    """The delivered passenger the HUD creates for `name` (its Charactor1 to Charactor4)."""
    return obj(f"Charactor{index}", template=f"passenger/people/{name.lower()}", tag="Charactor",
               position=(0, 1.05, -400), components=[{"type": "CharactorDrop", "fields": {"speed": 1.7}}])


# --- route segments ----------------------------------------------------------------------------------------
# Pick-up (lane heading, junction, metres along) and drop-off, level by level: each level's
# passenger waits ahead of the car's start, and its drop-off lies further on; the segments
# added after a delivery come at random, wherever the car is by then.
SEGMENTS = [
    ("Vorrik", ("N", 0, 0, 55), ("E", 0, 1, 60)),
    ("Tamsel", ("N", 0, 1, 35), ("E", 0, 2, 60)),
    ("Quenbo", ("E", 0, 1, 40), ("E", 1, 1, 50)),
    ("Lurdin", ("N", 0, 0, 70), ("E", 0, 2, 30)),
    ("Vorrik", ("N", 0, 1, 60), ("E", 1, 2, 40)),
    ("Tamsel", ("E", 0, 1, 65), ("N", 1, 1, 55)),
    ("Quenbo", ("N", 0, 0, 40), ("E", 1, 1, 70)),
    ("Lurdin", ("E", 0, 1, 25), ("N", 2, 1, 40)),
    ("Vorrik", ("N", 0, 1, 20), ("E", 1, 2, 70)),
    ("Tamsel", ("N", 0, 0, 62), ("E", 0, 1, 80)),
    ("Quenbo", ("E", 0, 1, 50), ("N", 2, 1, 60)),
    ("Lurdin", ("N", 0, 1, 45), ("E", 1, 2, 55)),
]


def spot(place, side_offset, height):
    d, i, j, t = place
    dx, dz = DIRS[d]
    rx, rz = right_of(d)
    return (LINES[i] + dx * t + rx * side_offset, height, LINES[j] + dz * t + rz * side_offset)


def facing_road(d):
    rx, rz = right_of(d)
    return round(math.degrees(math.atan2(-rx, -rz)), 3)


def segment_template(k, name, pick, drop):
    pd, dd = pick[0], drop[0]
    passenger = spot(pick, ROAD_HALF + 1.6, KERB + 1.05)
    stop = spot(pick, LANE, 0.03)
    dropoff = spot(drop, LANE, 1.5)
    destination = spot(drop, ROAD_HALF + 5.0, KERB + 1.0)
    children = [
        obj(name, template=f"passenger/waiting/{name.lower()}", position=passenger, rotation=(0, facing_road(pd), 0)),
        obj("SpotPoint", position=stop, rotation=(0, yaw_of(pd), 0), components=[
            mesh("cylinder", (1.0, 0.82, 0.2), shadows=False), {"type": "StopZone", "fields": {"radius": 3.2}}],
            scale=(5.0, 0.04, 5.0)),
        obj("DropOff", tag="ParkingPos", position=dropoff, rotation=(0, yaw_of(dd), 0),
            components=[box_collider((3.4, 3, 7), trigger=True)], children=[
                obj("Zone", position=(0, -1.47, 0), scale=(3.2, 1, 6.6), components=[
                    mesh("plane", (1.0, 0.82, 0.2), decal=True), {"type": "StopZone", "fields": {"radius": 3.0}}]),
                obj("PostL", position=(-1.9, -0.3, 3.2), scale=(0.12, 2.4, 0.12), components=[mesh("cylinder", (0.95, 0.95, 0.95))]),
                obj("PostR", position=(-1.9, -0.3, -3.2), scale=(0.12, 2.4, 0.12), components=[mesh("cylinder", (0.95, 0.95, 0.95))]),
            ]),
        obj("Destination", tag="DestionTarget", position=destination, components=[
            box_collider((1.6, 2, 1.6), trigger=True)], children=[
                obj("Door", position=(0, 0.2, 0), scale=(1.2, 2.4, 0.2), rotation=(0, facing_road(dd), 0),
                    components=[mesh("box", (0.35, 0.22, 0.14))])]),
    ]
    return obj(f"Levels{k - 1}", children=children)


# --- cars ---------------------------------------------------------------------------------------------------
CARS = [
    # colour, width, length, mass, engine force, top speed (km/h)
    ((0.85, 0.72, 0.15), 1.80, 4.10, 1150, 5200, 120),
    ((0.20, 0.45, 0.80), 1.85, 4.30, 1250, 5800, 130),
    ((0.80, 0.20, 0.20), 1.80, 4.00, 1100, 6000, 140),
    ((0.25, 0.60, 0.35), 1.95, 4.60, 1500, 7200, 125),
    ((0.92, 0.92, 0.90), 1.90, 4.50, 1400, 7600, 150),
    ((0.15, 0.15, 0.18), 1.90, 4.40, 1350, 8200, 160),
    ((0.90, 0.45, 0.10), 1.85, 4.20, 1200, 8000, 170),
]
# The player's car has its origin a metre above the road, at a person's middle: a passenger
# walks straight to the car's origin, and so stays upright on the way.
CAR_LIFT = 1.0
CAR_START = spot(("N", 0, 0, 18), LANE, CAR_LIFT + 0.05)
WHEEL_RADIUS = 0.34


def car_template(index):
    colour, width, length, mass, force, top = CARS[index]
    axle = length / 2 - 0.8
    track = width - 0.3
    wheels = []
    for key, x, z in [("fl", -track / 2, axle), ("fr", track / 2, axle), ("rl", -track / 2, -axle), ("rr", track / 2, -axle)]:
        wheels.append(obj(f"Wheel{key.upper()}", id=key, position=(x, WHEEL_RADIUS - CAR_LIFT, z), children=[
            obj("Tyre", rotation=(0, 0, 90), scale=(2 * WHEEL_RADIUS, 0.28, 2 * WHEEL_RADIUS),
                components=[mesh("cylinder", (0.08, 0.08, 0.09))]),
            obj("Hub", rotation=(0, 0, 90), scale=(0.3, 0.3, 0.3), components=[mesh("cylinder", (0.7, 0.7, 0.72))])]))
    body = [part for part in car_body(colour, width, length) if not part["name"].startswith("Wheel")]
    return obj(f"vehicle{index}", tag="Player", position=CAR_START, components=[
        {"type": "Rigidbody", "fields": {"mass": mass, "centerOfMass": [0, 0.45 - CAR_LIFT, 0.05], "angularDrag": 0.1}},
        box_collider((width, 1.1, length), center=(0, 0.8 - CAR_LIFT, 0)),
        {"type": "CarController", "fields": {
            "frontAxle": r(axle), "rearAxle": r(-axle), "trackWidth": r(track),
            "wheelHeight": r(WHEEL_RADIUS - CAR_LIFT), "wheelRadius": WHEEL_RADIUS,
            "engineForce": force, "topSpeedKmh": top, "wheelVisuals": [ref("fl"), ref("fr"), ref("rl"), ref("rr")]}},
        {"type": "CarSound"},
        {"type": "PlayerContoler"},
    ], children=[obj("Body", position=(0, 0.8 - CAR_LIFT, 0), children=body)] + wheels + [
        obj("Passenger", tag="Passenger", position=(width / 2 + 0.9, 0.05, 0.3))])


def race_car_template(index):
    return obj(f"vehicle{index}", template=f"passenger/cars/car{index}", position=RACE_START, rotation=(0, 0, 0))


TRAFFIC = [((0.70, 0.70, 0.72), 1.8, 4.2, 8.5), ((0.30, 0.35, 0.55), 1.9, 4.5, 9.5),
           ((0.60, 0.20, 0.15), 2.2, 6.0, 7.5)]


def traffic_template(index):
    colour, width, length, cruise = TRAFFIC[index]
    return obj(f"cars{index}", tag="TrafficCar", components=[
        {"type": "Rigidbody", "fields": {"isKinematic": True, "mass": 1300}},
        box_collider((width, 1.3, length)),
        {"type": "TrafficDriver", "fields": {"cruiseSpeed": cruise, "safeDistance": length + 4.5}},
    ], children=car_body(colour, width, length))


# --- HUD ------------------------------------------------------------------------------------------------------
def text(value, size=32, color=(1, 1, 1), bold=False, alignment=None):
    f = {"text": value, "size": size, "color": [r(c) for c in color]}
    if bold:
        f["bold"] = True
    if alignment:
        f["alignment"] = alignment
    return {"type": "Text", "fields": f}


def image(color, sprite=None, fill=None):
    f = {"color": [r(c) for c in color]}
    if sprite:
        f["sprite"] = sprite
    if fill is not None:
        f["fill"] = fill
    return {"type": "Image", "fields": f}


def button(name, label, position, target, component, operation, size=(220, 64), anchor=(0.5, 0.5),
           color=(0.18, 0.52, 0.86)):
    return obj(name, position=(position[0], position[1], 0), components=[
        rect(anchor, size), image(color, "rounded"),
        {"type": "Button", "fields": {"onClick": [binding(target, component, operation)]}}],
        children=[obj("Label", components=[rect((0.5, 0.5), size), text(label, 28, bold=True)])])


def dialog(field, title, lines, buttons, accent):
    children = [
        obj("Shade", components=[rect((0.5, 0.5), (0, 0), stretch=True), image((0, 0, 0, 0.55))]),
        obj("Panel", components=[rect((0.5, 0.5), (560, 420)), image((0.10, 0.12, 0.16, 0.96), "rounded")]),
        obj("Title", position=(0, 150, 0), components=[rect((0.5, 0.5), (520, 60)), text(title, 44, accent, bold=True)]),
    ]
    children.extend(lines)
    children.extend(buttons)
    return obj(field, id=field, active=False, components=[rect((0.5, 0.5), (0, 0), stretch=True)], children=children)


HUD = "canvas"  # the id of the driving canvas, which the finish line refers to


def hud_canvas(race=False):
    hud = HUD
    ui = "UIManager"
    complete_buttons = [
        button("CompleteDialog_Next", "Next", (-130, -60), hud, ui, "Next"),
        button("CompleteDialog_Restart", "Again", (130, -60), hud, ui, "Restart"),
        button("CompleteDialog_MainMenu", "Home", (-130, -145), hud, ui, "MainMenu", color=(0.35, 0.38, 0.45)),
        button("CompleteDialog_Gerage", "Garage", (130, -145), hud, ui, "Gerage", color=(0.35, 0.38, 0.45)),
    ]
    # The race's restart runs the race again; its result has a dialog of its own (race_canvas).
    restart = ("raceagain", "SceneLink", "Open") if race else (hud, ui, "Restart")
    children = [
        # Top right, beside the pause button: the top centre belongs to the ad banner.
        obj("Timer", components=[rect((1, 1), (190, 70)), text("", 54, (1, 0.95, 0.8), bold=True)], position=(-215, -50, 0)),
        obj("HealthFrame", position=(170, -54, 0), components=[rect((0, 1), (280, 76)), image((0, 0, 0, 0.55), "rounded")]),
        obj("Healthbar", position=(170, -40, 0), components=[rect((0, 1), (250, 22)), image((0.35, 0.85, 0.35), fill=1.0)]),
        obj("HealthLabel", position=(170, -74, 0), components=[rect((0, 1), (260, 30)), text("Car", 22, (0.9, 0.9, 0.9))]),
        obj("DrivingCanvas_pause", position=(-60, -50, 0), components=[
            rect((1, 1), (76, 76)), image((0.1, 0.1, 0.12, 0.75), "rounded"),
            {"type": "Button", "fields": {"onClick": [binding(hud, ui, "pause")]}}],
            children=[obj("Label", components=[rect((0.5, 0.5), (76, 76)), text("II", 36, bold=True)])]),
        obj("panel", id="guidepanel", position=(0, -120, 0), active=not race, components=[
            rect((0.5, 1), (420, 52)), image((0, 0, 0, 0.45), "rounded")], children=[
            obj("guideText", id="guidelabel", components=[rect((0.5, 0.5), (520, 40)), text("", 30, (1, 1, 1), bold=True)])]),
        obj("SpeedFrame", position=(-165, 285, 0), components=[rect((1, 0), (250, 70)), image((0, 0, 0, 0.55), "rounded")]),
        obj("label", id="speedlabel", position=(-165, 285, 0), components=[rect((1, 0), (240, 60)), text("", 40, bold=True)]),
        obj("steeringWheel", id="wheel", position=(170, 150, 0), components=[
            rect((0, 0), (220, 220)), image((1, 1, 1, 0.85), "wheel"), {"type": "SteeringWheel"}]),
        obj("leftButton", id="left", position=(90, 110, 0), components=[
            rect((0, 0), (120, 120)), image((1, 1, 1, 0.8), "arrow-left"), {"type": "HoldButton"}]),
        obj("rightButton", id="right", position=(240, 110, 0), components=[
            rect((0, 0), (120, 120)), image((1, 1, 1, 0.8), "arrow-right"), {"type": "HoldButton"}]),
        obj("accelerator", id="gas", position=(-90, 130, 0), components=[
            rect((1, 0), (110, 180)), image((0.3, 0.8, 0.4, 0.9), "pedal"), {"type": "HoldButton"}]),
        obj("brake", id="brakepedal", position=(-230, 110, 0), components=[
            rect((1, 0), (120, 130)), image((0.85, 0.3, 0.25, 0.9), "pedal"), {"type": "HoldButton"}]),
        obj("ScoreAnimation", id="ScoreAnimation", active=False, position=(0, 120, 0), components=[
            rect((0.5, 0.5), (300, 90)), text("+50", 72, (1, 0.85, 0.2), bold=True)]),
        dialog("CompleteDialog", "Level completed", [
            obj("PassengersLabel", position=(-90, 70, 0), components=[rect((0.5, 0.5), (260, 44)), text("Passengers", 30, alignment="left")]),
            obj("CompletedTime", id="CompletedTime", position=(150, 70, 0), components=[rect((0.5, 0.5), (120, 44)), text("0", 34, bold=True)]),
            obj("ScoreLabel", position=(-90, 20, 0), components=[rect((0.5, 0.5), (260, 44)), text("Score", 30, alignment="left")]),
            obj("Scorecount", id="Scorecount", position=(150, 20, 0), components=[rect((0.5, 0.5), (120, 44)), text("0", 34, bold=True)]),
        ], complete_buttons, (0.45, 0.95, 0.5)),
        dialog("PauseDialog", "Paused", [], [
            button("PauseDialog_Resume", "Resume", (0, 40), hud, ui, "Resume"),
            button("PauseDialog_Restart", "Restart", (0, -40), *restart, color=(0.35, 0.38, 0.45)),
            button("PauseDialog_MainMenu", "Home", (0, -120), hud, ui, "MainMenu", color=(0.35, 0.38, 0.45)),
        ], (1, 1, 1)),
        dialog("GameOver", "Time is up", [
            obj("Why", position=(0, 70, 0), components=[rect((0.5, 0.5), (520, 44)), text("The passenger could not wait any longer.", 26)])], [
            button("GameOver_Restart", "Try again", (0, -20), hud, ui, "Restart"),
            button("GameOver_MainMenu", "Home", (0, -110), hud, ui, "MainMenu", color=(0.35, 0.38, 0.45)),
        ], (1, 0.6, 0.3)),
        dialog("GameOverDialog", "Car wrecked", [
            obj("Why", id="KnocksReason", position=(0, 70, 0), components=[rect((0.5, 0.5), (520, 44)), text("Too many knocks: the ride is over.", 26)]),
            obj("WhyHit", id="HitReason", active=False, position=(0, 70, 0), components=[
                rect((0.5, 0.5), (520, 44)), text("You hit a passenger: the ride is over.", 26)]),
            obj("WhyOffRoad", id="OffRoadReason", active=False, position=(0, 70, 0), components=[
                rect((0.5, 0.5), (520, 44)), text("You left the road: the ride is over.", 26)])], [
            button("GameOverDialog_Reply", "Try again", (0, -20), hud, ui, "Reply"),
            button("GameOverDialog_MainMenu", "Home", (0, -110), hud, ui, "MainMenu", color=(0.35, 0.38, 0.45)),
        ], (1, 0.4, 0.35)),
        obj("Loading", id="Loading", active=False, components=[rect((0.5, 0.5), (0, 0), stretch=True), image((0.05, 0.06, 0.08, 1))],
            children=[obj("Label", components=[rect((0.5, 0.5), (400, 80)), text("Loading…", 44, bold=True)])]),
    ]
    if race:
        children = [c for c in children if c["name"] != "CompleteDialog"]
    fields = {
        "CompleteDialog": ref("CompleteDialog"), "Timer": ref(f"{hud}/Timer"),
        "CompletedTime": ref("CompletedTime"), "Scorecount": ref("Scorecount"),
        "PauseDialog": ref("PauseDialog"), "Loading": ref("Loading"), "GameOver": ref("GameOver"),
        "Charactor1": tmpl("passenger/dropped/charactor1"), "Charactor2": tmpl("passenger/dropped/charactor2"),
        "Charactor3": tmpl("passenger/dropped/charactor3"), "Charactor4": tmpl("passenger/dropped/charactor4"),
        "ScoreAnimation": ref("ScoreAnimation"), "GameOverDialog": ref("GameOverDialog"),
        "KnocksReason": ref("KnocksReason"), "HitReason": ref("HitReason"),
        "OffRoadReason": ref("OffRoadReason"),
    }
    if race:
        for field in ("CompleteDialog", "CompletedTime", "Scorecount"):
            del fields[field]
    return obj("DrivingCanvas", id=hud, tag="CanvasUI", components=[
        {"type": "Canvas", "fields": {"referenceResolution": [1280, 720, 0]}},
        {"type": "AudioSource", "fields": {"clip": "music", "loop": True, "volume": 0.5}},
        {"type": "UIManager", "fields": fields},
        {"type": "Dashboard", "fields": {"label": ref("speedlabel")}},
        {"type": "DrivingControls", "fields": {"steeringWheel": ref("wheel"), "leftButton": ref("left"),
                                               "rightButton": ref("right"), "accelerator": ref("gas"),
                                               "brake": ref("brakepedal")}},
        {"type": "ApplicationFocus", "fields": {"onFocusLost": [binding(hud, ui, "pause")]}},
        {"type": "PassengerKeys"},
    ], children=children)


def world_basics(sky):
    return [
        obj("Sky", components=[{"type": "Sky", "fields": {"material": sky}}]),
        obj("Sun", rotation=(50, 35, 0), components=[{"type": "Light", "fields": {"intensity": 1.0}}]),
    ]


def gameplayss():
    camera = obj("MainCamera", tag="MainCamera", position=(CAR_START[0], 4, CAR_START[2] - 8), components=[
        {"type": "Camera", "fields": {"farClip": 700}},
        {"type": "ChaseCamera"},
        {"type": "VehicleHandler", "fields": {
            "vehicle": [tmpl(f"passenger/cars/car{k}") for k in range(len(CARS))],
            "Levels": [tmpl(f"passenger/segments/segment{k}") for k in range(1, 13)]}}])
    traffic = obj("TrafficSpawner", tag="TraficSpawner", position=CAR_START, components=[
        {"type": "TrafficSpawner", "fields": {
            "cars": [tmpl(f"passenger/traffic/car{k}") for k in range(len(TRAFFIC))],
            "lanes": ref("lanes"), "maxCars": 12, "spawnRadius": 130, "minSpawnDistance": 35,
            "despawnRadius": 170}}])
    guide = obj("RouteGuide", id="guide", components=[{"type": "RouteGuide", "fields": {
        "arrow": ref("guide/arrow"), "guideText": ref("guidelabel"), "panel": ref("guidepanel")}}], children=[
        obj("arrow", children=[
            obj("Shaft", position=(0, 0, -0.4), scale=(0.35, 0.12, 1.4), components=[mesh("box", (0.2, 0.85, 0.4), shadows=False)]),
            obj("Head", position=(0, 0, 0.55), rotation=(90, 0, 0), scale=(0.9, 0.8, 0.25),
                components=[mesh("cone", (0.2, 0.85, 0.4), shadows=False)])])])
    lanes = obj("lanes", id="lanes", children=lane_objects())
    return {"format": 1, "objects": world_basics("Day") + [obj("City", template="passenger/city"), lanes, camera,
                                                          traffic, guide, hud_canvas()]}


# --- the race ---------------------------------------------------------------------------------------------------
# A closed-off country road: straight out of the start, a long left-hander, a chicane and
# the run to the finish line.
TRACK = [(0, 0), (0, 120), (-20, 200), (-80, 250), (-160, 260), (-230, 230), (-260, 170),
         (-250, 100), (-210, 60), (-200, 0), (-215, -60), (-190, -120), (-130, -140), (-60, -120)]
RACE_START = (-3.5, CAR_LIFT + 0.05, -10)
FINISH_INDEX = 12


def track_objects():
    objects = []
    for k, ((x0, z0), (x1, z1)) in enumerate(zip(TRACK, TRACK[1:])):
        dx, dz = x1 - x0, z1 - z0
        length = math.hypot(dx, dz)
        yaw = math.degrees(math.atan2(dx, dz))
        objects.append(obj(f"Road{k}", position=((x0 + x1) / 2, 0.01, (z0 + z1) / 2), rotation=(0, yaw, 0),
                           scale=(16, 1, length + 16), components=[mesh("plane", ASPHALT, decal=True)]))
        objects.append(obj(f"Centre{k}", position=((x0 + x1) / 2, 0.02, (z0 + z1) / 2), rotation=(0, yaw, 0),
                           scale=(0.25, 1, length - 4), components=[mesh("plane", LINE_WHITE, decal=True)]))
        # Crash barriers along both sides, so a car off the road meets something.
        for side in (-1, 1):
            ox, oz = math.cos(math.radians(yaw)) * 10.5 * side, -math.sin(math.radians(yaw)) * 10.5 * side
            objects.append(solid_box(f"Barrier{k}{'L' if side < 0 else 'R'}",
                                     ((x0 + x1) / 2 + ox, 0.5, (z0 + z1) / 2 + oz), (0.4, 1.0, length),
                                     (0.75, 0.75, 0.78), rotation=(0, yaw, 0)))
    fx, fz = TRACK[FINISH_INDEX]
    px, pz = TRACK[FINISH_INDEX - 1]
    yaw = math.degrees(math.atan2(fx - px, fz - pz))
    objects.append(obj("FinishLine", position=((fx + px) / 2, 1.5, (fz + pz) / 2), rotation=(0, yaw, 0), components=[
        box_collider((18, 3, 1.5), trigger=True), {"type": "FinishLine", "fields": {"race": ref("race")}}], children=[
        obj("Stripe", position=(0, -1.47, 0), scale=(16, 1, 2), components=[mesh("plane", (0.95, 0.95, 0.95), decal=True)]),
        obj("GatePostL", position=(-9, 1.5, 0), scale=(0.5, 6, 0.5), components=[mesh("box", (0.9, 0.2, 0.2))]),
        obj("GatePostR", position=(9, 1.5, 0), scale=(0.5, 6, 0.5), components=[mesh("box", (0.9, 0.2, 0.2))]),
        obj("Banner", position=(0, 4.2, 0), scale=(18.5, 1.2, 0.3), components=[mesh("box", (0.12, 0.12, 0.14))]),
    ]))
    objects.append(obj("StartLine", position=(0, 0.03, 0), scale=(16, 1, 1.2), components=[mesh("plane", (0.95, 0.95, 0.95), decal=True)]))
    return objects


# Each rival: its lane, where it starts along the track, its top speed and its speed through
# the sharpest bends (m/s), and its colour. The fastest is close to what the first car can do
# on this road, so the win has to be driven for; standing at the start loses to all three.
RIVALS = [(3.5, -10, 28.0, 17.0, (0.2, 0.3, 0.8)), (-3.5, 2, 27.0, 16.0, (0.85, 0.55, 0.1)),
          (3.5, 6, 26.0, 15.0, (0.5, 0.15, 0.55))]


def rival_objects():
    rivals = []
    waypoints = [ref(f"wp{k}") for k in range(len(TRACK))]
    for k, (lane, ahead, speed, corner, colour) in enumerate(RIVALS):
        rivals.append(obj(f"Rival{k}", id=f"rival{k}", tag="EnemyVehicle", position=(lane, 0.9, ahead), components=[
            {"type": "Rigidbody", "fields": {"isKinematic": True, "mass": 1200}},
            box_collider((1.9, 1.1, 4.3)),
            {"type": "RivalRacer", "fields": {"waypoints": waypoints, "topSpeed": speed, "cornerSpeed": corner,
                                              "acceleration": 5, "laneOffset": lane, "startDelay": 0.2 + 0.25 * k,
                                              "waitForGo": True}}],
            children=car_body(colour, 1.9, 4.3)))
    points = [obj(f"wp{k}", id=f"wp{k}", position=(x, 0.9, z)) for k, (x, z) in enumerate(TRACK)]
    return [obj("Waypoints", children=points)] + rivals


def race_canvas():
    """The race's own HUD: the start countdown, the player's place and the result dialog."""
    result = dialog("RaceResult", "", [
        obj("ResultLine", id="resultline", position=(0, 60, 0), components=[rect((0.5, 0.5), (520, 44)), text("", 30)])], [
        button("RaceResult_Again", "Race again", (-130, -60), "raceagain", "SceneLink", "Open"),
        button("RaceResult_MainMenu", "Home", (130, -60), HUD, "UIManager", "MainMenu", color=(0.35, 0.38, 0.45)),
    ], (1, 0.85, 0.3))
    result["id"] = "raceresult"
    title = next(c for c in result["children"] if c["name"] == "Title")
    title["id"] = "resulttitle"
    children = [
        obj("Countdown", id="countdown", position=(0, 80, 0), components=[
            rect((0.5, 0.5), (400, 160)), text("", 140, (1, 0.85, 0.2), bold=True)]),
        # Right of the top banner, under the pause button.
        obj("PositionFrame", position=(-150, -150, 0), components=[rect((1, 1), (220, 70)), image((0, 0, 0, 0.55), "rounded")]),
        obj("Position", id="position", position=(-150, -150, 0), components=[rect((1, 1), (210, 60)), text("", 40, bold=True)]),
        result,
    ]
    return obj("RaceCanvas", components=[{"type": "Canvas", "fields": {"referenceResolution": [1280, 720, 0]}}],
               children=children)


def race_director():
    return obj("Race", id="race", components=[{"type": "RaceDirector", "fields": {
        "waypoints": [ref(f"wp{k}") for k in range(len(TRACK))],
        "rivals": [ref(f"rival{k}") for k in range(len(RIVALS))],
        "countdownLabel": ref("countdown"), "positionLabel": ref("position"), "resultDialog": ref("raceresult"),
        "resultTitle": ref("resulttitle"), "resultLine": ref("resultline")}}])


def scenery(kind, rng):
    snow = kind == "snow"
    ground = (0.92, 0.93, 0.96) if snow else (0.55, 0.42, 0.25)
    # Just above the ground, below the road's paint.
    out = [obj("Land", position=(-130, 0.004, 60), scale=(520, 1, 520), components=[mesh("plane", ground)])]
    for k in range(70):
        # Trees and rocks away from the road.
        while True:
            x, z = rng.uniform(-380, 120), rng.uniform(-200, 330)
            if min(distance_to_track(x, z), 999) > 18:
                break
        if snow:
            out.append(obj(f"Pine{k}", position=(x, 0, z), children=[
                obj("Trunk", position=(0, 1, 0), scale=(0.5, 2, 0.5), components=[mesh("cylinder", (0.35, 0.25, 0.18))]),
                obj("Needles", position=(0, 4, 0), scale=(3.6, 5, 3.6), components=[mesh("cone", (0.16, 0.36, 0.26))]),
                obj("SnowCap", position=(0, 6.1, 0), scale=(1.6, 1.2, 1.6), components=[mesh("cone", (0.97, 0.97, 1.0))])]))
        else:
            out.append(obj(f"Palm{k}", position=(x, 0, z), children=[
                obj("Trunk", position=(0, 3, 0), scale=(0.45, 6, 0.45), components=[mesh("cylinder", (0.5, 0.36, 0.22))]),
                obj("Leaves", position=(0, 6.3, 0), scale=(4.5, 1.2, 4.5), components=[mesh("sphere", (0.25, 0.5, 0.2))])]))
    for k in range(10):
        angle = 2 * math.pi * k / 10
        dist = 420 + rng.uniform(0, 60)
        h = rng.uniform(60, 130)
        colour = (0.85, 0.87, 0.92) if snow else (0.55, 0.35, 0.32)
        out.append(obj(f"Mountain{k}", position=(-130 + math.sin(angle) * dist, h / 2 - 5, 60 + math.cos(angle) * dist),
                       scale=(h * 1.8, h, h * 1.8), components=[mesh("cone", colour)]))
    return obj("Snowenviroment" if snow else "sunsetenviroment", children=out)


def distance_to_track(x, z):
    best = 1e9
    for (x0, z0), (x1, z1) in zip(TRACK, TRACK[1:]):
        dx, dz = x1 - x0, z1 - z0
        t = max(0, min(1, ((x - x0) * dx + (z - z0) * dz) / (dx * dx + dz * dz)))
        best = min(best, math.hypot(x - (x0 + t * dx), z - (z0 + t * dz)))
    return best


def snowfall(rng):
    flakes = [obj(f"Flake{k}", position=(rng.uniform(-30, 30), rng.uniform(0, 25), rng.uniform(-30, 30)),
                  scale=(0.12, 0.12, 0.12), components=[mesh("sphere", (1, 1, 1), shadows=False)]) for k in range(160)]
    return obj("snowfalling", id="snowfalling", active=False, components=[
        {"type": "Snowfall", "fields": {"fallSpeed": 2.2, "drift": 0.6, "height": 25, "spread": 30}}], children=flakes)


def gameplayseen(rng):
    handler = obj("VehiclesHandler", id="dresser", components=[{"type": "VehiclesHandler", "fields": {
        "vehicle": [tmpl(f"race/cars/car{k}") for k in range(len(CARS))],
        "sunset": "Sunset", "Snow": "Snow",
        "sunsetenviroment": tmpl("race/sunset"), "Snowenviroment": tmpl("race/snow"),
        "snowfalling": ref("snowfalling")}}])
    camera = obj("MainCamera", tag="MainCamera", position=(RACE_START[0], 4, RACE_START[2] - 8), components=[
        {"type": "Camera", "fields": {"farClip": 900}}, {"type": "ChaseCamera"}])
    link = obj("RaceAgain", id="raceagain", components=[{"type": "SceneLink", "fields": {"scene": "GamePlayseen", "Loading": ref("Loading")}}])
    ground = obj("Ground", position=(-130, -0.5, 60), scale=(600, 1, 600), tag="NotHurdle", components=[
        mesh("box", (0.4, 0.5, 0.35)), box_collider()])
    return {"format": 1, "objects": world_basics("Day") + [ground] + track_objects() + rival_objects() +
            [snowfall(rng), handler, camera, link, hud_canvas(race=True), race_canvas(), race_director()]}


# --- the choice screens ------------------------------------------------------------------------------------------
def screen_canvas(children, components):
    return obj("Screen", id="screen", components=[
        {"type": "Canvas", "fields": {"referenceResolution": [1280, 720, 0]}},
        {"type": "AudioSource", "fields": {"clip": "music", "loop": True, "volume": 0.5}}] + components,
        children=[obj("Background", components=[rect((0.5, 0.5), (0, 0), stretch=True), image((0.09, 0.12, 0.18))])] + children +
        [obj("Loading", id="Loading", active=False, components=[rect((0.5, 0.5), (0, 0), stretch=True), image((0.05, 0.06, 0.08, 1))],
             children=[obj("Label", components=[rect((0.5, 0.5), (400, 80)), text("Loading…", 44, bold=True)])])])


def passenger_selection():
    # Below the ad banner, which takes the top 64 pixels.
    children = [obj("Title", position=(0, -110, 0), components=[rect((0.5, 1), (900, 70)), text("Passenger run", 56, (1, 0.85, 0.3), bold=True)]),
                obj("Hint", position=(0, -165, 0), components=[rect((0.5, 1), (900, 40)),
                    text("Level n needs n deliveries. A level opens once the one before it is completed.", 24, (0.8, 0.85, 0.9))])]
    for n in range(1, 13):
        col, row = (n - 1) % 6, (n - 1) // 6
        x, y = -375 + col * 150, 80 - row * 150
        children.append(obj(str(n), position=(x, y, 0), components=[
            rect((0.5, 0.5), (120, 120)), image((0.95, 0.75, 0.2), "rounded"),
            {"type": "Button", "fields": {"onClick": [binding(str(n), "PassengerLevelButton", "Play")]}},
            {"type": "PassengerLevelButton", "fields": {"Loading": ref("Loading")}}],
            id=str(n), children=[
                obj("Number", components=[rect((0.5, 0.5), (120, 120)), text(str(n), 48, (0.12, 0.1, 0.05), bold=True)]),
                obj(f"locks{n - 1}", id=f"lock{n}", components=[rect((0.5, 0.5), (120, 120)), image((0.1, 0.1, 0.12, 0.7), "rounded")],
                    children=[obj("Padlock", position=(0, -40, 0), components=[rect((0.5, 0.5), (120, 30)), text("locked", 20, (0.85, 0.85, 0.9))])])]))
    children.append(button("Screen_Race", "Race: sunset or snow", (160, 90), "screen", "PassengerLevels", "Race",
                           size=(360, 80), anchor=(0.5, 0), color=(0.85, 0.35, 0.25)))
    children.append(button("Screen_Back", "Back", (-240, 90), "screen", "PassengerLevels", "Back",
                           size=(200, 80), anchor=(0.5, 0), color=(0.35, 0.38, 0.45)))
    comp = {"type": "PassengerLevels", "fields": {"locks": [ref(f"lock{n}") for n in range(1, 13)], "Loading": ref("Loading")}}
    return {"format": 1, "objects": [screen_canvas(children, [comp])]}


def environment_choice():
    children = [
        obj("Title", position=(0, -115, 0), components=[rect((0.5, 1), (900, 70)), text("Choose the race", 56, (1, 0.85, 0.3), bold=True)]),
        obj("Screen_level1", position=(-230, 10, 0), components=[
            rect((0.5, 0.5), (380, 260)), image((0.95, 0.55, 0.3), "rounded"),
            {"type": "Button", "fields": {"onClick": [binding("screen", "level", "level1")]}}],
            children=[obj("Label", components=[rect((0.5, 0.5), (380, 80)), text("Sunset", 52, (0.2, 0.08, 0.05), bold=True)])]),
        obj("Screen_level2", position=(230, 10, 0), components=[
            rect((0.5, 0.5), (380, 260)), image((0.85, 0.9, 0.97), "rounded"),
            {"type": "Button", "fields": {"onClick": [binding("screen", "level", "level2")]}}],
            children=[obj("Label", components=[rect((0.5, 0.5), (380, 80)), text("Snow", 52, (0.1, 0.15, 0.3), bold=True)])]),
        button("Screen_Back", "Back", (0, 90), "back", "SceneLink", "Open", size=(200, 80), anchor=(0.5, 0), color=(0.35, 0.38, 0.45)),
    ]
    back = obj("Back", id="back", components=[{"type": "SceneLink", "fields": {"scene": "PassengerSelection", "Loading": ref("Loading")}}])
    return {"format": 1, "objects": [screen_canvas(children, [{"type": "level", "fields": {"Loading": ref("Loading")}}]), back]}


# --- writing -------------------------------------------------------------------------------------------------------
def files():
    rng = random.Random(7)
    out = {}
    out["templates/passenger/city.json"] = template_file(obj("City", children=city_objects(rng)))
    for name in PEOPLE:
        out[f"templates/passenger/people/{name.lower()}.json"] = template_file(person_template(name))
        out[f"templates/passenger/waiting/{name.lower()}.json"] = template_file(waiting_template(name))
    for index, name in enumerate(PEOPLE, start=1):
        out[f"templates/passenger/dropped/charactor{index}.json"] = template_file(dropped_template(index, name))
    for k, (name, pick, drop) in enumerate(SEGMENTS, start=1):
        out[f"templates/passenger/segments/segment{k}.json"] = template_file(segment_template(k, name, pick, drop))
    for k in range(len(CARS)):
        out[f"templates/passenger/cars/car{k}.json"] = template_file(car_template(k))
        out[f"templates/race/cars/car{k}.json"] = template_file(race_car_template(k))
    for k in range(len(TRAFFIC)):
        out[f"templates/passenger/traffic/car{k}.json"] = template_file(traffic_template(k))
    out["templates/race/sunset.json"] = template_file(scenery("sunset", random.Random(11)))
    out["templates/race/snow.json"] = template_file(scenery("snow", random.Random(12)))
    out["scenes/GamePlayss.json"] = with_screen_cap(gameplayss())
    out["scenes/GamePlayseen.json"] = with_screen_cap(gameplayseen(rng))
    out["scenes/PassengerSelection.json"] = with_screen_cap(passenger_selection())
    out["scenes/EnvironmentChoice.json"] = with_screen_cap(environment_choice())
    return out


def with_screen_cap(scene):
    """Every scene has the screenshot key (Return saves the numbered picture)."""
    scene["objects"].append({"name": "ScreenCap", "components": [{"type": "ScreenCap"}]})
    return scene


if __name__ == "__main__":
    sys.exit(authoring.main(__file__, files()))
