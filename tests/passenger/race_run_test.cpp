// The shipped race, played through: the 3-2-1 start holds the player's car and every rival,
// the HUD shows the player's place, a player who sits at the start loses to all three
// rivals, the autopilot (a player who drives the line) wins or places, only first is told
// "Race won!", Pause then Restart runs the race again, and a race never unlocks a level.
#include <gtest/gtest.h>

#include "engine/core/engine.h"
#include "engine/physics/vehicle.h"
#include "engine/ui/ui.h"
#include "game_registry.h"
#include "passenger/autopilot.h"
#include "passenger/race_director.h"
#include "passenger/rival_racer.h"
#include "platform/headless/headless_app.h"
#include "state/keys.h"
#include "state/progress_store.h"

namespace curbside::test {
namespace {

// Plays the shipped race scene in a headless app with a fixed seed, so each test sees the same
// race. The constructor registers the game's components and fills the store, load() opens the
// scene, and the tests then step frames until a moment in the countdown or until the result dialog
// shows. The stored level, unlock and earnings act as sentinels that a race must leave alone.
// Settings such as the vehicle have to be stored before load().
class RaceRunTest : public ::testing::Test {
  protected:
    RaceRunTest()
        : store(ProgressStore::in_memory()),
          engine(EngineConfig{CURBSIDE_ASSETS_DIR, 5}),
          app(engine) {
        set_up_game(engine);
        engine.provide<ProgressStore>(store.get());
        store->write(keys::kLevelno, 4);
        // Equal to the level on purpose: completing level 4 as a passenger run would raise this to
        // 5, so an unchanged 4 shows that the race did not unlock.
        store->write(keys::kUnlock, 4);
        store->write(keys::kEarning, 120);
        store->write(keys::kLevelskin, 2);
    }
    // A failed ASSERT returns from this helper only, so the calling test goes on after it.
    void load() {
        ASSERT_EQ(engine.load_scene_now("GamePlayseen"), std::nullopt);
        app.run_frames(1);
    }
    Object* named(std::string_view name) { return engine.scene().find_named(name); }
    std::string text(std::string_view name) {
        Object* o = named(name);
        auto* t = o ? o->get<Text>() : nullptr;
        return t ? t->text : "<none>";
    }
    Object* car() { return engine.scene().find_with_tag("Player"); }
    // Dereferences the director directly, so it may be called only once the race scene is loaded.
    RaceDirector& race() { return *race_director(engine); }
    // Runs frames until the race's result shows, at most `seconds` of game time.
    bool run_to_result(double seconds) {
        // At 60 frames per game second, a limit of 240 s is 14400 frames; the loop ends early once
        // the result shows.
        for (long f = 0; f < static_cast<long>(seconds * 60) && !named("RaceResult"); ++f) {
            app.run_frame();
        }
        return named("RaceResult") != nullptr;
    }
    // Compares progress along the course instead of raw positions, as the course need not run
    // along one axis. A rival level with the line does not count yet.
    int rivals_finished() {
        int n = 0;
        for (Object* r : engine.scene().find_all_with_tag("EnemyVehicle")) {
            n += race().progress_of(r->position()) >
                         race().progress_of(named("FinishLine")->position())
                     ? 1
                     : 0;
        }
        return n;
    }

