// The scene "gameplay" as shipped: the car's settings from the store, and losing the
// window's focus, which pauses a level as its pause button would, never a result dialog.
#include <gtest/gtest.h>

#include <memory>

#include "engine/app/app.h"
#include "engine/core/engine.h"
#include "engine/core/object.h"
#include "engine/physics/vehicle.h"
#include "game_registry.h"
#include "parking/hurdle_judge.h"
#include "platform/headless/headless_app.h"
#include "state/progress_store.h"

namespace curbside::test {
namespace {

// Loads the shipped scene headless with an in-memory store and checks what the car, the dialogs
// and the clock make of stored settings, focus changes and keys. SetUp prepares the engine,
// provides the store, picks level 1 and calls load(), which tests call again after writing a
// setting so that a fresh scene starts with it. Input and focus changes take effect through the
// frames run after them.
class GameplaySceneTest : public ::testing::Test {
  protected:
    void SetUp() override {
        set_up_game(engine);
        engine.provide<ProgressStore>(store.get());
        store->write("Levelno", 1);
        load();
    }
    void load() {
        // A false result means the scene loaded. A failed ASSERT leaves load() only, so the
        // calling test would still go on.
        ASSERT_FALSE(engine.load_scene_now("gameplay"));
        app.run_frames(2);
    }
    // Looks the car up on every call because load() replaces the scene; don't keep the reference
    // across a load.
    CarController& controller() {
        return *engine.scene().find_with_tag("Player")->get<CarController>();
    }
    bool shown(const char* name) { return engine.scene().find_named(name) != nullptr; }

    // Must stay above the engine: members are destroyed in reverse order, and the engine holds a
    // raw pointer to this store.
    std::unique_ptr<ProgressStore> store = ProgressStore::in_memory();
    Engine engine{EngineConfig{CURBSIDE_ASSETS_DIR, 1}};
    HeadlessApp app{engine};
};

TEST_F(GameplaySceneTest, SteeringModeFollowsVehicleController) {
    struct Case {
        int value;
        bool tilt, wheel;
    };
    // 0 gives the wheel, 1 neither mode, 2 tilt. The 7 stands for a value out of range, which must
    // act like 0.
    for (const Case& c : {Case{0, false, true}, Case{1, false, false}, Case{2, true, false},
                          Case{7, false, true}}) {
        store->write("vehicleController", c.value);
        load();
        EXPECT_EQ(controller().tilt_steering(), c.tilt) << c.value;
        EXPECT_EQ(controller().steering_wheel(), c.wheel) << c.value;
    }
}

TEST_F(GameplaySceneTest, TheNineSoundLimitsGoToZeroAndBackToTheProfile) {
    auto judge = [&] { return engine.scene().find_with_tag("Player")->get<DetectCarCollusion>(); };
    // Silence is sampled through two of the nine limits; after carsoundOn() all nine are compared.
    judge()->carsound();
    CarSoundLimits off = controller().sound_limits();
    EXPECT_EQ(off.engine_pitch_max, 0);
    EXPECT_EQ(off.crash_volume_max, 0);
    judge()->carsoundOn();
    CarSoundLimits on = controller().sound_limits();
    const CarSoundLimits& p = kCarSoundProfile;
    EXPECT_FLOAT_EQ(on.engine_pitch_min, 0.44f);
    EXPECT_FLOAT_EQ(on.engine_pitch_max, 1.57f);
    EXPECT_FLOAT_EQ(on.engine_volume_min, 0.05f);
    EXPECT_FLOAT_EQ(on.engine_volume_max, 0.51f);
    EXPECT_FLOAT_EQ(on.gear_shift_volume_max, 0.3f);
    EXPECT_FLOAT_EQ(on.skid_volume_max, 0.2f);
    EXPECT_FLOAT_EQ(on.crash_volume_max, 0.59f);
    EXPECT_FLOAT_EQ(on.wind_volume_max, 0.25f);
    EXPECT_FLOAT_EQ(on.brake_volume_max, p.brake_volume_max);

    // Here 1 means sound off, and the reload shows that the setting counts without any call to
    // carsound().
    store->write("sound", 1);
    load();
    EXPECT_EQ(controller().sound_limits().engine_volume_max, 0) << "silent from the start";
}

TEST_F(GameplaySceneTest, LosingTheFocusPausesTheLevel) {
    engine.subsystem<App>().set_focus(false);
    app.run_frame();
    EXPECT_TRUE(shown("pausedialog"));
    EXPECT_EQ(engine.clock().time_scale(), 0);
    engine.subsystem<App>().set_focus(true);
    app.run_frame();
    EXPECT_TRUE(shown("pausedialog")) << "the player resumes, not the window";
}

TEST_F(GameplaySceneTest, AResultDialogIsNeverPaused) {
    engine.scene().find_with_tag("Player")->set_position({0, 0, 27.5f});
    // These frames give the level time to open its result dialog, which the next line requires
    // before the focus is taken away.
    app.run_frames(130);
    ASSERT_TRUE(shown("comdialog"));
    engine.subsystem<App>().set_focus(false);
    app.run_frame();
    EXPECT_FALSE(shown("pausedialog"));
    EXPECT_EQ(engine.clock().time_scale(), 1);
}

// The level's keys: Escape pauses and closes the pause as its resume button would, R starts
// the course again; frames without a key change nothing.
TEST_F(GameplaySceneTest, EscapePausesAndResumesAndRStartsTheCourseAgain) {
    // One frame with the key down and one with it up, so that a second tap of the same key counts
    // as a new press.
    auto tap = [&](const char* key) {
        engine.input().key_down(key);
        app.run_frame();
        engine.input().key_up(key);
        app.run_frame();
    };
    app.run_frames(10);
    EXPECT_FALSE(shown("pausedialog"));
    EXPECT_EQ(engine.clock().time_scale(), 1);
    tap("escape");
    EXPECT_TRUE(shown("pausedialog"));
    EXPECT_EQ(engine.clock().time_scale(), 0);
    tap("escape");
    EXPECT_FALSE(shown("pausedialog"));
    EXPECT_EQ(engine.clock().time_scale(), 1);

    // An ObjectRef turns false once its object is gone, which is how the restart is detected; a
    // plain pointer would dangle.
    ObjectRef car = engine.scene().find_with_tag("Player");
    app.run_frames(10);
    EXPECT_TRUE(car) << "no key, no restart";
    tap("r");
    EXPECT_FALSE(car) << "the course was loaded again";
    EXPECT_TRUE(engine.scene().find_with_tag("Player"));
}

}  // namespace
}  // namespace curbside::test
