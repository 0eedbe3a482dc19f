#!/usr/bin/env python3
"""Writes the seven player cars (assets/templates/cars/carN.json), garage indexes 0 to 6,
from a small city car to a long van.

Each car is tagged "Player" and carries its rigid body, the hurdle judge with its buzzer,
the car's sounds and the vehicle controller with its own handling; its chassis collider is
a child tagged "Chassis". The car's origin is on the ground between its wheels.
"""
import sys

import math

from authoring import Documents, main, mesh, template

# name, width, length, body height, cabin (height, length, offset), colour, cabin colour,
# mass, wheel radius, handling (engine force, top speed km/h, steer degrees)
CARS = [
    ("Pip", 1.60, 3.40, 0.62, (0.58, 1.9, -0.15), "#f4c430", "#2b2f36", 900, 0.30, (4300, 120, 38)),
    ("Hatch", 1.70, 3.90, 0.64, (0.58, 2.1, -0.30), "#d93a3a", "#2b2f36", 1050, 0.31, (4900, 140, 38)),
    ("Sedan", 1.80, 4.50, 0.64, (0.56, 2.3, -0.20), "#2f6db5", "#22262c", 1300, 0.32, (6100, 165, 37)),
    ("Coupe", 1.85, 4.40, 0.56, (0.48, 1.9, -0.35), "#7a3fc2", "#1d2026", 1250, 0.32, (7200, 200, 36)),
    ("Ranger", 1.95, 4.70, 0.78, (0.66, 2.5, -0.25), "#3f7a4a", "#22262c", 1800, 0.36, (8400, 160, 36)),
    ("Hauler", 2.00, 5.20, 0.80, (0.70, 1.9, 0.85), "#c9c9c4", "#2b2f36", 2000, 0.37, (9300, 150, 36)),
    ("Longvan", 2.05, 5.80, 1.25, (0.50, 1.4, 1.7), "#f2f2ee", "#2b2f36", 2300, 0.36, (10400, 130, 36)),
]



# The outline of each car, by garage index: how its cabin sits on the body and what it
# carries, so that the seven differ at a glance and not only in colour and length.
KINDS = ["city", "hatch", "sedan", "coupe", "suv", "pickup", "van"]
GLASS = "#24303c"
TRIM = "#2a2c30"
CHROME = "#c9ced6"


def part(name, position, scale, color, rotation=None, **extra):
    o = {"name": name, "position": [r(v) for v in position], "scale": [r(v) for v in scale],
         "components": [mesh("box", color, castShadows=extra.pop("shadow", True), **extra)]}
    if rotation:
        o["rotation"] = rotation
    return o


def r(v):
    return round(v, 3)


