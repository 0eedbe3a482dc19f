// The passenger run's and the race's scene content, as the game ships it: every scene loads,
// and the objects, tags and names the components look up are where they must be.
#include <gtest/gtest.h>

#include <set>

#include "engine/core/engine.h"
#include "engine/core/scene_def.h"
#include "engine/physics/vehicle.h"
#include "game_registry.h"
#include "passenger/finish_line.h"
#include "passenger/passenger_hud.h"
#include "passenger/race_director.h"
#include "passenger/race_environment.h"
#include "passenger/route_spawner.h"
#include "platform/headless/headless_app.h"
#include "state/keys.h"
#include "state/progress_store.h"

namespace curbside::test {
namespace {

// Runs the shipped assets with the game's full set-up instead of inline test scenes, so a renamed
// object, a lost tag or a missing component in the content fails here. Tests load a scene first
// and then search it or copy templates into it.
class PassengerContentTest : public ::testing::Test {
  protected:
    PassengerContentTest()
        : store(ProgressStore::in_memory()),
          engine(EngineConfig{CURBSIDE_ASSETS_DIR, 3}),
          app(engine) {
        set_up_game(engine);
        engine.provide<ProgressStore>(store.get());
    }
    void load(std::string_view scene) {
        // An ASSERT returns only from the function it stands in, so a failed load is reported here
        // while the calling test carries on.
        ASSERT_EQ(engine.load_scene_now(scene), std::nullopt);
        app.run_frames(2);
    }
    Object* copy(const TemplateRef& t) { return engine.instantiate(t); }

