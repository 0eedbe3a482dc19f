#!/usr/bin/env python3
"""Writes the prop templates of the parking run (assets/templates/props/*.json).

Every box-shaped prop is a unit box scaled by its object, so a layout sizes a wall or a kerb
with "scale" alone. What is drawn collides: every mesh carries a collider of its own shape and
size, even one out of a car's reach, except paint (decals) lying flat on a surface. Re-run
after changing a prop here; the JSON files are what the game reads.
"""
import sys

from authoring import Documents, main, mesh, template

DOCS = Documents()


def write(name, root):
    DOCS.write("templates/props/%s.json" % name, template(root))


def box_collider(trigger=False, size=None, center=None):
    fields = {}
    if trigger:
        fields["isTrigger"] = True
    if size:
        fields["size"] = size
    if center:
        fields["center"] = center
    return {"type": "BoxCollider", "fields": fields}


# The ground of a layout: 1 x 1 x 1 scaled to the course; its top is at y = 0.
write("ground", {
    "name": "Ground", "tag": "NotHurdle", "position": [0, -0.5, 0], "scale": [80, 1, 80],
    "components": [mesh("box", "#4a4f56", castShadows=False), box_collider()]})

# Asphalt painted on the ground: looks only.
write("asphalt", {
    "name": "Asphalt", "tag": "NotHurdle", "position": [0, 0.005, 0], "scale": [6, 1, 20],
    "components": [mesh("plane", "#3b3f44", decal=True, castShadows=False)]})

# A painted line: looks only.
write("line", {
    "name": "Line", "tag": "NotHurdle", "position": [0, 0.01, 0], "scale": [0.12, 1, 3],
    "components": [mesh("plane", "#f2f2f2", decal=True, castShadows=False)]})

# A kerb the car may brush against.
write("kerb", {
    "name": "Kerb", "tag": "NotHurdle", "position": [0, 0.075, 0], "scale": [0.3, 0.15, 4],
    "components": [mesh("box", "#b8b8b0"), box_collider()]})

write("cone", {
    "name": "Cone", "scale": [0.45, 0.75, 0.45], "position": [0, 0.375, 0],
    "components": [mesh("cone", "#f26b1d"), box_collider(size=[0.8, 1, 0.8])]})

write("wall", {
    "name": "Wall", "position": [0, 0.6, 0], "scale": [4, 1.2, 0.3],
    "components": [mesh("box", "#9aa0a6"), box_collider()]})

write("bollard", {
    "name": "Bollard", "position": [0, 0.5, 0], "scale": [0.3, 1, 0.3],
    "components": [mesh("cylinder", "#f2c418"), box_collider()]})

# A red and white fence panel.
write("barrier", {
    "name": "Barrier", "position": [0, 0.55, 0], "scale": [2, 1.1, 0.2],
    "components": [mesh("box", "#d63a32"), box_collider()]})

# A parked car: body and cabin, both hurdles.
write("parked_car", {
    "name": "ParkedCar", "position": [0, 0, 0], "children": [
        {"name": "Body", "position": [0, 0.55, 0], "scale": [1.8, 0.7, 4.3],
         "components": [mesh("box", "#2f6db5"), box_collider()]},
        {"name": "Cabin", "position": [0, 1.15, -0.2], "scale": [1.6, 0.55, 2.2],
         "components": [mesh("box", "#c9d6e3"), box_collider()]}]})

