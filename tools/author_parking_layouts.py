#!/usr/bin/env python3
"""Writes the thirty parking layouts (assets/templates/parking/levels/levelNN.json).

A layout is built of prop templates (cones, walls, kerbs, bollards, parked cars, barriers,
the bay...) along a route: the route is the line the car's centre follows, and it is also
the path the autopilot drives (AutopilotPath). Courses grow harder level by level: longer,
narrower, more turns, reversing, gates, timed and sweeping barriers, a lift, doors, a night
course with lightning. Coordinates: metres, y up, the car starts at the origin facing +z.
Yaw 90 faces +x.
"""
import math
import sys

from authoring import Documents, main, r, template

DOCS = Documents()

SKIES = {
    "day": {"top": "#3d7cc9", "horizon": "#cfe3f2", "bottom": "#7d8b74"},
    "dusk": {"top": "#2b3a6b", "horizon": "#f0a868", "bottom": "#4d4640"},
    "night": {"top": "#05070f", "horizon": "#1b2238", "bottom": "#0b0d12"},
}
SUNS = {
    "day": {"color": "#fff6e8", "intensity": 1.0, "ambient": "#6b7380"},
    "dusk": {"color": "#ffc48a", "intensity": 0.75, "ambient": "#4a4a5c"},
    "night": {"color": "#9fb0d8", "intensity": 0.3, "ambient": "#283049"},
}

# Each course's par in seconds: the autopilot's time with the first car from the start to
# the touch of the bay's completion object, plus a tenth, rounded up. Three stars in par,
# two within half as long again. Measured with the level check; measure again when a course
# changes.
PARS = {1: 15, 2: 19, 3: 22, 4: 21, 5: 23, 6: 22, 7: 17, 8: 31, 9: 29, 10: 16, 11: 22, 12: 32,
        13: 27, 14: 27, 15: 36, 16: 19, 17: 29, 18: 20, 19: 23, 20: 44, 21: 26, 22: 32, 23: 24,
        24: 36, 25: 34, 26: 27, 27: 44, 28: 39, 29: 57, 30: 77}


def heading(yaw):
    a = math.radians(yaw)
    return (math.sin(a), math.cos(a))


def right_of(yaw):
    a = math.radians(yaw)
    return (math.cos(a), -math.sin(a))