    // The engine holds a bare pointer to the store. Declared first, the store is destroyed last
    // and outlives both the engine and the app.
    std::unique_ptr<ProgressStore> store;
    Engine engine;
    HeadlessApp app;
};

// The objects of a copied template, the root and everything below it.
std::vector<Object*> tree_of(Object* root) {
    std::vector<Object*> out{root};
    // The list is result and work queue in one: a root with children a and b, where a has a child
    // c, gives root, a, b, c. It is walked by index because push_back may move the elements and
    // would invalidate an iterator.
    for (size_t i = 0; i < out.size(); ++i) {
        for (Object* c : out[i]->children()) {
            out.push_back(c);
        }
    }
    return out;
}

TEST_F(PassengerContentTest, EverySceneOfTheRunLoads) {
    for (const char* scene :
         {"GamePlayss", "GamePlayseen", "PassengerSelection", "EnvironmentChoice"}) {
        SCOPED_TRACE(scene);
        load(scene);
        EXPECT_EQ(engine.scene_name(), scene);
    }
}

TEST_F(PassengerContentTest, TheRunHasItsHudSpawnerAndTraffic) {
    // The level is stored before the load, so the run starts on a known one.
    store->write(keys::kLevelno, 1);
    load("GamePlayss");
    Object* canvas = engine.scene().find_named("DrivingCanvas");
    ASSERT_NE(canvas, nullptr);
    EXPECT_EQ(canvas->tag(), "CanvasUI");
    EXPECT_NE(canvas->get<UIManager>(), nullptr);
    EXPECT_NE(engine.scene().find_named("Healthbar"), nullptr);
    EXPECT_NE(engine.scene().find_with_tag("TraficSpawner"), nullptr);
    EXPECT_GT(engine.scene().count_with_tag("TrafficCar"), 0u);
    Object* camera = engine.scene().find_with_tag("MainCamera");
    ASSERT_NE(camera, nullptr);
    auto* spawner = camera->get<VehicleHandler>();
    ASSERT_NE(spawner, nullptr);
    EXPECT_EQ(spawner->vehicle.size(), 7u) << "a car for every garage index";
    EXPECT_EQ(spawner->Levels.size(), 12u);
}

TEST_F(PassengerContentTest, EveryCarCarriesThePassengerCarAndItsDropPoint) {
    load("GamePlayss");
    auto& spawner = *engine.scene().find_with_tag("MainCamera")->get<VehicleHandler>();
    for (size_t k = 0; k < spawner.vehicle.size(); ++k) {
        SCOPED_TRACE(k);
        Object* car = copy(spawner.vehicle[k]);
        ASSERT_NE(car, nullptr);
        EXPECT_EQ(car->tag(), "Player");
        // Looked up by type name, the way scene JSON names a component, so the test needs no
        // header for the type.
        EXPECT_NE(car->get("PlayerContoler"), nullptr);
        int drop_points = 0;
        for (Object* o : tree_of(car)) {
            // The comparison adds 0 or 1. Counting over the whole tree also catches a second drop
            // point, which a search that stops at the first match would miss.
            drop_points += o->compare_tag("Passenger");
        }
        EXPECT_EQ(drop_points, 1);
    }
}

TEST_F(PassengerContentTest, EverySegmentHasOnePassengerPickUpDropOffAndDestination) {
    load("GamePlayss");
    auto& spawner = *engine.scene().find_with_tag("MainCamera")->get<VehicleHandler>();
    const std::set<std::string> passengers{"Vorrik", "Tamsel", "Quenbo", "Lurdin"};
    for (size_t k = 0; k < spawner.Levels.size(); ++k) {
        SCOPED_TRACE(k);
        Object* segment = copy(spawner.Levels[k]);
        ASSERT_NE(segment, nullptr);
        int waiting = 0, spots = 0, dropoffs = 0, destinations = 0;
        for (Object* o : tree_of(segment)) {
            // The passenger is recognised by its component and not by its name, so a misspelt name
            // still reaches the check against the four known ones.
            if (o->get("Charactorcon")) {
                ++waiting;
                EXPECT_TRUE(passengers.count(o->name())) << o->name();
                EXPECT_NE(o->get("Animator"), nullptr);
            }
            spots += o->name() == "SpotPoint";
            dropoffs += o->compare_tag("ParkingPos");
            destinations += o->compare_tag("DestionTarget");
        }
        // Exactly one of each: a missing part would break the ride, and a second would make a
        // search by name or tag ambiguous.
        EXPECT_EQ(waiting, 1);
        EXPECT_EQ(spots, 1);
        EXPECT_EQ(dropoffs, 1);
        EXPECT_EQ(destinations, 1);
    }
}

TEST_F(PassengerContentTest, TheDeliveredPassengersMatchTheirNames) {
    load("GamePlayss");
    auto& hud = *engine.scene().find_named("DrivingCanvas")->get<UIManager>();
    // The HUD holds one template for each of the four passengers. The list keeps pointers, so the
    // references are read where they are and not copied.
    for (const TemplateRef* t :
         {&hud.Charactor1, &hud.Charactor2, &hud.Charactor3, &hud.Charactor4}) {
        Object* dropped = copy(*t);
        ASSERT_NE(dropped, nullptr);
        EXPECT_EQ(dropped->tag(), "Charactor");
        EXPECT_NE(dropped->get("CharactorDrop"), nullptr);
        EXPECT_NE(dropped->get("Animator"), nullptr);
    }
}

TEST_F(PassengerContentTest, TheRaceHasRivalsAFinishLineAndEveryCar) {
    load("GamePlayseen");
    EXPECT_EQ(engine.scene().count_with_tag("EnemyVehicle"), 3u);
    Object* finish = engine.scene().find_named("FinishLine");
    ASSERT_NE(finish, nullptr);
    Object* canvas = engine.scene().find_named("DrivingCanvas");
    ASSERT_NE(canvas, nullptr);
    EXPECT_NE(canvas->get<UIManager>(), nullptr);
    // The reference is set in the scene, so a wrong one shows up as null here. Whatever it points
    // to must also carry the RaceDirector.
    Object* race = finish->get<FinishLine>()->race.get();
    ASSERT_NE(race, nullptr) << "the finish line tells the race who crossed";
    EXPECT_NE(race->get<RaceDirector>(), nullptr);
    Object* dresser = nullptr;
    // The holder is found by its component because the test relies on no name or tag for it.
    // VehiclesHandler is a different type from the VehicleHandler on the passenger run's camera,
    // although both keep their cars in a list called vehicle.
    for (Object* o : engine.scene().objects()) {
        if (o->get<VehiclesHandler>()) {
            dresser = o;
        }
    }
    ASSERT_NE(dresser, nullptr);
    EXPECT_EQ(dresser->get<VehiclesHandler>()->vehicle.size(), 7u);
}

// The main menu's steering choice is what the player gets in the parking run, the passenger
// run and the race alike; a value no button writes keeps each car as built, with the wheel.
TEST_F(PassengerContentTest, EveryRunSteersAsTheMainMenuChose) {
    struct Case {
        int setting;
        SteeringMode mode;
    };
    const Case cases[] = {{0, SteeringMode::SteeringWheel},
                          {1, SteeringMode::Buttons},
                          {2, SteeringMode::Tilt},
                          {7, SteeringMode::SteeringWheel}};
    store->write(keys::kLevelno, 1);
    for (const Case& c : cases) {
        // Stored before the loads, since a car takes up the setting when its scene starts. Four
        // settings in three scenes make twelve loads on one engine.
        store->write(keys::kVehicleController, c.setting);
        for (const char* scene : {"gameplay", "GamePlayss", "GamePlayseen"}) {
            load(scene);
            // Looked up again after each load, because the car of the previous scene is gone by
            // then.
            Object* car = engine.scene().find_with_tag("Player");
            ASSERT_NE(car, nullptr) << scene;
            ASSERT_NE(car->get<CarController>(), nullptr) << scene;
            EXPECT_EQ(car->get<CarController>()->steering_mode(), c.mode)
                << scene << " with setting " << c.setting;
        }
    }
}

}  // namespace
}  // namespace curbside::test