# The bay the car parks in: painted lines, the solid completion object at its far end, and
# a trigger that shows the completion marker when the car's chassis arrives. The bay's
# origin is its centre; the car enters from -Z.
write("bay", {
    "name": "Bay", "children": [
        {"name": "LeftLine", "position": [-1.6, 0.012, 0], "scale": [0.15, 1, 6.4],
         "tag": "NotHurdle", "components": [mesh("plane", "#ffffff", decal=True)]},
        {"name": "RightLine", "position": [1.6, 0.012, 0], "scale": [0.15, 1, 6.4],
         "tag": "NotHurdle", "components": [mesh("plane", "#ffffff", decal=True)]},
        {"name": "BackLine", "position": [0, 0.012, 3.2], "scale": [3.35, 1, 0.15],
         "tag": "NotHurdle", "components": [mesh("plane", "#ffffff", decal=True)]},
        {"name": "Paint", "position": [0, 0.008, 0], "scale": [3.2, 1, 6.4],
         "tag": "NotHurdle", "components": [mesh("plane", "#2e7d4f", decal=True)]},
        {"id": "target", "name": "ParkingTarget", "tag": "LevelComplete",
         "position": [0, 0.35, 2.6], "scale": [1.4, 0.7, 0.35],
         "components": [mesh("box", "#39d98a"), box_collider()]},
        {"id": "arrival", "name": "Arrival", "position": [0, 0.8, 0.4],
         "components": [box_collider(trigger=True, size=[2.8, 1.6, 4.2]),
                        {"type": "level_complete",
                         "fields": {"complete_level": {"ref": "marker"}}}]},
        {"id": "marker", "name": "complete_level", "active": False, "position": [0, 3.2, 0.4],
         "children": [
             {"name": "Ring", "scale": [1.4, 0.12, 1.4],
              "components": [mesh("cylinder", "#ffe14d", castShadows=False), box_collider(),
                             {"type": "NosRotate"}]},
             {"name": "Tip", "position": [0, -0.6, 0], "rotation": [180, 0, 0],
              "scale": [0.6, 0.8, 0.6],
              "components": [mesh("cone", "#ffe14d", castShadows=False),
                             box_collider(size=[0.8, 1, 0.8])]}]}]})

# A road blocker that sinks into the ground, rests there 4 s and rises again: the car may
# pass only while it is down. It rises 0.8 above the ground and sinks 0.825.
write("up_down_barrier", {
    "name": "UpDownBarrier", "tag": "UpDownBarrier", "position": [0, 0.4, 0],
    "scale": [4, 0.8, 0.5],
    "components": [mesh("box", "#e8b422"), box_collider(),
                   {"type": "UpDownBarrier", "fields": {"speed": 0.5}}]})

# A sweeping arm: the post turns the arm across the lane (closed) and back along it (open),
# moved by an animation controller. Closed 2 s, swinging 1.5 s, open 7 s, swinging back
# 1.5 s: a 12 s cycle. The arm is the hurdle; touching it halts every sweeping barrier.
write("moving_barrier", {
    "name": "MovingBarrier", "tag": "MovingBarrier", "children": [
        {"name": "Post", "position": [0, 0.6, 0], "scale": [0.35, 1.2, 0.35],
         "components": [mesh("cylinder", "#444a52"), box_collider()]},
        {"name": "Arm", "position": [0, 0.9, 0], "children": [
            {"name": "Boom", "tag": "Barrier", "position": [2.3, 0, 0], "scale": [4.2, 0.25, 0.25],
             "components": [mesh("box", "#e23b2e"), box_collider()]}]}],
    "components": [{"type": "Animator", "fields": {
        "clips": [{"name": "Sweep", "wrap": "loop", "tracks": [
            {"path": "Arm", "property": "rotation",
             "keys": [{"time": 0, "value": [0, 0, 0]}, {"time": 2, "value": [0, 0, 0]},
                      {"time": 3.5, "value": [0, -90, 0]}, {"time": 10.5, "value": [0, -90, 0]},
                      {"time": 12, "value": [0, 0, 0]}]}]}]}}]})

# The lift: its deck (tagged "Lift") starts flush with the ground and rises to the height of
# the platform once the car is on it. Origins are at the deck tops, so equal heights mean
# level decks.
write("lift", {
    "name": "LiftShaft", "children": [
        {"name": "Lift", "tag": "Lift", "position": [0, 0, 0], "children": [
            {"name": "Deck", "tag": "NotHurdle", "position": [0, -0.15, 0], "scale": [3.4, 0.3, 9],
             "components": [mesh("box", "#7c858f"), box_collider()]},
            {"name": "Stripes", "tag": "NotHurdle", "position": [0, 0.01, 0], "scale": [3, 1, 8.6],
             "components": [mesh("plane", "#d9b43c", decal=True)]},
            # Only a nose that has come most of the way on starts the lift, so a long car
            # is on it whole.
            {"name": "Sensor", "position": [0, 0.9, 2.75],
             "components": [box_collider(trigger=True, size=[2.4, 1.4, 3.5]),
                            {"type": "LiftPlateform"}]}]}]})

