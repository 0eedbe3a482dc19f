// Whole rides in the shipped passenger scene, driven by the autopilot through traffic: a
// route that comes again right after its own delivery is delivered once, by a second stop
// at its passenger, and not at once under the car standing on its drop-off.
#include <gtest/gtest.h>

#include "engine/core/engine.h"
#include "game_registry.h"
#include "passenger/autopilot.h"
#include "passenger/passenger_car.h"
#include "passenger/route_spawner.h"
#include "passenger/waiting_passenger.h"
#include "platform/headless/headless_app.h"
#include "state/keys.h"
#include "state/progress_store.h"

namespace curbside::test {
namespace {

class RepeatedRouteTest : public ::testing::TestWithParam<int> {};

TEST_P(RepeatedRouteTest, LevelTwoWithTheSameRouteTwiceDeliversEachPassengerOnce) {
    auto store = ProgressStore::in_memory();
    Engine engine(EngineConfig{CURBSIDE_ASSETS_DIR, static_cast<uint64_t>(GetParam())});
    set_up_game(engine);
    engine.provide<ProgressStore>(store.get());
    HeadlessApp app(engine);
    store->write(keys::kLevelno, 2);
    store->write(keys::kVehicleController, 1);
    ASSERT_EQ(engine.load_scene_now("GamePlayss"), std::nullopt);
    app.run_frames(2);
    // Every further route is level 2's own again.
    auto* spawner = engine.scene().find_with_tag("MainCamera")->get<VehicleHandler>();
    spawner->Levels.assign(spawner->Levels.size(), spawner->Levels[1]);
    Object* car = engine.scene().find_with_tag("Player");
    ASSERT_NE(car, nullptr);
    car->add<PassengerAutopilot>();
    auto* controller = car->get<PlayerContoler>();
    double first_delivery = -1, second_delivery = -1;
    long frames = 0;
    while (!engine.scene().find_named("CompleteDialog") && frames < 40000) {
        app.run_frame();
        ++frames;
        double now = engine.clock().game_time();
        if (controller->deliveries() == 1 && first_delivery < 0) {
            first_delivery = now;
        }
        if (controller->deliveries() == 2 && second_delivery < 0) {
            second_delivery = now;
        }
    }
    ASSERT_NE(engine.scene().find_named("CompleteDialog"), nullptr)
        << "after " << frames << " frames";
    EXPECT_EQ(controller->deliveries(), 2);
    EXPECT_EQ(store->read(keys::kScoresss), 100);
    EXPECT_EQ(store->read(keys::kPassengerPic), 2);
    // The second passenger was picked up again by the route's own passenger, not at once.
    EXPECT_GT(second_delivery - first_delivery, 10.0);
    size_t waiting = 0;
    for (Object* o : engine.scene().objects()) {
        waiting += o->get<Charactorcon>() ? 1 : 0;
    }
    EXPECT_EQ(waiting, 0u) << "no passenger left waiting";
}

INSTANTIATE_TEST_SUITE_P(Seeds, RepeatedRouteTest, ::testing::Values(1, 5));

}  // namespace
}  // namespace curbside::test
