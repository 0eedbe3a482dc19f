// The level check: the autopilot drives each of the thirty layouts along its authored path
// and must reach the completion object without touching a hurdle, with every one of the
// seven cars.
#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <tuple>

#include "engine/core/engine.h"
#include "engine/core/object.h"
#include "game_registry.h"
#include "parking/autopilot.h"
#include "parking/hurdle_judge.h"
#include "platform/headless/headless_app.h"
#include "state/progress_store.h"

namespace curbside::test {
namespace {

constexpr int kCars = 7;
constexpr long kMaxFrames = 60 * 150;

struct Drive {
    bool completed = false;
    std::string report;
};

// Where the car stands when the autopilot takes over: the start, or a point of the path.
Drive drive_level(int level, int vehicle, int from_point = -1) {
    auto store = ProgressStore::in_memory();
    store->write("Levelno", level);
    store->write("unlock", level);
    store->write("vehicle", vehicle);
    Engine engine(EngineConfig{CURBSIDE_ASSETS_DIR, 1});
    set_up_game(engine);
    engine.provide<ProgressStore>(store.get());
    if (auto error = engine.load_scene_now("gameplay")) {
        return {false, *error};
    }
    HeadlessApp app(engine);
    app.run_frame();
    Object* pilot_object = engine.scene().find_named("Autopilot");
    Object* car = engine.scene().find_with_tag("Player");
    if (!pilot_object || !car) {
        return {false, "no autopilot or no car"};
    }
    auto* pilot = pilot_object->get<Autopilot>();
    auto* judge = car->get<DetectCarCollusion>();
    if (from_point >= 0) {
        // The player has driven part of the way, then asks to be shown the rest.
        for (Object* o : engine.scene().objects()) {
            if (auto* path = o->get<AutopilotPath>()) {
                size_t i = static_cast<size_t>(from_point);
                Vec3 here = path->world_point(i);
                Vec3 ahead = path->world_point(i + 1) - here;
                car->set_position(here + Vec3{0, 0.05f, 0});
                car->set_rotation(Quat::look_rotation(ahead.normalized()));
            }
        }
        app.run_frames(30);
    }
    pilot->TurnOn();
    long frame = 0;
    for (; frame < kMaxFrames && !judge->completed() && !judge->is_blinking(); ++frame) {
        app.run_frame();
    }
    std::ostringstream report;
    Vec3 p = car->position();
    report << "after " << frame / 60.0 << " s the car stands at " << p.x << " " << p.y << " " << p.z
           << ", heading " << car->rotation().yaw_degrees() << ", next point "
           << pilot->next_point() << (pilot->waiting_at_gate() ? " (waiting at a gate)" : "")
           << "; touched:";
    for (const std::string& line : engine.log().lines()) {
        report << " " << line;
    }
    bool unlocked = store->read("unlock") == level + 1;
    return {judge->completed() && !judge->is_blinking() && unlocked, report.str()};
}

// One case per course and car, so ctest spreads the 210 drives over its jobs.
class LevelCheck : public ::testing::TestWithParam<std::tuple<int, int>> {};

TEST_P(LevelCheck, TheAutopilotParksTheCar) {
    auto [level, vehicle] = GetParam();
    Drive d = drive_level(level, vehicle);
    EXPECT_TRUE(d.completed) << d.report;
}

INSTANTIATE_TEST_SUITE_P(Layouts, LevelCheck,
                         ::testing::Combine(::testing::Range(1, 31), ::testing::Range(0, kCars)),
                         [](const auto& case_info) {
                             return "Level" + std::to_string(std::get<0>(case_info.param)) + "Car" +
                                    std::to_string(std::get<1>(case_info.param));
                         });

TEST(ShowMeCheck, TheAutopilotTakesUpThePathWhereThePlayerLeftIt) {
    for (auto [level, point] : {std::pair{3, 9}, std::pair{12, 4}, std::pair{26, 14}}) {
        Drive d = drive_level(level, 0, point);
        EXPECT_TRUE(d.completed) << "level " << level << ": " << d.report;
    }
}

// The path keeps its points in the world between frames: moving the layout, or the path
// itself, must move them along.
TEST(AutopilotPathCheck, ItsWorldPointsFollowTheLayoutAsItMoves) {
    auto store = ProgressStore::in_memory();
    store->write("Levelno", 12);
    Engine engine(EngineConfig{CURBSIDE_ASSETS_DIR, 1});
    set_up_game(engine);
    engine.provide<ProgressStore>(store.get());
    ASSERT_FALSE(engine.load_scene_now("gameplay"));
    AutopilotPath* path = nullptr;
    for (Object* o : engine.scene().objects()) {
        path = path ? path : o->get<AutopilotPath>();
    }
    ASSERT_TRUE(path && path->size() > 1);
    Object& layout = path->object().parent() ? *path->object().parent() : path->object();
    auto expect_points_where_the_path_stands = [&](const char* after) {
        for (size_t i = 0; i < path->size(); ++i) {
            Vec3 want = path->object().transform_point(path->points[i]);
            Vec3 got = path->world_point(i);
            EXPECT_TRUE(got == want) << after << ", point " << i;
        }
    };
    expect_points_where_the_path_stands("as loaded");
    layout.set_local_position(layout.local_position() + Vec3{3, 0, -7});
    expect_points_where_the_path_stands("the layout moved");
    layout.set_local_rotation(Quat::from_axis_angle(Vec3::up(), 0.5f) * layout.local_rotation());
    expect_points_where_the_path_stands("the layout turned");
    path->object().set_local_scale(Vec3{2, 1, 2});
    expect_points_where_the_path_stands("the path scaled");
}

}  // namespace
}  // namespace curbside::test
