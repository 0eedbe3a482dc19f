// A small passenger-run world for the component tests: the game's components, a progress
// store in memory, the HUD's dashboard reading a car whose speed the test sets through its
// body; contacts come by hand from support/contacts.h.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "passenger/passenger_hud.h"
#include "state/progress_store.h"
#include "support/contacts.h"
#include "support/test_engine.h"

namespace curbside::test {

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

    // Sets the car moving forward at `kmh`; the dashboard reads it until the next physics
    // step, so contacts delivered by hand see exactly that speed.
    void set_speed(float kmh);

    // The HUD canvas with its dialogs, as the passenger scene has it, plus `extra` objects.
    void load_run(const std::string& extra_objects);

    TestEngine t;
    std::unique_ptr<ProgressStore> store_;
};

}  // namespace curbside::test
