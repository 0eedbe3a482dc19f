/*
 * Prepares an engine for the passenger tests and lets them act on it and read results by object
 * name. The constructor registers the components, provides an in-memory store and writes the
 * templates of the delivered passengers. A test then calls load_run, which puts its own objects
 * beside a complete HUD, and only after that can the HUD, the labels and the car be used.
 */
#include "passenger/passenger_fixture.h"

#include "engine/anim/animation.h"
#include "engine/audio/audio.h"
#include "engine/engine_setup.h"
#include "engine/physics/physics.h"
#include "engine/physics/vehicle.h"
#include "engine/ui/ui.h"
#include "passenger/passenger_registry.h"

namespace curbside::test {

PassengerWorld::PassengerWorld() : store_(ProgressStore::in_memory()) {
    register_passenger_components(engine().components());
    engine().provide<ProgressStore>(store_.get());
    // These members are static and outlive a world, so values left by an earlier test would leak
    // into this one. The destructor clears them again for tests that don't use this class.
    UIManager::charactorname.clear();
    UIManager::leveltime = 0;
    UIManager::timercheck = false;
    // The HUD that load_run builds refers to these as dropped1 to dropped4, so they must exist
    // before any load.
    for (const char* name : {"1", "2", "3", "4"}) {
        std::string n = name;
        t.write_template("dropped" + n, R"({"format": 1, "root": {"name": "Dropped)" + n +
                                            R"(", "tag": "Charactor", "position": [0, 0, 40],
            "components": [{"type": "CharactorDrop", "fields": {"speed": 2}},
              {"type": "Animator", "fields": {"parameters": ["Move", "MoveFalse"]}}]}})");
    }
}

PassengerWorld::~PassengerWorld() {
    UIManager::charactorname.clear();
    UIManager::leveltime = 0;
    UIManager::timercheck = false;
}

std::string PassengerWorld::text(std::string_view name) {
    Object* o = named(name);
    // A missing label gives a readable text instead of a crash, and can't be confused with a label
    // that is empty.
    return o && o->get<Text>() ? o->get<Text>()->text : "<no label " + std::string(name) + ">";
}

UIManager& PassengerWorld::hud() {
    return *named("DrivingCanvas")->get<UIManager>();
}

std::string PassengerWorld::moves(std::string_view name) {
    Object* o = named(name);
    auto* animator = o ? o->get<Animator>() : nullptr;
    if (!animator) {
        return "<no animator on " + std::string(name) + ">";
    }
    // Both flags go into one string, so a single comparison checks the pair and a failure prints
    // both, for example "Move=1 MoveFalse=0".
    return std::string("Move=") + (animator->get_bool("Move") ? "1" : "0") +
           " MoveFalse=" + (animator->get_bool("MoveFalse") ? "1" : "0");
}

bool PassengerWorld::audio_paused() {
    return engine().subsystem<AudioSystem>().paused();
}

void PassengerWorld::set_speed(float kmh) {
    Object* car = t.scene().find_with_tag("Player");
    ASSERT_NE(car, nullptr);
    // Dividing by 3.6 turns km/h into m/s, so 3.6 km/h moves the car forward at 1 m/s.
    car->get<Rigidbody>()->set_velocity(car->forward() * (kmh / 3.6f));
    // Compared exactly on purpose: tests tell 1.0 from 1.01 km/h, so a speed that rounding shifts
    // on the way must fail here and not blur the limit.
    ASSERT_EQ(car->get<CarController>()->speed_kmh(), kmh);
}

void PassengerWorld::load_run(const std::string& extra_objects) {
    std::string hud = R"({"format": 1, "objects": [
      {"id": "canvas", "name": "DrivingCanvas", "tag": "CanvasUI", "components": [
        {"type": "AudioSource", "fields": {"clip": "music", "loop": true}},
        {"type": "Dashboard"},
        {"type": "UIManager", "fields": {
          "CompleteDialog": {"ref": "canvas/CompleteDialog"},
          "Timer": {"ref": "canvas/Timer"},
          "CompletedTime": {"ref": "canvas/CompleteDialog/CompletedTime"},
          "Scorecount": {"ref": "canvas/CompleteDialog/Scorecount"},
          "PauseDialog": {"ref": "canvas/PauseDialog"},
          "Loading": {"ref": "canvas/Loading"},
          "GameOver": {"ref": "canvas/GameOver"},
          "GameOverDialog": {"ref": "canvas/GameOverDialog"},
          "KnocksReason": {"ref": "canvas/GameOverDialog/Knocks"},
          "HitReason": {"ref": "canvas/GameOverDialog/Hit"},
          "ScoreAnimation": {"ref": "canvas/ScoreAnimation"},
          "Charactor1": {"template": "dropped1"},
          "Charactor2": {"template": "dropped2"},
          "Charactor3": {"template": "dropped3"},
          "Charactor4": {"template": "dropped4"}}}],
       "children": [
        {"name": "Timer", "components": [{"type": "Text"}]},
        {"name": "Healthbar", "components": [{"type": "Image"}]},
        {"name": "CompleteDialog", "active": false, "children": [
          {"name": "CompletedTime", "components": [{"type": "Text"}]},
          {"name": "Scorecount", "components": [{"type": "Text"}]}]},
        {"name": "PauseDialog", "active": false},
        {"name": "Loading", "active": false},
        {"name": "GameOver", "active": false},
        {"name": "GameOverDialog", "active": false, "children": [
          {"name": "Knocks"}, {"name": "Hit", "active": false}]},
        {"name": "ScoreAnimation", "active": false}]})";
    // The HUD text leaves the list of objects open, and this closes it. The extra objects must be
    // separated by commas, with none at either end; an empty string gives a scene with the HUD
    // alone.
    std::string scene = hud + (extra_objects.empty() ? "" : ",\n" + extra_objects) + "]}";
    t.load_inline(scene);
    t.frames(1);
}

}  // namespace curbside::test
