#!/usr/bin/env python3
"""Writes the parking run's scene "gameplay" (assets/scenes/gameplay.json) and its UI
templates (assets/templates/parking/ui/*.json).

    tools/author_gameplay_scene.py          # writes the files
    tools/author_gameplay_scene.py --check  # fails when a file differs from what it would write

Objects held by a component field are named after the field ("comdialog"), objects of a
list field after the field and index, and buttons that no field holds after their dialog's
field and operation ("pausedialog_resume"): scripted sessions find them by those names.
"""
import sys

from authoring import Documents, main, rect

LEVELS = 30
SPARKS = 6  # each a draw call while it flies, for half a second after a hit
CARS = 7
DOCS = Documents()
write = DOCS.write


def image(color, sprite=None, target=True):
    fields = {"color": color}
    if sprite:
        fields["sprite"] = sprite
    if not target:
        fields["raycastTarget"] = False
    return {"type": "Image", "fields": fields}


def text(value, size=32, color="#ffffff", bold=False):
    fields = {"text": value, "size": size, "color": color}
    if bold:
        fields["bold"] = True
    return {"type": "Text", "fields": fields}


def bind(ref, component, operation):
    return {"ref": ref, "component": component, "operation": operation}


# A rounded button with a label; an instance gives its name, place, colour, label and what
# it does.
write("templates/parking/ui/dialog_button.json", {"format": 1, "root": {
    "name": "Button", "components": [
        rect(size=(260, 74)), image("#2f8f5b", "rounded"), {"type": "Button"}],
    "children": [{"name": "Label", "components": [rect(size=(240, 60)), text("Button", 30, bold=True)]}]}})


def button(name, ref_of_hud, operation, label, position, color="#2f8f5b", component="UIManage",
           extra=None):
    clicks = [bind(ref_of_hud, component, operation)]
    if extra:
        clicks.append(extra)
    return {"id": name, "name": name, "template": "parking/ui/dialog_button",
            "position": [position[0], position[1], 0],
            "components": [image(color, "rounded"), {"type": "Button", "fields": {"onClick": clicks}}],
            "overrides": {"Label": {"components": [text(label, 30, bold=True)]}}}


def marker(name, position):
    return {"id": name, "name": name, "position": [position[0], position[1], 0],
            "components": [rect(size=(10, 10))]}


