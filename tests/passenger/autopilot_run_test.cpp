// The shipped passenger run, driven by the autopilot through traffic: level 3 completes on
// every one of several random seeds (each places different traffic and later passengers),
// without the damage bar running out.
#include <gtest/gtest.h>

#include "engine/core/engine.h"
#include "game_registry.h"
#include "passenger/autopilot.h"
#include "passenger/passenger_car.h"
#include "platform/headless/headless_app.h"
#include "state/keys.h"
#include "state/progress_store.h"

namespace curbside::test {
namespace {

class AutopilotRunTest : public ::testing::TestWithParam<int> {};

TEST_P(AutopilotRunTest, LevelThreeCompletesThroughTraffic) {
    auto store = ProgressStore::in_memory();
    Engine engine(EngineConfig{CURBSIDE_ASSETS_DIR, static_cast<uint64_t>(GetParam())});
    set_up_game(engine);
    engine.provide<ProgressStore>(store.get());
    HeadlessApp app(engine);
    store->write(keys::kLevelno, 3);
    store->write(keys::kVehicleController, 1);
    ASSERT_EQ(engine.load_scene_now("GamePlayss"), std::nullopt);
    app.run_frames(2);
    Object* car = engine.scene().find_with_tag("Player");
    ASSERT_NE(car, nullptr);
    car->add<PassengerAutopilot>();
    long frames = 0;
    while (!engine.scene().find_named("CompleteDialog") && frames < 40000) {
        app.run_frame();
        ++frames;
    }
    EXPECT_NE(engine.scene().find_named("CompleteDialog"), nullptr)
        << "after " << frames << " frames";
    EXPECT_EQ(car->get<PlayerContoler>()->deliveries(), 3);
    EXPECT_GT(car->get<PlayerContoler>()->health(), 0);
    EXPECT_EQ(store->read(keys::kScoresss), 150);
}

INSTANTIATE_TEST_SUITE_P(Seeds, AutopilotRunTest, ::testing::Values(2, 7, 11, 17));

}  // namespace
}  // namespace curbside::test