class Layout:
    def __init__(self, number, sky="day", ground=(90, 90), ground_centre=(0, 20)):
        self.number = number
        self.sky = sky
        self.ground, self.ground_centre = ground, ground_centre
        self.children = []
        self.points = []  # (x, z, reverse, gate)
        self.count = {}
        self.x, self.z, self.yaw = 0.0, 0.0, 0.0
        self.centre_line = []  # (x, z, yaw) every metre, for the corridor
        self.add("props/ground", ground_centre[0], ground_centre[1],
                 scale=[ground[0], 1, ground[1]], position_y=-0.5, name="Ground")
        self.children.append({"name": "CarStartingPoint", "tag": "CarStartingPoint",
                              "position": [0, 0, 0], "rotation": [0, 0, 0]})
        self.add("props/line", 0, -2.2, yaw=90, scale=[0.25, 1, 3.4], name="StartLine")

    # --- objects ---------------------------------------------------------------------
    def add(self, template, x, z, yaw=0, scale=None, name=None, position_y=None, extra=None):
        base = name or "".join(w.capitalize() for w in template.split("/")[-1].split("_"))
        n = self.count.get(base, 0)
        self.count[base] = n + 1
        o = {"template": template, "name": "%s%d" % (base, n) if name is None else name}
        pos = [r(x), position_y, r(z)]
        o["position"] = pos
        if yaw:
            o["rotation"] = [0, r(yaw), 0]
        if scale is not None:
            o["scale"] = scale
        if extra:
            o.update(extra)
        self.children.append(o)
        return o

    def fix_heights(self):
        heights = {"props/ground": -0.5, "props/line": 0.01, "props/kerb": 0.075,
                   "props/cone": 0.375, "props/wall": 0.6, "props/bollard": 0.5,
                   "props/barrier": 0.55, "props/up_down_barrier": 0.4, "props/asphalt": 0.005}
        for o in self.children:
            if "template" in o and o["position"][1] is None:
                o["position"][1] = heights.get(o["template"], 0)

    def cone(self, x, z):
        self.add("props/cone", x, z)

    def wall(self, x0, z0, x1, z1, template="props/wall", height=1.2, thick=0.3):
        length = math.hypot(x1 - x0, z1 - z0)
        yaw = math.degrees(math.atan2(x1 - x0, z1 - z0))
        # A wall's long side is its x: turn it so x runs from the first point to the second.
        self.add(template, (x0 + x1) / 2, (z0 + z1) / 2, yaw=yaw - 90,
                 scale=[r(length), height, thick])

    def kerb(self, x0, z0, x1, z1):
        length = math.hypot(x1 - x0, z1 - z0)
        yaw = math.degrees(math.atan2(x1 - x0, z1 - z0))
        self.add("props/kerb", (x0 + x1) / 2, (z0 + z1) / 2, yaw=yaw, scale=[0.3, 0.15, r(length)])

    def bay(self, x, z, yaw):
        self.add("props/bay", x, z, yaw=yaw, position_y=0, name="Bay")

    def parked_car(self, x, z, yaw):
        self.add("props/parked_car", x, z, yaw=yaw, position_y=0)

    # --- the route -------------------------------------------------------------------
    def at(self):
        return self.x, self.z, self.yaw

    def point(self, reverse=False, gate=False):
        self.points.append((r(self.x), r(self.z), reverse, gate))

    def straight(self, length, reverse=False, mark=True, step=2.0):
        hx, hz = heading(self.yaw)
        sign = -1 if reverse else 1
        steps = max(1, int(round(length / step)))
        for i in range(1, int(round(length)) + 1):
            if mark:
                self.centre_line.append((self.x + hx * sign * i, self.z + hz * sign * i, self.yaw))
        for i in range(steps):
            self.x += hx * sign * length / steps
            self.z += hz * sign * length / steps
            self.point(reverse)

    def turn(self, angle, radius, mark=True):
        """Turns right for a positive angle, left for a negative one, on an arc."""
        rx, rz = right_of(self.yaw)
        side = 1 if angle > 0 else -1
        cx, cz = self.x + rx * radius * side, self.z + rz * radius * side
        steps = max(2, int(abs(angle) / 10))
        start_yaw = self.yaw
        for i in range(1, steps + 1):
            yaw = start_yaw + angle * i / steps
            # The point on the arc for this heading.
            px, pz = right_of(yaw)
            self.x, self.z, self.yaw = cx - px * radius * side, cz - pz * radius * side, yaw
            self.point()
            if mark:
                self.centre_line.append((self.x, self.z, self.yaw))

    def reverse_turn(self, angle, radius):
        """Backs round an arc: the way the car moves turns right for a positive angle."""
        travel = self.yaw + 180
        rx, rz = right_of(travel)
        side = 1 if angle > 0 else -1
        cx, cz = self.x + rx * radius * side, self.z + rz * radius * side
        steps = max(2, int(abs(angle) / 10))
        for i in range(1, steps + 1):
            t = travel + angle * i / steps
            px, pz = right_of(t)
            self.x, self.z = cx - px * radius * side, cz - pz * radius * side
            self.yaw = t - 180
            self.point(reverse=True)

    def gate_point(self):
        self.points[-1] = self.points[-1][:3] + (True,)

    # --- corridors -------------------------------------------------------------------
    def corridor(self, half_width, kind="cone", spacing=2.2, skip=(), keep=False):
        """Lines both sides of the centre line drawn so far with cones, walls or kerbs."""
        for side in (-1, 1):
            edge = []
            for (x, z, yaw) in self.centre_line:
                rx, rz = right_of(yaw)
                edge.append((x + rx * half_width * side, z + rz * half_width * side))
            placed = []
            for (ex, ez) in edge:
                if any(math.hypot(ex - px, ez - pz) < spacing for (px, pz) in placed):
                    continue
                if any(math.hypot(ex - sx, ez - sz) < sr for (sx, sz, sr) in skip):
                    continue
                # Keep the inner edge of a turn clear of the car's path.
                if any(math.hypot(ex - cx, ez - cz) < half_width - 0.05
                       for (cx, cz, _) in self.centre_line):
                    continue
                placed.append((ex, ez))
                if kind == "cone":
                    self.cone(ex, ez)
                elif kind == "bollard":
                    self.add("props/bollard", ex, ez)
            if kind in ("wall", "kerb") and len(placed) > 1:
                for (a, b) in zip(placed, placed[1:]):
                    if math.hypot(b[0] - a[0], b[1] - a[1]) < spacing * 1.8:
                        if kind == "wall":
                            self.wall(a[0], a[1], b[0], b[1])
                        else:
                            self.kerb(a[0], a[1], b[0], b[1])
        if not keep:
            self.centre_line = []

    def asphalt_along(self, width):
        pass

    # --- features --------------------------------------------------------------------
    def end_in_bay(self, run_in=3.2):
        """The bay straight ahead: the car drives in until it touches the target."""
        hx, hz = heading(self.yaw)
        bx, bz = self.x + hx * (run_in + 3.2), self.z + hz * (run_in + 3.2)
        self.bay(bx, bz, self.yaw)
        self.x, self.z = bx + hx * 2.6, bz + hz * 2.6
        self.point()

    def reverse_into_bay(self, run_in=3.2):
        """The bay straight behind: the car backs in until its tail touches the target."""
        hx, hz = heading(self.yaw)
        bx, bz = self.x - hx * (run_in + 3.2), self.z - hz * (run_in + 3.2)
        self.bay(bx, bz, self.yaw + 180)
        self.x, self.z = bx - hx * 2.6, bz - hz * 2.6
        self.point(reverse=True)

    def timed_barrier(self, ahead, width):
        """A road blocker `ahead` metres on; the autopilot waits 7 m before it."""
        hx, hz = heading(self.yaw)
        self.straight(ahead - 7)
        self.gate_point()
        bx, bz = self.x + hx * 7, self.z + hz * 7
        self.add("props/up_down_barrier", bx, bz, yaw=self.yaw, scale=[r(width), 0.8, 0.5])
        self.straight(7 + 4)

    def sweeping_barrier(self, ahead, half_width, wait=9):
        """A sweeping arm pivoting at the right edge; the autopilot waits `wait` m before it,
        far enough back that the arm, opening towards the car, misses the long van's nose."""
        hx, hz = heading(self.yaw)
        rx, rz = right_of(self.yaw)
        self.straight(ahead - wait)
        self.gate_point()
        px, pz = self.x + hx * wait + rx * (half_width + 0.4), self.z + hz * wait + rz * (half_width + 0.4)
        # Closed, the arm points from the post across the lane (to the car's left).
        self.add("props/moving_barrier", px, pz, yaw=self.yaw + 180, position_y=0)
        self.straight(wait + 6)

    def narrow_gate(self, ahead, gap, half_width):
        """Two bollards `gap` apart, with barrier panels out to the lane's edges."""
        hx, hz = heading(self.yaw)
        rx, rz = right_of(self.yaw)
        self.straight(ahead)
        gx, gz = self.x, self.z
        for side in (-1, 1):
            bx, bz = gx + rx * side * (gap / 2 + 0.15), gz + rz * side * (gap / 2 + 0.15)
            self.add("props/bollard", bx, bz)
            outer = half_width + 0.2
            mid = (gap / 2 + 0.3 + outer) / 2
            span = outer - gap / 2 - 0.3
            if span > 0.2:
                self.add("props/barrier", gx + rx * side * mid, gz + rz * side * mid,
                         yaw=self.yaw + 90 - 90, scale=[r(span), 1.1, 0.2])
        self.straight(4)

    def door(self, ahead):
        hx, hz = heading(self.yaw)
        self.straight(ahead)
        self.add("props/door", self.x, self.z, yaw=self.yaw, position_y=0)
        self.straight(7)

    def spinner(self, x, z):
        self.add("props/spinner", x, z, position_y=0)

    def finish(self, speed=8.0):
        self.fix_heights()
        # Near to far after the course itself, so that the depth test spares shading what
        # nearer surfaces hide: the land under it all comes last.
        self.children.extend(surroundings(self))
        if self.sky:
            self.children.insert(0, {"name": "Sky", "components": [
                {"type": "Sky", "fields": SKIES[self.sky]}]})
            self.children.insert(1, {"name": "Sun", "rotation": [50, -35, 0], "components": [
                {"type": "Light", "fields": SUNS[self.sky]}]})
        self.children.append({"name": "AutopilotPath", "components": [{"type": "AutopilotPath", "fields": {
            "points": [[p[0], 0, p[1]] for p in self.points],
            "reverse": [p[2] for p in self.points],
            "gate": [p[3] for p in self.points],
            "speed": speed}}]})
        self.children.append({"name": "CoursePar", "components": [
            {"type": "CoursePar", "fields": {"seconds": PARS[self.number]}}]})
        root = {"name": "levelPrefabs%d" % (self.number - 1), "children": self.children}
        DOCS.write("templates/parking/levels/level%02d.json" % self.number, template(root))


