// A small passenger-run world for the component tests: the game's components, a progress
// store in memory, a stand-in car whose speed the test sets through the vehicle interface,
// and contacts delivered by hand as the physics world would deliver them after a step.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "passenger/passenger_hud.h"
#include "platform/component_dispatch.h"
#include "platform/vehicle_interface.h"
#include "state/progress_store.h"
#include "support/test_engine.h"

namespace curbside::test {

// The player's car as the passenger run sees it: a vehicle with a speed.
class StandInCar : public Component, public DrivenVehicle {
  public:
    float kmh = 0;
    void set_input(const DrivingInput&) override {}
    bool tilt_steering() const override { return false; }
    bool steering_wheel() const override { return false; }
    float speed_kmh() const override { return kmh; }
    CarSoundState sound_state() const override { return {}; }
};

enum class Hook { CollisionEnter, CollisionExit, TriggerEnter, TriggerStay, TriggerExit };

class PassengerWorld : public ::testing::Test {
  protected:
    PassengerWorld();
    ~PassengerWorld() override;

    Engine& engine() { return t.engine(); }
    ProgressStore& store() { return *store_; }
    Object* named(std::string_view name) { return t.scene().find_named(name); }
    bool shown(std::string_view name) { return named(name) != nullptr; }
    std::string text(std::string_view name);
    UIManager& hud();
    // The passenger's animator parameters: "Move=1 MoveFalse=0".
    std::string moves(std::string_view name);
    bool audio_paused();

    // Tells every running component of `receiver` about a contact with `other`.
    void contact(Object& receiver, Object& other, Hook hook);
    // The car's speed on the dashboard, in km/h.
    void set_speed(float kmh);

    // The HUD canvas with its dialogs, as the passenger scene has it, plus `extra` objects.
    void load_run(const std::string& extra_objects);

    TestEngine t;
    std::unique_ptr<ProgressStore> store_;
};

}  // namespace curbside::test
