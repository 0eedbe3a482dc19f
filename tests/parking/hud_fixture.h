// A small parking level: the HUD canvas with its dialogs, buttons and markers, a car with
// the hurdle judge, a hurdle, a barrier of each kind and the completion object.
#pragma once

#include "engine/physics/physics.h"
#include "engine/render/render.h"
#include "parking/hurdle_judge.h"
#include "parking/parking_fixture.h"
#include "parking/parking_hud.h"

namespace curbside::test {

// Gives the judge and HUD tests a level they can reload and a few short helpers to act on it.
// SetUp writes this text as the scene "gameplay", loads it, runs one frame and empties the log, so
// a test begins with the HUD started and no old lines. The test then calls touch to hand the car a
// contact, runs frames on the engine, and reads the result through shown, colour and the log. The
// dialogs are in the level from the start but inactive, and the buttons wait at y -500, away from
// their markers.
constexpr const char* kHudLevel = R"({"format": 1, "objects": [
  {"id": "hud", "name": "DrivingCanvas", "components": [{"type": "Canvas"},
    {"type": "UIManage", "fields": {
      "pausedialog": {"ref": "pausedialog"}, "comdialog": {"ref": "comdialog"},
      "faileddialog": {"ref": "faileddialog"}, "pauseButton": {"ref": "pauseButton"},
      "next_button": {"ref": "next_button"}, "restart_button": {"ref": "restart_button"},
      "home_button": {"ref": "home_button"}, "next_buttonpos": {"ref": "next_buttonpos"},
      "restart_buttonpos": {"ref": "restart_buttonpos"}, "home_buttonpos": {"ref": "home_buttonpos"},
      "fail_restart_button": {"ref": "fail_restart_button"},
      "fail_home_button": {"ref": "fail_home_button"},
      "fail_restart_buttonpos": {"ref": "fail_restart_buttonpos"},
      "fail_home_buttonpos": {"ref": "fail_home_buttonpos"},
      "failReason": {"ref": "failReason"}}}],
   "children": [
    {"id": "pauseButton", "name": "pauseButton", "active": false},
    {"id": "pausedialog", "name": "pausedialog", "active": false},
    {"id": "comdialog", "name": "comdialog", "active": false, "children": [
      {"id": "next_button", "name": "next_button", "position": [0, -500, 0]},
      {"id": "restart_button", "name": "restart_button", "position": [-400, -500, 0]},
      {"id": "home_button", "name": "home_button", "position": [400, -500, 0]},
      {"id": "next_buttonpos", "name": "next_buttonpos", "position": [0, 60, 0]},
      {"id": "restart_buttonpos", "name": "restart_buttonpos", "position": [0, -40, 0]},
      {"id": "home_buttonpos", "name": "home_buttonpos", "position": [0, -140, 0]}]},
    {"id": "faileddialog", "name": "faileddialog", "active": false, "children": [
      {"id": "failReason", "name": "failReason", "components": [{"type": "Text"}]},
      {"id": "fail_restart_button", "name": "fail_restart_button", "position": [-400, -500, 0]},
      {"id": "fail_home_button", "name": "fail_home_button", "position": [400, -500, 0]},
      {"id": "fail_restart_buttonpos", "name": "fail_restart_buttonpos", "position": [0, 40, 0]},
      {"id": "fail_home_buttonpos", "name": "fail_home_buttonpos", "position": [0, -70, 0]}]}]},
  {"name": "Car", "tag": "Player", "position": [0, 1, 0], "components": [
    {"type": "Rigidbody", "fields": {"useGravity": false}},
    {"type": "BoxCollider", "fields": {"size": [1.6, 1, 3.5]}},
    {"type": "DetectCarCollusion", "fields": {"buzzerSound": "buzzer"}}]},
  {"name": "Ground", "tag": "NotHurdle", "position": [0, -50, 0],
   "components": [{"type": "BoxCollider", "fields": {"size": [200, 1, 200]}}]},
  {"name": "Cone", "position": [20, 0, 0], "components": [
    {"type": "MeshRenderer", "fields": {"mesh": "cone", "material": "cone", "color": "#f26b1d"}}]},
  {"name": "OtherCone", "position": [24, 0, 0], "components": [
    {"type": "MeshRenderer", "fields": {"mesh": "cone", "material": "cone", "color": "#f26b1d"}}]},
  {"name": "RedPost", "position": [30, 0, 0], "components": [
    {"type": "MeshRenderer", "fields": {"mesh": "box", "color": [1, 0, 0, 1]}}]},
  {"name": "Target", "tag": "LevelComplete", "position": [-20, 0, 0]},
  {"name": "Sweeper", "tag": "MovingBarrier", "position": [40, 0, 0], "components": [
    {"type": "Animator", "fields": {"clips": [{"name": "Sweep", "wrap": "loop", "tracks": [
      {"path": "", "property": "rotation",
       "keys": [{"time": 0, "value": [0, 0, 0]}, {"time": 4, "value": [0, 90, 0]}]}]}]}}],
   "children": [{"name": "Boom", "tag": "Barrier"}]},
  {"name": "Blocker", "tag": "UpDownBarrier", "position": [50, 1, 0],
   "components": [{"type": "UpDownBarrier"}]},
  {"name": "Blocker2", "tag": "UpDownBarrier", "position": [55, 1, 0],
   "components": [{"type": "UpDownBarrier"}]}
]})";