def looks(kind, w, l, h, ch, cl, cz, floor, wr, color, front, rear, track):
    top = floor + h  # the body's top, where the cabin stands
    bw = w - 0.1
    cw = w - 0.22
    parts = []
    if kind == "pickup":
        # A cab at the front and an open bed behind it, its sides in the body's colour.
        parts.append(part("Body", (0, floor + h * 0.5, 0), (bw, h, l), color))
        bed_front = cz - cl / 2 - 0.08
        bed_len = bed_front + l / 2 - 0.05
        bz = bed_front - bed_len / 2
        parts.append(part("BedFloor", (0, top + 0.005, bz), (bw - 0.16, 0.02, bed_len - 0.1), TRIM, shadow=False))
        for side in (-1, 1):
            parts.append(part("BedSide", (side * (bw / 2 - 0.05), top + 0.18, bz), (0.1, 0.36, bed_len), color))
        parts.append(part("BedTail", (0, top + 0.18, -l / 2 + 0.06), (bw, 0.36, 0.1), color))
        parts.append(part("BedHead", (0, top + 0.22, bed_front), (bw, 0.44, 0.1), color))
    elif kind == "van":
        # A tall box with a short sloping nose below the windscreen.
        nose = 0.75
        parts.append(part("Body", (0, floor + h * 0.5, -nose / 2), (bw, h, l - nose), color))
        parts.append(part("Nose", (0, floor + h * 0.3, l / 2 - nose / 2), (bw, h * 0.6, nose), color))
        parts.append(part("Bonnet", (0, floor + h * 0.62, l / 2 - nose * 0.62), (bw - 0.02, 0.12, nose * 0.9),
                          color, rotation=[-28, 0, 0]))
        parts.append(part("Stripe", (0, floor + h * 0.35, -nose / 2), (bw + 0.02, 0.12, l - nose - 0.4), "#e0592a"))
        parts.append(part("Windscreen", (0, floor + h * 0.8, l / 2 - nose - 0.01), (bw - 0.16, h * 0.34, 0.06), GLASS))
        for side in (-1, 1):
            parts.append(part("SideWindow", (side * (bw / 2 + 0.005), floor + h * 0.8, l / 2 - nose - 0.45),
                              (0.02, h * 0.3, 0.7), GLASS))
        parts.append(part("RearWindow", (0, floor + h * 0.8, -l / 2 + 0.005), (bw - 0.5, h * 0.26, 0.04), GLASS))
        parts.append(part("RearDoorLine", (0, floor + h * 0.5, -l / 2 - 0.003), (0.03, h * 0.9, 0.02), TRIM))
    else:
        parts.append(part("Body", (0, floor + h * 0.5, 0), (bw, h, l), color))
    # The cabin: body-coloured pillars and roof with glass all round.
    if kind != "van":
        rake = {"city": 0.35, "hatch": 0.45, "sedan": 0.55, "coupe": 0.7, "suv": 0.35, "pickup": 0.35}[kind]
        tail = {"city": 0.15, "hatch": 0.25, "sedan": 0.5, "coupe": 0.65, "suv": 0.05, "pickup": 0.12}[kind]
        core = cl - rake - tail
        core_z = cz + (tail - rake) / 2
        cy = top + ch / 2
        parts.append(part("Cabin", (0, cy, core_z), (cw, ch, core), color))
        parts.append(part("SideGlass", (0, cy + ch * 0.04, core_z), (cw + 0.02, ch * 0.62, core - 0.2), GLASS))
        # Windscreen and rear screen lean from the roof down to the body.
        import math
        for (name, run, sign) in (("Windscreen", rake, 1), ("RearScreen", tail, -1)):
            if run < 0.08:
                parts.append(part(name, (0, cy + ch * 0.04, core_z + sign * core / 2), (cw - 0.12, ch * 0.62, 0.04), GLASS))
                continue
            length = math.hypot(ch, run)
            lean = math.degrees(math.atan2(run, ch))
            z = core_z + sign * (core / 2 + run / 2)
            parts.append(part(name, (0, cy, z), (cw - 0.04, length, 0.06), GLASS,
                              rotation=[r(sign * lean), 0, 0]))
        for side in (-1, 1):
            parts.append(part("Mirror", (side * (cw / 2 + 0.1), top + 0.12, core_z + core / 2 + rake * 0.4),
                              (0.16, 0.1, 0.08), TRIM))
        if kind == "coupe":
            parts.append(part("Spoiler", (0, top + 0.2, -l / 2 + 0.18), (bw - 0.1, 0.05, 0.26), TRIM))
            for side in (-1, 1):
                parts.append(part("SpoilerPost", (side * (bw / 2 - 0.3), top + 0.1, -l / 2 + 0.18), (0.06, 0.2, 0.08), TRIM))
            parts.append(part("Scoop", (0, top + 0.03, l / 2 - 0.8), (0.5, 0.06, 0.5), TRIM))
        if kind == "suv":
            for side in (-1, 1):
                parts.append(part("RoofRail", (side * (cw / 2 - 0.08), top + ch + 0.05, core_z), (0.05, 0.06, core - 0.1), TRIM))
        if kind == "sedan":
            parts.append(part("BootLid", (0, top + 0.01, -l / 2 + 0.45), (bw - 0.1, 0.02, 0.8), color, shadow=False))
    # Bumpers, grille, plates and the arches round the wheels.
    low = floor + 0.16
    for (name, z) in (("FrontBumper", l / 2 + 0.03), ("RearBumper", -l / 2 - 0.03)):
        parts.append(part(name, (0, low, z), (bw + 0.06, 0.24, 0.16), TRIM))
    parts.append(part("Grille", (0, floor + h * 0.55, l / 2 + 0.005), (bw * 0.42, h * 0.3, 0.02), TRIM))
    parts.append(part("FrontPlate", (0, low, l / 2 + 0.115), (0.5, 0.12, 0.01), "#f4f4f0", shadow=False))
    parts.append(part("RearPlate", (0, low + 0.2, -l / 2 - 0.008), (0.5, 0.12, 0.01), "#f2d03b", shadow=False))
    if kind == "suv":
        parts.append({"name": "SpareWheel", "position": [0, r(floor + h * 0.6), r(-l / 2 - 0.12)],
                      "rotation": [90, 0, 0], "scale": [r(wr * 1.8), 0.22, r(wr * 1.8)],
                      "components": [mesh("cylinder", "#1c1d20")]})
    for (x, z) in ((-track / 2, front), (track / 2, front), (-track / 2, rear), (track / 2, rear)):
        side = 1 if x > 0 else -1
        parts.append(part("Arch", (side * (bw / 2 + 0.01), wr + 0.08, z), (0.04, wr * 1.1, wr * 2.5), TRIM, shadow=False))
    # Lamps: the headlights glow and light the road where the sun is weak; the rear lamps
    # are lit by CarLamps as the car brakes or backs.
    lamp_y = floor + h * (0.55 if kind != "van" else 0.3)
    for side, suffix in ((-1, "L"), (1, "R")):
        x = side * (bw / 2 - 0.22)
        parts.append(part("HeadLamp" + suffix, (x, lamp_y, l / 2 + 0.01), (0.34, 0.14, 0.03), "#fff6d8",
                          emissive=True, shadow=False))
        parts.append(part("BrakeLamp" + suffix, (x, lamp_y + 0.02, -l / 2 - 0.01), (0.3, 0.14, 0.03), "#ff1e16",
                          shadow=False))
        parts.append(part("ReverseLamp" + suffix, (side * (bw / 2 - 0.5), lamp_y, -l / 2 - 0.01), (0.12, 0.1, 0.03),
                          "#fffff2", shadow=False))
        parts.append({"name": "HeadLight" + suffix, "position": [r(x), r(lamp_y), r(l / 2 + 0.05)],
                      "rotation": [9, r(side * 4), 0],
                      "components": [{"type": "Light", "fields": {
                          "color": "#fff0cc", "intensity": 2.2, "range": 26, "spotAngle": 52, "shadows": False}}]})
    return parts