def dialog(name, title, title_color, children, panel_y=20, panel_height=520):
    return {"id": name, "name": name, "active": False,
            "components": [rect(stretch=True, size=(0, 0)), image([0.02, 0.04, 0.08, 0.62])],
            "children": [
                {"name": name + "Panel", "position": [0, panel_y, 0],
                 "components": [rect(size=(560, panel_height)), image([0.1, 0.13, 0.18, 0.94], "rounded", False)],
                 "children": [
                     {"name": name + "Title", "position": [0, panel_height // 2 - 60, 0],
                      "components": [rect(size=(520, 80)), text(title, 52, title_color, True)]}]},
            ] + children}


def line(name, position, value, size, color, bold=False, active=True, width=520):
    o = {"id": name, "name": name, "position": [0, position, 0],
         "components": [rect(size=(width, size + 14)), text(value, size, color, bold)]}
    if not active:
        o["active"] = False
    return o


hud = "DrivingCanvas"

# Buttons wait below the screen and fly in to their markers when a dialog opens. Above them
# the run's rewards (filled by ParkingRewards): the stars, the coins counting up, the balance
# and the stars' rule by the course's par, then the time against the course's best. The
# panel's top stays clear of the banner at the top of the screen.
comdialog = dialog("comdialog", "Parked!", "#7cf0b0", [
    line("comdialogStars", 166, "", 64, "#ffd23f", True),
    line("comdialogCoins", 108, "", 40, "#ffe14d", True),
    line("comdialogBalance", 68, "", 28, "#e8eef8"),
    line("comdialogTime", 34, "", 24, "#aab6c8"),
    line("comdialogAllDone", -30, "All 30 courses done!", 30, "#7cf0b0", True, active=False),
    button("next_button", hud, "next", "Next level", (0, -560)),
    button("restart_button", hud, "restart", "Play again", (-420, -560), "#3a6ea5"),
    button("home_button", hud, "mainMenu", "Main menu", (420, -560), "#6b7280"),
    marker("next_buttonpos", (0, -80)),
    marker("restart_buttonpos", (0, -164)),
    marker("home_buttonpos", (0, -248)),
    # The drive's time against the course's best, in the line kept for it under the time.
    {"id": "comdialogGhostTime", "name": "comdialogGhostTime", "position": [0, 2, 0],
     "components": [rect(size=(520, 40)), text("", 26, "#cfe3ff")]},
], panel_y=-12, panel_height=586)
faileddialog = dialog("faileddialog", "Level failed", "#ff8a80", [
    # Empty for a hurdle; says "Off the course" when the car left the course.
    {"id": "faileddialogReason", "name": "faileddialogReason", "position": [0, 130, 0],
     "components": [rect(size=(520, 50)), text("", 30, "#ffe14d")]},
    button("fail_restart_button", hud, "restart", "Try again", (-420, -520), "#3a6ea5"),
    button("fail_home_button", hud, "mainMenu", "Main menu", (420, -520), "#6b7280"),
    marker("fail_restart_buttonpos", (0, 40)),
    marker("fail_home_buttonpos", (0, -70)),
])
pausedialog = dialog("pausedialog", "Paused", "#ffffff", [
    button("pausedialog_resume", hud, "resume", "Resume", (0, 90)),
    button("pausedialog_restart", hud, "restart", "Restart", (0, 0), "#3a6ea5"),
    button("pausedialog_ShowMe", hud, "resume", "Show me", (0, -90), "#8a5cc2",
           extra=bind("Autopilot", "Autopilot", "ShowMe")),
    button("pausedialog_mainMenu", hud, "mainMenu", "Main menu", (0, -180), "#6b7280"),
    # The ghost car's switch, below the panel; its label says whether the ghost shows.
    button("pausedialog_ghosts", "LevelManager", "ToggleGhosts", "Ghost car: on", (0, -290),
           "#44505f", component="GhostRun"),
])

controls = [
    {"id": "steeringWheel", "name": "steeringWheel", "position": [190, 170, 0],
     "components": [rect((0, 0), (250, 250)), image([1, 1, 1, 0.85], "wheel"), {"type": "SteeringWheel"}]},
    {"id": "leftButton", "name": "leftButton", "position": [110, 110, 0],
     "components": [rect((0, 0), (130, 130)), image([1, 1, 1, 0.8], "arrow-left"), {"type": "HoldButton"}]},
    {"id": "rightButton", "name": "rightButton", "position": [270, 110, 0],
     "components": [rect((0, 0), (130, 130)), image([1, 1, 1, 0.8], "arrow-right"), {"type": "HoldButton"}]},
    {"id": "accelerator", "name": "accelerator", "position": [-110, 130, 0],
     "components": [rect((1, 0), (120, 180)), image([0.55, 0.95, 0.6, 0.9], "pedal"), {"type": "HoldButton"}]},
    {"id": "brake", "name": "brake", "position": [-250, 110, 0],
     "components": [rect((1, 0), (120, 140)), image([0.95, 0.55, 0.5, 0.9], "pedal"), {"type": "HoldButton"}]},
    {"name": "DrivingControls", "components": [{"type": "DrivingControls", "fields": {
        "target": "Player",
        "steeringWheel": {"ref": "steeringWheel"}, "leftButton": {"ref": "leftButton"},
        "rightButton": {"ref": "rightButton"}, "accelerator": {"ref": "accelerator"},
        "brake": {"ref": "brake"}}}]},
]

canvas = {
    "id": hud, "name": hud,
    "components": [
        {"type": "Canvas", "fields": {"referenceResolution": [1280, 720, 0], "sortOrder": 1}},
        {"type": "UIManage", "fields": {
            "pausedialog": {"ref": "pausedialog"}, "comdialog": {"ref": "comdialog"},
            "faileddialog": {"ref": "faileddialog"}, "pauseButton": {"ref": "pauseButton"},
            "next_button": {"ref": "next_button"}, "restart_button": {"ref": "restart_button"},
            "home_button": {"ref": "home_button"},
            "next_buttonpos": {"ref": "next_buttonpos"},
            "restart_buttonpos": {"ref": "restart_buttonpos"},
            "home_buttonpos": {"ref": "home_buttonpos"},
            "fail_restart_button": {"ref": "fail_restart_button"},
            "fail_home_button": {"ref": "fail_home_button"},
            "fail_restart_buttonpos": {"ref": "fail_restart_buttonpos"},
            "fail_home_buttonpos": {"ref": "fail_home_buttonpos"},
            "failReason": {"ref": "faileddialogReason"}}},
        {"type": "ParkingRewards", "fields": {
            "starsText": {"ref": "comdialogStars"}, "coinsText": {"ref": "comdialogCoins"},
            "balanceText": {"ref": "comdialogBalance"}, "parText": {"ref": "comdialogTime"},
            "allDoneText": {"ref": "comdialogAllDone"}}},
        {"type": "HitFeedback", "fields": {
            "hitText": {"ref": "hitText"}, "flash": {"ref": "hitFlash"},
            "sparks": [{"ref": "HitSpark%d" % i} for i in range(SPARKS)]}}],
    "children": controls + [
        {"id": "pauseButton", "name": "pauseButton", "position": [-60, -60, 0],
         "components": [rect((1, 1), (84, 84)), image([0.1, 0.13, 0.18, 0.8], "rounded"),
                        {"type": "Button", "fields": {"onClick": [bind(hud, "UIManage", "pause")]}}],
         "children": [{"name": "pauseButtonBars", "components": [rect(size=(60, 60)), text("II", 40, bold=True)]}]},
        # The top view, as the C key gives it.
        {"id": "viewButton", "name": "viewButton", "position": [-160, -60, 0],
         "components": [rect((1, 1), (96, 84)), image([0.1, 0.13, 0.18, 0.8], "rounded"),
                        {"type": "Button", "fields": {"onClick": [bind("MainCamera", "ChaseCamera", "ToggleView")]}}],
         "children": [{"name": "viewButtonLabel", "components": [rect(size=(90, 60)), text("VIEW", 26, bold=True)]}]},
        {"name": "LevelNumber", "position": [120, -48, 0],
         "components": [rect((0, 1), (220, 60)), image([0.1, 0.13, 0.18, 0.7], "rounded", False),
                        text("Level", 32, bold=True), {"type": "LevelNumberLabel"}]},
        # The mission message runs along the bottom, clear of the top banner and the dialogs.
        {"id": "missionText", "name": "missionText", "position": [0, 60, 0],
         "components": [rect((0.5, 0), (620, 56)), text("", 30, "#ffe9a8", True)]},
        {"name": "Mission", "components": [
            {"type": "LevelText", "fields": {"missionText": {"ref": "missionText"}}}]},
        # A hurdle contact: what was hit, under the level number and clear of the banner,
        # and a red flash over the screen; both start hidden.
        {"id": "hitFlash", "name": "hitFlash", "active": False,
         "components": [rect(stretch=True, size=(0, 0)), image([1, 0.15, 0.1, 0.45], target=False)]},
        {"id": "hitText", "name": "hitText", "active": False, "position": [0, -120, 0],
         "components": [rect((0.5, 1), (420, 64)), image([0.1, 0.13, 0.18, 0.85], "rounded", False),
                        text("Hit", 36, "#ff8a80", True)]},
        pausedialog, comdialog, faileddialog,
    ]}

scene = {"format": 1, "objects": [
    {"id": "LevelManager", "name": "LevelManager", "components": [
        {"type": "AudioSource", "fields": {"clip": "music", "loop": True, "volume": 0.45}},
        {"type": "LevelManager", "fields": {
            "levelPrefabs": [{"template": "parking/levels/level%02d" % (i + 1)} for i in range(LEVELS)],
            "carsPrefabs": [{"template": "cars/car%d" % i} for i in range(CARS)]}},
        # Records the player's drive and drives the course's best one as a ghost.
        {"type": "GhostRun", "fields": {"timeText": {"ref": "comdialogGhostTime"},
                                        "switchLabel": {"ref": "pausedialog_ghosts/Label"}}}]},
    # A longer car than 4.5 m pulls the camera back and up by as much; the top view keeps
    # the bay in the picture with the car.
    {"id": "MainCamera", "name": "Main Camera", "tag": "MainCamera", "position": [0, 4, -8], "components": [
        {"type": "Camera", "fields": {"fieldOfView": 60}},
        {"type": "ChaseCamera", "fields": {"target": "Player", "distance": 7.5, "height": 3.4,
                                            "topHeight": 24, "fitLength": 4.5,
                                            "topFocus": "LevelComplete"}}]},
    {"name": "GuidanceArrow", "components": [{"type": "GuidanceArrow"}], "children": [
        {"name": "ArrowShaft", "position": [0, 0, -0.45], "scale": [0.34, 0.12, 0.9],
         "components": [{"type": "MeshRenderer", "fields": {"mesh": "box", "color": "#ffe03a", "castShadows": False,
                                                           "emissive": True}}]},
        {"name": "ArrowHead", "position": [0, 0, 0.3], "rotation": [90, 0, 0], "scale": [0.8, 0.7, 0.14],
         "components": [{"type": "MeshRenderer", "fields": {"mesh": "cone", "color": "#ffe03a", "castShadows": False,
                                                            "emissive": True}}]}]},
    {"id": "Autopilot", "name": "Autopilot", "components": [{"type": "Autopilot"}]},
] + [
    {"id": "HitSpark%d" % i, "name": "HitSpark%d" % i, "active": False, "scale": [0.14, 0.14, 0.14],
     "components": [{"type": "MeshRenderer", "fields": {"mesh": "box", "color": "#ffe680", "castShadows": False}}]}
    for i in range(SPARKS)
] + [
    {"name": "ParkingKeys", "components": [{"type": "ParkingKeys", "fields": {"hud": {"ref": hud}}}]},
    {"name": "ScreenCap", "components": [{"type": "ScreenCap"}]},
    {"name": "Focus", "components": [{"type": "ApplicationFocus", "fields": {
        "onFocusLost": [bind("ParkingKeysRef", "ParkingKeys", "pauseIfDriving")]}}]},
    canvas,
]}
# The focus binding names the keys object by id.
next(o for o in scene["objects"] if o["name"] == "ParkingKeys")["id"] = "ParkingKeysRef"
write("scenes/gameplay.json", scene)

if __name__ == "__main__":
    sys.exit(main(__file__, DOCS))