    // Declared before the engine, which is given a raw pointer to it: members are destroyed in
    // reverse order, so the store outlives the engine.
    std::unique_ptr<ProgressStore> store;
    Engine engine;
    HeadlessApp app;
};

TEST_F(RaceRunTest, TheStartHoldsEveryoneUntilGo) {
    load();
    Vec3 start = car()->position();
    std::vector<Vec3> rivals;
    for (Object* r : engine.scene().find_all_with_tag("EnemyVehicle")) {
        rivals.push_back(r->position());
    }
    std::vector<std::string> shown;
    // 175 frames are about 2.9 s, just short of the end of the three-second countdown.
    for (int f = 0; f < 175; ++f) {
        DrivingInput floored;
        floored.throttle = 1;
        car()->get<CarController>()->set_input(floored);  // the player floors it at once
        app.run_frame();
        // Records the label only when it changes, so the list holds the order of the numbers and
        // not one entry per frame.
        if (shown.empty() || shown.back() != text("Countdown")) {
            shown.push_back(text("Countdown"));
        }
    }
    EXPECT_EQ(shown, (std::vector<std::string>{"3", "2", "1"}));
    // The player's car is a physics body and may settle a little, hence the tolerance; the rivals
    // are compared exactly.
    EXPECT_LT(distance(car()->position(), start), 0.1f) << "the player's car is held";
    size_t k = 0;
    for (Object* r : engine.scene().find_all_with_tag("EnemyVehicle")) {
        EXPECT_EQ(r->position(), rivals[k++]) << r->name() << " is held too";
    }
    EXPECT_FALSE(race().started());
    // Another second brings the total to about 3.9 s, long enough to move off while "Go!" is still
    // on screen.
    for (int f = 0; f < 60; ++f) {
        DrivingInput floored;
        floored.throttle = 1;
        car()->get<CarController>()->set_input(floored);
        app.run_frame();
    }
    EXPECT_TRUE(race().started());
    EXPECT_EQ(text("Countdown"), "Go!");
    EXPECT_GT(distance(car()->position(), start), 0.5f) << "off at Go";
    EXPECT_EQ(text("Position"), "4th / 4") << "from the back of the grid";
}

TEST_F(RaceRunTest, SittingAtTheStartLosesToEveryRival) {
    load();
    ASSERT_TRUE(run_to_result(240));
    EXPECT_EQ(rivals_finished(), 3);
    EXPECT_EQ(text("Title"), "Race lost");
    EXPECT_EQ(text("ResultLine"), "Every rival crossed the line before you.");
    EXPECT_EQ(text("Position"), "4th / 4");
    EXPECT_EQ(named("CompleteDialog"), nullptr) << "no passenger-run rows in a race";
    EXPECT_EQ(store->read(keys::kUnlock), 4) << "a race unlocks nothing";
    EXPECT_EQ(store->read(keys::kEarning), 120) << "and pays nothing";
}

TEST_F(RaceRunTest, TheAutopilotDrivingTheLineWinsOrPlaces) {
    // The car is stored before each load because the scene places it while loading.
    for (int vehicle : {0, 1, 3}) {
        store->write(keys::kVehicle, vehicle);
        load();
        car()->add<PassengerAutopilot>();
        ASSERT_TRUE(run_to_result(240)) << "car " << vehicle;
        int place = race().player_place();
        EXPECT_LE(place, 2) << "car " << vehicle;
        EXPECT_EQ(text("Title"), place == 1 ? "Race won!" : "Race lost") << "car " << vehicle;
        // Only a place behind the first has this line checked; a win is checked by its title
        // alone.
        if (place > 1) {
            EXPECT_EQ(text("ResultLine"), "You finished " + ordinal(place) + " of 4.");
        }
        EXPECT_EQ(store->read(keys::kUnlock), 4);
    }
}

TEST_F(RaceRunTest, PauseThenRestartRunsTheRaceAgain) {
    load();
    // Five seconds are past the countdown, so a race that was merely resumed would still count as
    // started and fail the checks below.
    app.run_frames(300);
    ASSERT_TRUE(named("DrivingCanvas_pause")->get<Button>()->press());
    app.run_frame();
    ASSERT_NE(named("PauseDialog"), nullptr);
    ASSERT_TRUE(named("PauseDialog_Restart")->get<Button>()->press());
    // Enough frames for the scene to change and its HUD to fill in, yet still within the first
    // second of the new countdown.
    app.run_frames(3);
    EXPECT_EQ(engine.scene_name(), "GamePlayseen");
    EXPECT_FALSE(race().started()) << "a fresh start, with its countdown";
    EXPECT_EQ(text("Countdown"), "3");
}

}  // namespace
}  // namespace curbside::test
