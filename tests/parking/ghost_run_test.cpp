// The ghost run in the scene "gameplay" as shipped, on course 1 (a straight run): the
// fastest clean drive is kept, the next attempt's ghost car drives it without touching
// anything, and a drive by the autopilot or a car moved by hand is never kept.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <memory>
#include <variant>

#include "engine/core/engine.h"
#include "engine/core/object.h"
#include "engine/physics/physics.h"
#include "engine/physics/vehicle.h"
#include "engine/render/render.h"
#include "engine/ui/ui.h"
#include "game_registry.h"
#include "parking/autopilot.h"
#include "parking/ghost_car.h"
#include "parking/ghost_run.h"
#include "parking/hurdle_judge.h"
#include "platform/headless/headless_app.h"
#include "state/progress_store.h"
#include "state/rules.h"
#include "support/test_engine.h"

namespace curbside::test {
namespace {

class GhostRunTest : public ::testing::Test {
  protected:
    void SetUp() override {
        set_up_game(engine);
        engine.provide<ProgressStore>(store.get());
        engine.provide<GhostShelf>(&shelf);
        store->write("Levelno", 1);
    }
    void load() {
        ASSERT_FALSE(engine.load_scene_now("gameplay"));
        app.run_frames(1);
        engine.log().take_new();
    }
    Object& car() { return *engine.scene().find_with_tag("Player"); }
    GhostRun& run() { return *engine.scene().find_named("LevelManager")->get<GhostRun>(); }
    Object* ghost() { return engine.scene().find_named(kGhostCarName); }
    bool completion_shown() { return engine.scene().find_named("comdialog") != nullptr; }
    // Drives course 1 at `throttle` until the completion dialog opens.
    void drive(float throttle) {
        car().get<CarController>()->set_input({throttle, 0, 0, false});
        for (int i = 0; i < 1800 && !completion_shown(); ++i) {
            app.run_frames(1);
        }
        ASSERT_TRUE(completion_shown());
    }
    std::string time_line() {
        return engine.scene().find_named("comdialogGhostTime")->get<Text>()->text;
    }
    std::filesystem::path file() { return ghost_file(dir.path(), 1); }
    uint32_t kept_ms() {
        auto loaded = load_ghost(file());
        EXPECT_TRUE(std::holds_alternative<GhostTrack>(loaded));
        return std::holds_alternative<GhostTrack>(loaded) ? std::get<GhostTrack>(loaded).time_ms
                                                          : 0;
    }