// Stands in for the ad manager, which lives on an object that survives scene loads.
class FakeAdManager : public Component {
  public:
    // Tests that reload the level set this back to 0 by hand, because a manager marked to survive
    // loads keeps its count.
    int interstitials = 0;
    // The HudTest constructor registers this under its name, so a caller can ask for it without
    // knowing the type.
    void ShowInterstitial() { ++interstitials; }
};

// GoogleTest builds a new fixture for each test, so the engine and its store are not shared
// between tests. Within one test both last through every further call to SetUp.
class HudTest : public ::testing::Test {
  protected:
    // Registering the component type belongs here and not in SetUp, which some tests call several
    // times on the same engine.
    HudTest() {
        t.engine()
            .components()
            .add<FakeAdManager>("AdManager")
            .operation("ShowInterstitial", &FakeAdManager::ShowInterstitial);
    }
    // Also called from inside tests to get an undecided judge and an untouched level. It writes no
    // store keys, so a test that reloads must set the ones it depends on.
    void SetUp() override {
        t.write_scene("gameplay", kHudLevel);
        t.write_scene("MainMenu", R"({"format": 1, "objects": []})");
        ASSERT_FALSE(t.engine().load_scene_now("gameplay"));
        // The level has pauseButton inactive, and the HUD shows it when it starts, which takes a
        // frame.
        t.frames(1);
        // Some tests compare the whole list of new lines, so those from loading must be gone
        // first.
        t.engine().log().take_new();
    }
    // The contact is delivered directly, so nothing has to move or even have a collider: Cone has
    // none. The judge acts before this returns, and the frames a test runs next count from the
    // contact.
    void touch(const char* name) {
        deliver_contact(t.named("Car"), t.named(name), Hook::CollisionEnter, 1);
    }
    // Works for dialogs because find_named passes over inactive objects.
    bool shown(const char* name) { return t.scene().find_named(name) != nullptr; }
    // The named object must have a MeshRenderer, since the pointer is used unchecked.
    Color colour(const char* name) { return t.named(name).get<MeshRenderer>()->color(); }
    // Looked up on each call because a scene load replaces the object. Don't keep the reference
    // across a load.
    UIManage& hud() { return *t.named("DrivingCanvas").get<UIManage>(); }
    DetectCarCollusion& judge() { return *t.named("Car").get<DetectCarCollusion>(); }
    // Matches whole lines, not parts of them. It takes the lines as an argument because take_new
    // hands them out once, and tests often count several texts in one batch.
    long count_log(const std::vector<std::string>& lines, const std::string& line) {
        return std::count(lines.begin(), lines.end(), line);
    }

    ParkingEngine t;
};

}  // namespace curbside::test
