#!/usr/bin/env python3
"""Writes the seven player cars (assets/templates/cars/carN.json), garage indexes 0 to 6,
from a small city car to a long van.

Each car is tagged "Player" and carries its rigid body, the hurdle judge with its buzzer,
the car's sounds and the vehicle controller with its own handling; its chassis collider is
a child tagged "Chassis". The car's origin is on the ground between its wheels.
"""
import sys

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
                                     "components": [mesh("cylinder", "#1c1d20")]}]})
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
            {"type": "CarSound"}],
        "children": [
            {"name": "Chassis", "tag": "Chassis", "position": [0, round(floor + total_h / 2, 3), 0],
             "components": [{"type": "BoxCollider", "fields": {"size": [w, round(total_h, 3), l]}}]},
            {"name": "Body", "position": [0, round(body_y, 3), 0], "scale": [w - 0.1, h, l],
             "components": [mesh("box", color)]},
            {"name": "Cabin", "position": [0, round(floor + h + ch / 2, 3), cz],
             "scale": [w - 0.22, ch, cl], "components": [mesh("box", cabin)]},
            {"name": "Lights", "position": [0, round(body_y + 0.1, 3), round(l / 2 + 0.005, 3)],
             "scale": [w - 0.4, 0.12, 0.02], "components": [mesh("box", "#fff5c2")]},
            {"name": "Tail", "position": [0, round(body_y + 0.1, 3), round(-l / 2 - 0.005, 3)],
             "scale": [w - 0.4, 0.12, 0.02], "components": [mesh("box", "#c21b1b")]},
        ] + wheels})


if __name__ == "__main__":
    docs = Documents()
    for i, model in enumerate(CARS):
        docs.write("templates/cars/car%d.json" % i, car(i, model))
    sys.exit(main(__file__, docs))