def car(index, model):
    name, w, l, h, (ch, cl, cz), color, cabin, mass, r, (force, top, steer) = model
    floor = r - 0.04  # the underside of the body above the car's origin, at rest
    body_y = floor + h / 2
    track = w - 0.25
    overhang = max(0.6, r + 0.3)
    front, rear = l / 2 - overhang, -(l / 2 - overhang)
    wheels = []
    # Held in the controller's list field, the wheels are named after it: wheelVisuals0 is
    # the front left, then front right, rear left, rear right.
    for (wid, wname, x, z) in (("fl", "wheelVisuals0", -track / 2, front), ("fr", "wheelVisuals1", track / 2, front),
                               ("rl", "wheelVisuals2", -track / 2, rear), ("rr", "wheelVisuals3", track / 2, rear)):
        wheels.append({"id": wid, "name": wname, "position": [round(x, 3), r, round(z, 3)],
                       "children": [{"name": wname + "Tyre", "rotation": [0, 0, 90],
                                     "scale": [2 * r, 0.26, 2 * r],
                                     "components": [mesh("cylinder", "#1c1d20")]},
                                    {"name": wname + "Hub", "rotation": [0, 0, 90],
                                     "scale": [r * 1.15, 0.28, r * 1.15],
                                     "components": [mesh("cylinder", "#b9bec6")]}]})
    total_h = h + ch
    controller = {
        "frontAxle": round(front, 3), "rearAxle": round(rear, 3), "trackWidth": round(track, 3),
        "wheelHeight": round(r - 0.08, 3), "wheelRadius": r,
        "suspensionRestLength": 0.2, "suspensionTravel": 0.15,
        "suspensionStiffness": 28, "suspensionCompression": 2.4, "suspensionDamping": 3.2,
        "tyreGrip": 2.2, "rollInfluence": 0.08,
        "engineForce": force, "launchForceShare": 0.55, "reverseForce": round(force * 0.55),
        "topSpeedKmh": top, "reverseSpeedKmh": 20, "frontWheelDrive": index != 3,
        "brakeForce": round(mass * 9.2), "handbrakeForce": round(mass * 5.8),
        "rollingResistance": round(mass * 0.3),
        "maxSteerAngle": steer, "highSpeedSteerAngle": 7, "steerFadeSpeedKmh": 110, "steerRate": 160,
        # The car's sound profile, which the hurdle judge gives back after a pause.
        "engineSoundPitchMin": 0.44, "engineSoundPitchMax": 1.57,
        "engineSoundVolumeMin": 0.05, "engineSoundVolumeMax": 0.51,
        "gearShiftVolumeMax": 0.3, "skidVolumeMax": 0.2, "crashVolumeMax": 0.59,
        "windVolumeMax": 0.25, "brakeVolumeMax": 0.2,
        "wheelVisuals": [{"ref": "fl"}, {"ref": "fr"}, {"ref": "rl"}, {"ref": "rr"}]}
    return template({
        "name": "carsPrefabs%d" % index, "tag": "Player",
        "components": [
            {"type": "Rigidbody", "fields": {"mass": mass, "angularDrag": 0.1,
                                            "centerOfMass": [0, round(floor + 0.12, 3), 0.05]}},
            {"type": "CarController", "fields": controller},
            {"type": "DetectCarCollusion", "fields": {"blinkTime": 0.5, "buzzerSound": "buzzer"}},
            {"type": "CarSound"}, {"type": "CarLamps"}],
        "children": [
            {"name": "Chassis", "tag": "Chassis", "position": [0, round(floor + total_h / 2, 3), 0],
             "components": [{"type": "BoxCollider", "fields": {"size": [w, round(total_h, 3), l]}}]},
        ] + looks(KINDS[index], w, l, h, ch, cl, cz, floor, r, color, front, rear, track)
          + wheels})


if __name__ == "__main__":
    docs = Documents()
    for i, model in enumerate(CARS):
        docs.write("templates/cars/car%d.json" % i, car(i, model))
    sys.exit(main(__file__, docs))