# The deck the lift rises to: a slab on a solid base that reaches down to the ground, so
# a car that drives off the lift at the bottom meets the base's face (a hurdle) instead of
# passing under the deck.
write("plateform", {
    "name": "Plateform", "tag": "Plateform", "position": [0, 3, 0], "children": [
        {"name": "Slab", "tag": "NotHurdle", "position": [0, -0.2, 0], "scale": [12, 0.4, 14],
         "components": [mesh("box", "#8d949c"), box_collider()]},
        {"name": "Base", "position": [0, -1.7, 0], "scale": [12, 2.6, 14],
         "components": [mesh("box", "#6b7178"), box_collider()]}]})

# A garage door that slides up while the player's car is in its trigger. The trigger
# reaches well before and after the door, so it never closes on the car.
write("door", {
    "name": "Door", "children": [
        {"name": "PostLeft", "position": [-2.15, 1.5, 0], "scale": [0.4, 3, 0.5],
         "components": [mesh("box", "#50575f"), box_collider()]},
        {"name": "PostRight", "position": [2.15, 1.5, 0], "scale": [0.4, 3, 0.5],
         "components": [mesh("box", "#50575f"), box_collider()]},
        {"name": "Lintel", "position": [0, 3.25, 0], "scale": [4.7, 0.5, 0.5],
         "components": [mesh("box", "#50575f"), box_collider()]},
        {"name": "Leaf", "position": [0, 1.5, 0], "scale": [3.9, 3, 0.15],
         "components": [mesh("box", "#c7832e"), box_collider()]}],
    "components": [
        box_collider(trigger=True, size=[3.9, 2.5, 16], center=[0, 1.25, 0]),
        {"type": "Animation", "fields": {"clip": "Open", "clips": [
            {"name": "Open", "wrap": "once", "tracks": [
                {"path": "Leaf", "property": "position",
                 "keys": [{"time": 0, "value": [0, 1.5, 0]}, {"time": 1, "value": [0, 4.4, 0]}]}]}]}},
        {"type": "Door", "fields": {"AnimSpeed": 1}}]})

# A spinning sign beside the course.
write("spinner", {
    "name": "Spinner", "children": [
        {"name": "Pole", "position": [0, 1.25, 0], "scale": [0.15, 2.5, 0.15],
         "components": [mesh("cylinder", "#555b63"), box_collider()]},
        {"name": "Sign", "position": [0, 2.9, 0], "scale": [1.6, 0.8, 0.12],
         "components": [mesh("box", "#1f9be0", castShadows=False), box_collider(),
                        {"type": "NosRotate"}]}]})

# Lightning over a night course: the bolt shows for a moment with a thunder clap.
write("lightning", {
    "name": "Storm", "position": [0, 0, 0],
    "components": [{"type": "AudioSource", "fields": {"playOnAwake": False}},
                   {"type": "Lightning", "fields": {
                       "offMin": 5, "offMax": 14, "onMin": 0.05, "onMax": 0.1,
                       "lightning": {"ref": "bolt"},
                       "Thunder": ["thunder1", "thunder2", "thunder3"]}}],
    "children": [
        {"id": "bolt", "name": "lightning", "active": False, "position": [8, 18, 30], "children": [
            {"name": "Bolt0", "position": [0, 0, 0], "rotation": [0, 0, 18], "scale": [0.4, 9, 0.4],
             "components": [mesh("box", "#f4f7ff", castShadows=False), box_collider()]},
            {"name": "Bolt1", "position": [1.6, -8, 0], "rotation": [0, 0, -25], "scale": [0.35, 8, 0.35],
             "components": [mesh("box", "#f4f7ff", castShadows=False), box_collider()]}]}]})

if __name__ == "__main__":
    sys.exit(main(__file__, DOCS))