# --- the car park round a course ---------------------------------------------------------
# The course's slab is the car park's asphalt; round it stand a kerb, lamp posts, a fence,
# buildings and trees on open land that reaches past the far clip, so no edge shows. Every
# piece stands out of the course's way and collides like all that is drawn; only the land is
# ground: the kerb, the parked cars and everything beyond are hurdles like the course's own.

LAND = {"day": "#6f9558", "dusk": "#5b6b45", "night": "#1c2a1f"}
BUILDINGS = ["#c9b79c", "#a9b4bf", "#d7cfc2", "#8e9aa6", "#b9a48a", "#c7c2b8"]
WINDOWS = {"day": ("#3d4f63", False), "dusk": ("#ffc978", True), "night": ("#ffd98a", True)}


def solid(name, x, y, z, scale, color, yaw=0, shadows=False, ground=False, **extra):
    o = {"name": name, **({"tag": "NotHurdle"} if ground else {}), "position": [r(x), r(y), r(z)], "scale": [r(v) for v in scale],
         "components": [{"type": "MeshRenderer", "fields": dict({"mesh": extra.pop("kind", "box"), "color": color,
                                                                 "castShadows": shadows}, **extra)},
                        {"type": "BoxCollider"}]}
    if yaw:
        o["rotation"] = [0, r(yaw), 0]
    return o