    TempDir dir;
    GhostShelf shelf{dir.path()};
    std::unique_ptr<ProgressStore> store = ProgressStore::in_memory();
    Engine engine{EngineConfig{CURBSIDE_ASSETS_DIR, 1}};
    HeadlessApp app{engine};
};

TEST(GhostTimeLineTest, TheDifferenceAgreesWithTheTwoTimesShown) {
    struct Case {
        uint32_t time_ms;
        std::optional<uint32_t> best_ms;
        const char* line;
    };
    for (const Case& c : {
             Case{9600, 11000, "Time 9.6 s   Best 11.0 s   -1.4 s"},
             Case{12340, 11000, "Time 12.3 s   Best 11.0 s   +1.3 s"},
             Case{11000, 11000, "Time 11.0 s   Best 11.0 s   +0.0 s"},
             // 9.649 and 9.551 both show as 9.6: no "-0.1 s" between two equal times.
             Case{9551, 9649, "Time 9.6 s   Best 9.6 s   +0.0 s"},
             Case{4016, std::nullopt, "Time 4.0 s   New best"},
         }) {
        EXPECT_EQ(GhostRun::time_line(c.time_ms, c.best_ms), c.line);
    }
}

TEST_F(GhostRunTest, AFasterCompletionReplacesTheBestAndASlowerOneDoesNot) {
    load();
    EXPECT_EQ(ghost(), nullptr);  // nothing driven yet
    drive(0.5f);
    uint32_t slow = kept_ms();
    EXPECT_GT(slow, 3000u);
    EXPECT_EQ(time_line(), GhostRun::time_line(slow, std::nullopt));

    load();
    ASSERT_NE(ghost(), nullptr);
    drive(1.0f);
    uint32_t fast = kept_ms();
    EXPECT_LT(fast, slow);
    EXPECT_EQ(time_line(), GhostRun::time_line(fast, slow));
    EXPECT_NE(time_line().find("   -"), std::string::npos) << time_line();

    load();
    drive(0.6f);
    EXPECT_EQ(kept_ms(), fast);  // the slower drive left the best alone
    EXPECT_NE(time_line().find("   +"), std::string::npos) << time_line();
}

TEST_F(GhostRunTest, TheGhostReplaysTheBestDriveInGameTimeAndTouchesNothing) {
    load();
    drive(1.0f);
    auto best = std::get<GhostTrack>(load_ghost(file()));

    load();
    Object* g = ghost();
    ASSERT_NE(g, nullptr);
    // Only looks: no body, no collider, no behaviour, no tag, every mesh see-through.
    int meshes = 0;
    auto walk = [&](auto& self, Object& o) -> void {
        EXPECT_TRUE(o.tag().empty() || o.tag() == "Untagged") << o.name() << " " << o.tag();
        for (const auto& c : o.components()) {
            auto* mesh = dynamic_cast<MeshRenderer*>(c.get());
            ASSERT_NE(mesh, nullptr) << o.name() << " has a " << c->type().name;
            EXPECT_LT(mesh->color().a, 0.5f);
            EXPECT_FALSE(mesh->castShadows);
            ++meshes;
        }
        for (Object* child : o.children()) {
            self(self, *child);
        }
    };
    walk(walk, *g);
    EXPECT_GE(meshes, 5);
    EXPECT_EQ(engine.scene().count_with_tag("Player"), 1u);

    // The player's car drives straight through the ghost, which starts where it stands and
    // runs the same line: the judge hears of the completion object and of nothing else.
    double start = engine.clock().game_time();  // the attempt started on the first frame
    car().get<CarController>()->set_input({0.8f, 0, 0, false});
    app.run_frames(45);
    double t = engine.clock().game_time() - start;
    EXPECT_LT(distance(g->position(), best.at(t).position), 0.02f);
    EXPECT_LT(distance(g->position(), car().position()), 3.0f);  // the two overlap

    // Paused, the ghost waits with the game.
    Vec3 before = g->position();
    engine.clock().set_time_scale(0);
    app.run_frames(30);
    EXPECT_EQ(g->position().z, before.z);
    engine.clock().set_time_scale(1);

    drive(0.8f);
    EXPECT_TRUE(car().get<DetectCarCollusion>()->completed());
    std::vector<std::string> touched;
    for (const std::string& line : engine.log().take_new()) {
        if (line.find("Ghost") != std::string::npos || line == "ParkingTarget") {
            touched.push_back(line);
        }
    }
    EXPECT_EQ(touched, std::vector<std::string>{"ParkingTarget"});
}

TEST_F(GhostRunTest, TheGhostIsOfTheCarThatDroveTheBestAndThePauseSwitchHidesIt) {
    load();
    drive(1.0f);
    store->write("vehicle", 3);
    load();
    ASSERT_NE(ghost(), nullptr);
    // Car 0 is narrower than car 3: the ghost keeps the body of the car that drove.
    EXPECT_LT(ghost()->find_child("Body")->local_scale().x,
              car().find_child("Body")->local_scale().x);
    EXPECT_TRUE(ghosts_shown(*store));

    run().ToggleGhosts();
    EXPECT_EQ(ghost(), nullptr);
    EXPECT_EQ(store->read("ghostOff"), 1);
    EXPECT_EQ(run().switchLabel.get()->get<Text>()->text, "Ghost car: off");
    load();
    EXPECT_EQ(ghost(), nullptr);  // the choice outlives the attempt
    run().ToggleGhosts();
    EXPECT_NE(ghost(), nullptr);
    EXPECT_EQ(store->read("ghostOff"), 0);
    EXPECT_EQ(run().switchLabel.get()->get<Text>()->text, "Ghost car: on");
}

TEST_F(GhostRunTest, ADriveByTheAutopilotOrACarMovedByHandIsNeverKept) {
    load();
    engine.scene().find_named("Autopilot")->get<Autopilot>()->TurnOn();
    drive(0);
    EXPECT_FALSE(std::filesystem::exists(file()));

    load();
    car().set_position({0, 0, 25.5f});
    drive(0.3f);
    EXPECT_FALSE(std::filesystem::exists(file()));
}

TEST_F(GhostRunTest, ACutGhostFileIsIgnoredWithALogLineAndReplacedByTheNextBest) {
    load();
    drive(1.0f);
    auto size = std::filesystem::file_size(file());
    std::filesystem::resize_file(file(), size - 10);

    ASSERT_FALSE(engine.load_scene_now("gameplay"));
    app.run_frames(1);
    std::vector<std::string> lines = engine.log().take_new();
    EXPECT_NE(std::find(lines.begin(), lines.end(),
                        "ghost ghost_01.bin ignored: damaged ghost (checksum)"),
              lines.end());
    EXPECT_EQ(ghost(), nullptr);
    drive(0.5f);  // no best to beat: even a slow drive is kept
    EXPECT_GT(kept_ms(), 0u);
}

}  // namespace
}  // namespace curbside::test
