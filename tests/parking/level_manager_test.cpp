// Level setup: the layout of "Levelno" and the car of "vehicle" on the layout's start point.
#include <gtest/gtest.h>

#include <algorithm>

#include "engine/audio/audio.h"
#include "parking/level_manager.h"
#include "parking/parking_fixture.h"

namespace curbside::test {
namespace {

// Builds levels from small templates written into the test engine. SetUp writes three layouts and
// two cars once. Each test then puts its choices in the progress store and loads a scene with a
// LevelManager in it, in that order, because the level is built from the stored values during the
// load. The layout and the car can therefore be looked up straight after load(), before a frame
// has run.
class LevelManagerTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // Each layout's start point sits at a different depth and place.
        for (int i = 1; i <= 3; ++i) {
            std::string x = std::to_string(i * 10);
            // The start point hangs under a parent shifted by 1 in x, so its world x is 1 + 10 *
            // i: 11 in layout 1 and 31 in layout 3. A car placed by the local position would stand
            // at 10 or 30 and fail the check.
            t.write_template("layouts/l" + std::to_string(i), R"({"format": 1, "root": {
                "name": "Layout)" + std::to_string(i) + R"(", "children": [
                  {"name": "Ground", "tag": "NotHurdle"},
                  {"name": "Deep", "position": [1, 0, 0], "children": [
                    {"name": "Start", "tag": "CarStartingPoint", "position": [)" +
                                                                  x + R"(, 0.5, 2],
                     "rotation": [5, 90, 0]}]}]}})");
        }
        for (int i = 0; i < 2; ++i) {
            // The template stands far off at 100, 100, 100, so a car that was never moved to the
            // start point can't pass. Its probe, labelled "car", is what would put "car:start" in
            // the journal.
            t.write_template("cars/c" + std::to_string(i), R"({"format": 1, "root": {
                "name": "Car)" + std::to_string(i) + R"(", "tag": "Player",
                "position": [100, 100, 100],
                "components": [{"type": "Probe", "fields": {"label": "car"}}]}})");
        }
    }
    void load() {
        // The order of both lists matters: "Levelno" counts the layouts from 1 and "vehicle"
        // counts the cars from 0, so level 3 with vehicle 1 gives Layout3 and Car1.
        t.load_inline(R"({"format": 1, "objects": [{"name": "LevelManager", "components": [
            {"type": "LevelManager", "fields": {
              "levelPrefabs": [{"template": "layouts/l1"}, {"template": "layouts/l2"},
                               {"template": "layouts/l3"}],
              "carsPrefabs": [{"template": "cars/c0"}, {"template": "cars/c1"}]}}]}]})");
    }
    ParkingEngine t;
};

TEST_F(LevelManagerTest, BuildsTheLevelOfLevelnoWithTheChosenCarOnItsStartPoint) {
    struct Case {
        int level;
        int vehicle;
        const char* layout;
        const char* car;
        float x;
    };
    // Both cases run in one engine, so on the second pass the single "Player" also shows that the
    // first level's car went with its scene.
    for (const Case& c : {Case{1, 0, "Layout1", "Car0", 11}, Case{3, 1, "Layout3", "Car1", 31}}) {
        t.store().write("Levelno", c.level);
        t.store().write("vehicle", c.vehicle);
        load();
        SCOPED_TRACE(c.layout);
        ASSERT_NE(t.scene().find_named(c.layout), nullptr);
        Object& car = t.named(c.car);
        EXPECT_EQ(t.scene().count_with_tag("Player"), 1u);
        // Placed before its own components start: the probe has not started yet.
        std::vector<std::string> hooks = t.journal().take();
        EXPECT_EQ(std::count(hooks.begin(), hooks.end(), "car:start"), 0);
        Vec3 p = car.position();
        EXPECT_NEAR(p.x, c.x, 1e-5);
        EXPECT_NEAR(p.y, 0.5f, 1e-5);
        EXPECT_NEAR(p.z, 2, 1e-5);
        Object& start = *t.scene().find_with_tag("CarStartingPoint");
        // The tilt is held against the 5 degrees written in the template, the yaw against the
        // start point's own world rotation.
        Vec3 e = car.rotation().to_euler_degrees();
        Vec3 s = start.rotation().to_euler_degrees();
        EXPECT_NEAR(e.x, 5, 1e-3) << "the tilt too";
        EXPECT_NEAR(e.y, s.y, 1e-3);
    }
}

TEST_F(LevelManagerTest, MusicOneMutesTheLevelsMusicFromTheStart) {
    // Muted runs first, so the pass with 0 also shows that the mute doesn't carry over into the
    // next load. The scene leaves both prefab lists out, and the LevelManager must still start and
    // set the mute.
    for (int music : {1, 0}) {
        t.store().write("music", music);
        t.load_inline(R"({"format": 1, "objects": [{"name": "LevelManager", "components": [
            {"type": "AudioSource", "fields": {"clip": "music", "loop": true}},
            {"type": "LevelManager"}]}]})");
        t.frames(1);
        EXPECT_EQ(t.named("LevelManager").get<AudioSource>()->mute, music == 1) << music;
    }
}

TEST_F(LevelManagerTest, AFreshOrTamperedStoreStillBuildsALevelWithACar) {
    // A fresh store (0, 0) and values no screen writes are read as the nearest valid ones.
    for (auto [levelno, vehicle] : {std::pair{0, 0}, std::pair{-7, -3}}) {
        SCOPED_TRACE(std::to_string(levelno) + ", " + std::to_string(vehicle));
        t.store().write("Levelno", levelno);
        t.store().write("vehicle", vehicle);
        load();
        EXPECT_NE(t.scene().find_named("Layout1"), nullptr);
        EXPECT_EQ(t.scene().count_with_tag("Player"), 1u);
        EXPECT_NE(t.scene().find_named("Car0"), nullptr);
    }
}

}  // namespace
}  // namespace curbside::test