def paint(name, x, z, scale, color, yaw=0, y=0.006):
    o = {"name": name, "tag": "NotHurdle", "position": [r(x), y, r(z)], "scale": [r(v) for v in scale],
         "components": [{"type": "MeshRenderer", "fields": {"mesh": "plane", "color": color, "decal": True,
                                                           "castShadows": False}}]}
    if yaw:
        o["rotation"] = [0, r(yaw), 0]
    return o


def surroundings(L):
    sky = L.sky or "day"
    (gw, gd), (gx, gz) = L.ground, L.ground_centre
    x0, x1, z0, z1 = gx - gw / 2, gx + gw / 2, gz - gd / 2, gz + gd / 2
    out = []
    land = solid("Land", gx, -0.52, gz, (1400, 1, 1400), LAND[sky], ground=True)
    route = [(p[0], p[1]) for p in L.points] + [(0, 0)]

    def clear_of_route(x, z, room):
        return all(math.hypot(x - px, z - pz) > room for (px, pz) in route)

    # Painted bays along the slab's edges, away from the course.
    n = 0
    for (ex, ez, yaw, length) in ((x0 + 2.6, gz, 90, gd), (x1 - 2.6, gz, 90, gd), (gx, z1 - 2.6, 0, gw)):
        along_x = yaw == 0
        k = -length / 2 + 3
        while k < length / 2 - 3:
            x, z = (ex + k, ez) if along_x else (ex, ez + k)
            if clear_of_route(x, z, 9):
                out.append(paint("BayLine%d" % n, x, z, (0.12, 1, 4.6), "#e9e9e4", yaw=90 - yaw if along_x else 90))
                n += 1
            k += 2.7
    # Rows of bays across the open asphalt, some taken by parked cars.
    parked = 0
    row = 0
    for rz in frange(z0 + 10, z1 - 10, 22):
        for sign in (-1, 1):
            cz = rz + sign * 2.5
            k = 0
            for lx in frange(x0 + 8, x1 - 8, 2.7):
                if clear_of_route(lx, cz, 8) and clear_of_route(lx + 2.7, cz, 8):
                    out.append(paint("BayLine%d" % n, lx, cz, (0.12, 1, 4.8), "#e9e9e4"))
                    n += 1
                    if pick_car(L.number, row, k) and clear_of_route(lx + 1.35, cz, 9):
                        out.extend(parked_car("Parked%d" % parked, lx + 1.35, cz + sign * 0.1,
                                              0 if sign > 0 else 180, CAR_COLOURS[parked % len(CAR_COLOURS)]))
                        parked += 1
                k += 1
            row += 1
    # A kerb round the slab.
    for (cx, cz, sx, sz) in ((gx, z0 - 0.15, gw + 0.6, 0.3), (gx, z1 + 0.15, gw + 0.6, 0.3),
                             (x0 - 0.15, gz, 0.3, gd), (x1 + 0.15, gz, 0.3, gd)):
        out.append(solid("EdgeKerb%d" % len(out), cx, 0.06, cz, (sx, 0.12, sz), "#bdbdb5", shadows=False))
    # Lamp posts just off the slab, their heads over its edge.
    lit = sky != "day"
    m = 0
    for (ax, az, bx, bz, yaw) in ((x0 - 0.8, z0, x0 - 0.8, z1, 90), (x1 + 0.8, z0, x1 + 0.8, z1, -90),
                                  (x0, z1 + 0.8, x1, z1 + 0.8, 180), (x0, z0 - 0.8, x1, z0 - 0.8, 0)):
        span = math.hypot(bx - ax, bz - az)
        count = int(span // 22)
        for i in range(count):
            t = (i + 0.5) / count
            x, z = ax + (bx - ax) * t, az + (bz - az) * t
            hx, hz = math.sin(math.radians(yaw)), math.cos(math.radians(yaw))
            out.append(solid("LampPost%d" % m, x, 2.6, z, (0.2, 5.2, 0.2), "#5b6169", kind="cylinder"))
            out.append(solid("LampArm%d" % m, x + hx * 0.6, 5.15, z + hz * 0.6, (0.1, 0.1, 1.3), "#5b6169", yaw=yaw))
            out.append(solid("LampHead%d" % m, x + hx * 1.2, 5.05, z + hz * 1.2, (0.4, 0.14, 0.7),
                             "#fff3c8" if lit else "#e9ecef", yaw=yaw, shadows=False, emissive=lit))
            m += 1
    # A fence round it all, 3 m out, with posts every 9 m.
    f0, f1, h0, h1 = x0 - 3, x1 + 3, z0 - 3, z1 + 3
    for (cx, cz, sx, sz) in ((gx, h0, f1 - f0, 0.06), (gx, h1, f1 - f0, 0.06),
                             (f0, gz, 0.06, h1 - h0), (f1, gz, 0.06, h1 - h0)):
        out.append(solid("Fence%d" % len(out), cx, 0.9, cz, (sx, 1.8, sz), "#3f6b4f"))
        out.append(solid("FenceRail%d" % len(out), cx, 1.85, cz, (sx + 0.1 if sz < 1 else 0.12, 0.1, sz + 0.1 if sx < 1 else 0.12),
                         "#dfe3e6", shadows=False))
    p = 0
    for x in frange(f0, f1, 9):
        for z in (h0, h1):
            out.append(solid("FencePost%d" % p, x, 1.0, z, (0.14, 2.0, 0.14), "#dfe3e6", shadows=False))
            p += 1
    for z in frange(h0 + 9, h1 - 3, 9):
        for x in (f0, f1):
            out.append(solid("FencePost%d" % p, x, 1.0, z, (0.14, 2.0, 0.14), "#dfe3e6", shadows=False))
            p += 1
    # Buildings beyond the fence on three sides, windows facing the car park; trees between.
    glass, glow = WINDOWS[sky]
    b = 0
    rng = L.number * 7919
    def pick(k):
        return ((rng * (k + 3) * 2654435761) >> 7) % 1000 / 1000.0
    for side in range(3):
        span = gw if side == 2 else gd
        x = -span / 2 + 4
        while x < span / 2 - 6:
            width = 9 + pick(b) * 10
            height = 7 + pick(b + 50) * 16
            depth = 10
            c = x + width / 2
            if side == 2:
                bx, bz, facing = gx + c, h1 + 8 + depth / 2, (0, -1)
            else:
                sgn = -1 if side == 0 else 1
                bx, bz, facing = (f0 - 8 - depth / 2 if sgn < 0 else f1 + 8 + depth / 2), gz + c, (-sgn, 0)
            sx, sz = (width, depth) if side == 2 else (depth, width)
            out.append(solid("Building%d" % b, bx, height / 2, bz, (sx, height, sz), BUILDINGS[b % len(BUILDINGS)]))
            out.append(solid("Roof%d" % b, bx, height + 0.15, bz, (sx + 0.3, 0.3, sz + 0.3), "#6b6f75", shadows=False))
            floors = int((height - 2) // 3.2)
            for f in range(floors):
                wy = 2.4 + f * 3.2
                fx, fz = bx + facing[0] * (depth / 2 + 0.03), bz + facing[1] * (depth / 2 + 0.03)
                wscale = (width - 1.6, 1.3, 0.06) if side == 2 else (0.06, 1.3, width - 1.6)
                out.append(solid("Windows%d_%d" % (b, f), fx, wy, fz, wscale, glass,
                                 shadows=False, **({"emissive": True} if glow and (f + b) % 3 else {})))
            b += 1
            x += width + 3 + pick(b + 90) * 5
    t = 0
    for k in range(18):
        side = k % 4
        a = pick(k + 200)
        if side == 0:
            tx, tz = f0 - 4, h0 + a * (h1 - h0)
        elif side == 1:
            tx, tz = f1 + 4, h0 + a * (h1 - h0)
        elif side == 2:
            tx, tz = f0 + a * (f1 - f0), h1 + 4
        else:
            tx, tz = f0 + a * (f1 - f0), h0 - 5
        height = 3 + pick(k + 300) * 2.5
        out.append(solid("Trunk%d" % t, tx, 0.8, tz, (0.35, 1.6, 0.35), "#6b4a2f", kind="cylinder"))
        out.append(solid("Crown%d" % t, tx, 1.4 + height / 2, tz, (2.6, height, 2.6),
                         "#3f8a4a" if sky == "day" else "#2c5a35", kind="cone"))
        t += 1
    # A far skyline under the fog, so that the land meets the sky behind something.
    for k in range(12):
        a = math.radians(k * 30 + pick(k + 400) * 15)
        dist = 170 + pick(k + 500) * 60
        w = 30 + pick(k + 600) * 40
        h = 18 + pick(k + 700) * 40
        out.append(solid("Skyline%d" % k, gx + math.sin(a) * dist, h / 2, gz + math.cos(a) * dist, (w, h, w),
                         "#9aa6b2" if sky == "day" else "#252b3a", yaw=math.degrees(a), shadows=False))
    # Windows before the walls they stand on, walls before what stands behind them.
    rank = {"Windows": 1, "Building": 2, "Roof": 2, "Skyline": 3}
    out.sort(key=lambda o: next((v for (k, v) in rank.items() if o["name"].startswith(k)), 0))
    # Off the course nothing casts or takes the sun's shadow: the software renderer then
    # spares the shadow map's lookups on the land and the buildings that fill the picture.
    for o in out + [land]:
        fields = o["components"][0]["fields"]
        if not fields.get("decal") and not o["name"].startswith("EdgeKerb"):
            fields["castShadows"] = False
            fields["receiveShadows"] = False
    return out + [land]


CAR_COLOURS = ["#d93a3a", "#2f6db5", "#e8e4da", "#3f7a4a", "#f4c430", "#5b5f66", "#7a3fc2"]


def pick_car(number, row, k):
    return (number * 31 + row * 17 + k * 7) % 9 == 0


def parked_car(name, x, z, yaw, color):
    """A parked car of the car park: body, glass house and roof, every part solid."""
    a = math.radians(yaw)
    def at(dz):
        return x + math.sin(a) * dz, z + math.cos(a) * dz
    bx, bz = at(0)
    gx, gz = at(-0.2)
    return [solid(name + "Body", bx, 0.55, bz, (1.75, 0.7, 4.2), color, yaw=yaw, shadows=True),
            solid(name + "Glass", gx, 1.12, gz, (1.55, 0.44, 2.1), "#24303c", yaw=yaw),
            solid(name + "Roof", gx, 1.37, gz, (1.5, 0.06, 1.9), color, yaw=yaw, shadows=False)]


def frange(a, b, step):
    v = a
    while v <= b + 1e-6:
        yield v
        v += step


# --- the thirty courses, easiest first ---------------------------------------------------

def level1():
    L = Layout(1)
    L.straight(20)
    L.corridor(3.2)
    L.end_in_bay()
    L.finish()


def level2():
    L = Layout(2)
    L.straight(28)
    L.corridor(2.45, kind="kerb", spacing=3.0, keep=True)
    L.corridor(3.0)
    L.end_in_bay()
    for z in (8, 16):
        L.spinner(-6, z)
    L.finish()


def level3():
    L = Layout(3, ground=(90, 90), ground_centre=(15, 20))
    L.straight(14)
    L.turn(90, 8)
    L.straight(8)
    L.corridor(3.2)
    L.end_in_bay()
    L.finish()


def level4():
    L = Layout(4, ground_centre=(-15, 20))
    L.straight(12)
    L.turn(-90, 8)
    L.straight(8)
    L.corridor(3.0, kind="wall")
    L.end_in_bay()
    L.finish()


def level5():
    L = Layout(5)
    L.straight(8)
    L.turn(30, 10)
    L.turn(-60, 10)
    L.turn(30, 10)
    L.straight(6)
    L.corridor(3.0)
    L.end_in_bay()
    L.finish()


def level6():
    L = Layout(6, ground_centre=(0, 0))
    L.straight(6)
    L.corridor(3.0)
    L.straight(6, reverse=True, mark=False)
    L.straight(8, reverse=True, mark=True)
    L.corridor(3.0)
    L.reverse_into_bay()
    L.finish()


def level7():
    L = Layout(7)
    L.straight(4)
    L.narrow_gate(8, 3.3, 3.2)
    L.straight(8)
    L.corridor(3.2, skip=[(0, 12, 3.6)])
    L.end_in_bay()
    L.finish()


def level8():
    L = Layout(8, ground_centre=(8, 25))
    L.straight(16)
    L.turn(90, 8)
    L.turn(90, 8)
    L.straight(10)
    L.corridor(3.3)
    L.end_in_bay()
    L.finish()


def level9():
    L = Layout(9)
    L.straight(6)
    L.timed_barrier(18, 6.0)
    L.straight(4)
    L.corridor(3.0)
    L.end_in_bay()
    L.finish()


def level10():
    L = Layout(10)
    L.straight(10)
    L.corridor(3.0)
    for z in (14.5, 21.5):
        L.parked_car(-3.6, z, 0)
        L.parked_car(3.6, z, 0)
    L.straight(12, mark=False)
    L.end_in_bay()
    L.parked_car(-3.6, L.z - 2.6, 0)
    L.parked_car(3.6, L.z - 2.6, 0)
    L.finish()


def level11():
    L = Layout(11, ground_centre=(10, 20))
    L.straight(10)
    L.turn(60, 8)
    L.turn(-60, 8)
    L.straight(6)
    L.corridor(2.35, kind="kerb", spacing=2.0, keep=True)
    L.corridor(2.9)
    L.end_in_bay()
    L.finish()


def level12():
    L = Layout(12)
    L.straight(6)
    L.sweeping_barrier(14, 2.8)
    L.straight(4)
    L.corridor(2.8)
    L.end_in_bay()
    L.finish()


def level13():
    L = Layout(13, ground_centre=(0, 0))
    L.straight(10)
    L.corridor(2.8)
    L.straight(10, reverse=True, mark=False)
    L.straight(8, reverse=True)
    L.corridor(2.8)
    L.reverse_into_bay()
    L.parked_car(-3.7, L.z + 2.6, 180)
    L.parked_car(3.7, L.z + 2.6, 180)
    L.finish()


def level14():
    L = Layout(14)
    L.straight(4)
    L.narrow_gate(6, 3.0, 3.0)
    L.turn(40, 10)
    L.turn(-40, 10)
    # Room after the bend for the long van to come straight before the second gate.
    L.narrow_gate(8, 3.0, 3.0)
    L.straight(4)
    L.corridor(3.0, skip=[])
    L.end_in_bay()
    L.finish()


def level15():
    L = Layout(15)
    L.straight(4)
    L.timed_barrier(14, 5.6)
    L.timed_barrier(12, 5.6)
    L.straight(2)
    L.corridor(2.8)
    L.end_in_bay()
    L.finish()


def level16():
    L = Layout(16)
    L.straight(4)
    L.door(10)
    L.straight(6)
    L.corridor(2.4, kind="wall", skip=[(0, 14, 2.8)])
    L.end_in_bay()
    L.finish()


def level17():
    L = Layout(17, ground_centre=(10, 25))
    L.straight(12)
    L.turn(90, 7.5)
    L.straight(4)
    L.turn(-90, 7.5)
    L.straight(8)
    L.corridor(2.8)
    L.end_in_bay()
    L.finish()


def level18():
    """The lift: drive on, ride up to the deck, and park on it."""
    L = Layout(18)
    L.straight(8)
    L.corridor(3.0)
    # The lift's deck runs from z 9.5 to 18.5, the platform's from 18.5 to 32.5, 3 up.
    L.add("props/lift", 0, 14, position_y=0, name="LiftShaft")
    L.add("props/plateform", 0, 25.5, position_y=3, name="Plateform")
    # The car stops on the lift, whole, and waits for it to reach the platform.
    for z in (10.5, 12.5, 14.5):
        L.points.append((0, z, False, z == 14.5))
    for z in (17, 19.5, 22.5, 25.5):
        L.points.append((0, z, False, False))
    # Railings round the deck keep the car on it.
    for (x0, z0, x1, z1) in ((-6, 18.5, -6, 32.5), (6, 18.5, 6, 32.5), (-6, 32.5, 6, 32.5)):
        L.wall(x0, z0, x1, z1)
    for o in L.children:
        if o.get("template") == "props/wall" and o["position"][1] is None:
            o["position"][1] = 3.6
    L.bay(0, 28.6, 0)
    L.children[-1]["position"][1] = 3
    L.points.append((0, 31.2, False, False))
    L.finish()


def level19():
    L = Layout(19, sky="night")
    L.straight(10)
    L.turn(45, 9)
    L.straight(6)
    L.turn(-45, 9)
    L.straight(6)
    L.corridor(2.9)
    L.end_in_bay()
    L.add("props/lightning", 0, 0, position_y=0, name="Storm")
    L.finish()


def level20():
    L = Layout(20, sky="dusk")
    L.straight(4)
    L.sweeping_barrier(12, 2.7)
    L.timed_barrier(12, 5.4)
    L.straight(2)
    L.corridor(2.7)
    L.end_in_bay()
    for z in (6, 18, 30):
        L.spinner(-7, z)
    L.finish()


def level21():
    L = Layout(21, ground_centre=(0, 30))
    L.straight(6)
    L.turn(25, 12)
    L.turn(-50, 12)
    L.turn(50, 12)
    L.turn(-25, 12)
    L.straight(4)
    L.corridor(2.6)
    L.end_in_bay()
    L.finish()


def level22():
    L = Layout(22, ground_centre=(0, 10))
    L.straight(12)
    L.narrow_gate(2, 2.9, 2.8)
    L.corridor(2.8, skip=[(0, 14, 3.4)])
    L.straight(14, reverse=True, mark=False)
    L.straight(6, reverse=True)
    L.corridor(2.6)
    L.reverse_into_bay()
    L.finish()


def level23():
    L = Layout(23)
    L.straight(4)
    L.door(8)
    L.door(8)
    L.straight(4)
    L.corridor(2.4, kind="wall", skip=[(0, 12, 2.8), (0, 27, 2.8)])
    L.end_in_bay()
    L.finish()


def level24():
    L = Layout(24, ground_centre=(12, 25))
    L.straight(10)
    L.turn(90, 7)
    L.timed_barrier(14, 5.2)
    L.turn(-90, 7)
    L.straight(6)
    L.corridor(2.6)
    L.end_in_bay()
    L.finish()


def level25():
    L = Layout(25, sky="dusk", ground_centre=(0, 30))
    L.straight(6)
    L.narrow_gate(4, 2.8, 2.6)
    L.turn(30, 10)
    L.turn(-30, 10)
    L.sweeping_barrier(12, 2.6)
    L.narrow_gate(2, 2.8, 2.6)
    L.straight(2)
    L.corridor(2.6)
    L.end_in_bay()
    L.finish()


def level26():
    L = Layout(26, ground_centre=(10, 25))
    L.straight(10)
    L.turn(90, 7)
    L.straight(6)
    L.turn(90, 7)
    L.straight(6)
    L.corridor(2.6, kind="wall")
    L.end_in_bay()
    L.finish()


def level27():
    L = Layout(27, sky="night")
    L.straight(4)
    L.timed_barrier(12, 5.0)
    L.door(8)
    L.sweeping_barrier(12, 2.5)
    L.straight(2)
    L.corridor(2.5, skip=[(0, 20, 3.0)])
    L.end_in_bay()
    L.add("props/lightning", 0, 0, position_y=0, name="Storm")
    L.finish()


def level28():
    """Past the bay on the right, then back into it round a bend."""
    L = Layout(28, ground_centre=(12, 22))
    L.straight(8)
    L.turn(35, 9)
    L.turn(-35, 9)
    L.straight(10)
    L.corridor(2.7)
    # Level with the bay's mouth, pull a little left and past it, then back round into it.
    # The bend is wide and the run into the bay long, so the long van straightens before
    # its tail passes the parked cars.
    radius, run = 8.5, 6.0
    x0, z0 = L.x, L.z
    for (dx, dz) in ((-0.6, 4), (-0.9, 8), (-0.9, radius + 3)):
        L.x, L.z = x0 + dx, z0 + dz
        L.point()
    L.reverse_turn(-90, radius)
    L.straight(run, reverse=True, mark=False)
    L.x += 2.6
    L.point(reverse=True)
    # The bay opens to the lane; its far end, with the target, points away from it (+x).
    L.bay(L.x - 2.6, L.z, 90)
    # The other side of the lane, clear of the nose that swings out as the car backs round.
    for dz in (-2, 2, 6, 10, 14, 18):
        L.cone(x0 - 4.4, z0 + dz)
    for dz in (-6, 6):
        L.parked_car(L.x - 2.6, L.z + dz * 0.62, -90)
    L.finish()


def level29():
    L = Layout(29, ground_centre=(12, 30))
    L.straight(6)
    L.narrow_gate(4, 2.7, 2.5)
    L.turn(90, 7)
    L.timed_barrier(12, 5.0)
    L.turn(-90, 7)
    L.sweeping_barrier(12, 2.5)
    L.straight(2)
    L.corridor(2.5)
    L.end_in_bay()
    L.finish()


def level30():
    L = Layout(30, sky="night", ground=(110, 110), ground_centre=(10, 35))
    L.straight(4)
    L.narrow_gate(4, 2.7, 2.5)
    L.turn(45, 9)
    L.turn(-45, 9)
    L.timed_barrier(12, 5.0)
    L.door(8)
    L.turn(90, 7)
    L.sweeping_barrier(12, 2.5)
    L.turn(-90, 7)
    L.straight(4)
    L.corridor(2.5)
    L.end_in_bay()
    L.add("props/lightning", 0, 0, position_y=0, name="Storm")
    for z in (10, 30):
        L.spinner(-8, z)
    L.finish()


if __name__ == "__main__":
    for n in range(1, 31):
        globals()["level%d" % n]()
    sys.exit(main(__file__, DOCS))
