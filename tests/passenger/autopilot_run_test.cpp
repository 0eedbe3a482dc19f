// The shipped passenger run, driven by the autopilot through traffic: every level completes
// on every one of several random seeds (each places different traffic and later
// passengers), without the damage bar running out and without a traffic car ever overlapping
// another. The figures over many seeds come from the disabled RideFigures cases, which
// tools/ride_figures.py runs.
#include <gtest/gtest.h>

#include <cstdlib>
#include <iostream>
#include <sstream>

#include "engine/core/engine.h"
#include "engine/physics/physics.h"
#include "game_registry.h"
#include "passenger/autopilot.h"
#include "passenger/passenger_car.h"
#include "platform/headless/headless_app.h"
#include "state/keys.h"
#include "state/names.h"
#include "state/progress_store.h"

namespace curbside::test {
namespace {

enum class Outcome { Completed, TimedOut, Wrecked, NeverEnded };

const char* outcome_name(Outcome o) {
    switch (o) {
        case Outcome::Completed:
            return "completed";
        case Outcome::TimedOut:
            return "timed_out";
        case Outcome::Wrecked:
            return "wrecked";
        case Outcome::NeverEnded:
            return "never_ended";
    }
    return "?";
}

struct Ride {
    Outcome outcome = Outcome::NeverEnded;
    double seconds = 0;  // game time from the start to the outcome
    int deliveries = 0;
    int score = 0;
    float health = 0;
    int overlaps = 0;  // frames on which two traffic cars stood closer than their size allows
};

// The ground outline of a car: its box collider's footprint, turned as the car is.
struct Footprint {
    Vec3 centre, along, side;  // half-length and half-width vectors
};

Footprint footprint(const Object& car) {
    Vec3 size{2, 1, 4.5f};
    if (auto* box = car.get<BoxCollider>()) {
        size = box->size;
    }
    Vec3 f = car.forward();
    Vec3 along = Vec3{f.x, 0, f.z}.normalized();
    Vec3 side{along.z, 0, -along.x};
    Vec3 c = car.position();
    return {{c.x, 0, c.z}, along * (size.z / 2), side * (size.x / 2)};
}

// Separating axes on the ground: two outlines overlap unless one of their four edge
// directions keeps them apart.
bool overlap(const Footprint& a, const Footprint& b) {
    Vec3 d = b.centre - a.centre;
    for (Vec3 axis : {a.along, a.side, b.along, b.side}) {
        Vec3 n = axis.normalized();
        float ra = std::abs(a.along.dot(n)) + std::abs(a.side.dot(n));
        float rb = std::abs(b.along.dot(n)) + std::abs(b.side.dot(n));
        if (std::abs(d.dot(n)) > ra + rb) {
            return false;
        }
    }
    return true;
}

int overlapping_pairs(SceneGraph& scene) {
    std::vector<Footprint> cars;
    for (Object* car : scene.find_all_with_tag(names::tags::kTrafficCar)) {
        cars.push_back(footprint(*car));
    }
    int pairs = 0;
    for (size_t i = 0; i < cars.size(); ++i) {
        for (size_t j = i + 1; j < cars.size(); ++j) {
            pairs += overlap(cars[i], cars[j]) ? 1 : 0;
        }
    }
    return pairs;
}

// A ride of `level` on `seed`, up to 30 minutes of game time.
Ride ride(int level, int seed) {
    auto store = ProgressStore::in_memory();
    Engine engine(EngineConfig{CURBSIDE_ASSETS_DIR, static_cast<uint64_t>(seed)});
    set_up_game(engine);
    engine.provide<ProgressStore>(store.get());
    HeadlessApp app(engine);
    store->write(keys::kLevelno, level);
    store->write(keys::kVehicleController, 1);
    Ride result;
    if (engine.load_scene_now("GamePlayss")) {
        return result;
    }
    app.run_frames(2);
    Object* car = engine.scene().find_with_tag(names::tags::kPlayer);
    if (!car) {
        return result;
    }
    car->add<PassengerAutopilot>();
    SceneGraph& scene = engine.scene();
    const long frames = 30L * 60 * 60;
    for (long f = 0; f < frames; ++f) {
        app.run_frame();
        if (f % 10 == 0 && overlapping_pairs(scene) > 0) {
            ++result.overlaps;
        }
        if (scene.find_named("CompleteDialog")) {
            result.outcome = Outcome::Completed;
        } else if (scene.find_named("GameOver")) {
            result.outcome = Outcome::TimedOut;
        } else if (scene.find_named("GameOverDialog")) {
            result.outcome = Outcome::Wrecked;
        } else {
            continue;
        }
        result.seconds = (f + 1) / 60.0;
        break;
    }
    if (auto* controller = car->get<PlayerContoler>()) {
        result.deliveries = controller->deliveries();
        result.health = controller->health();
    }
    result.score = store->read(keys::kScoresss);
    return result;
}

std::string describe(int level, int seed, const Ride& r) {
    std::ostringstream out;
    out << "ride level=" << level << " seed=" << seed << " outcome=" << outcome_name(r.outcome)
        << " seconds=" << static_cast<int>(r.seconds) << " deliveries=" << r.deliveries
        << " overlaps=" << r.overlaps;
    return out.str();
}

class AutopilotRunTest : public ::testing::TestWithParam<std::tuple<int, int>> {};

TEST_P(AutopilotRunTest, EveryLevelCompletesThroughTraffic) {
    auto [level, seed] = GetParam();
    Ride r = ride(level, seed);
    std::string what = describe(level, seed, r);
    EXPECT_EQ(r.outcome, Outcome::Completed) << what;
    EXPECT_EQ(r.deliveries, level) << what;
    EXPECT_EQ(r.score, 50 * level) << what;
    EXPECT_GT(r.health, 0) << what;
    EXPECT_EQ(r.overlaps, 0) << what << ": traffic cars overlapped";
}

INSTANTIATE_TEST_SUITE_P(Levels, AutopilotRunTest,
                         ::testing::Combine(::testing::Range(1, 13), ::testing::Values(1, 2, 3)));

// One line per ride for tools/ride_figures.py: seeds 1 to CURBSIDE_RIDE_SEEDS (20 unless set)
// of one level. Not part of the normal run.
class RideFigures : public ::testing::TestWithParam<int> {};

TEST_P(RideFigures, DISABLED_OverManySeeds) {
    int level = GetParam();
    int seeds = 20;
    if (const char* n = std::getenv("CURBSIDE_RIDE_SEEDS")) {
        seeds = std::max(1, std::atoi(n));
    }
    for (int seed = 1; seed <= seeds; ++seed) {
        std::cout << describe(level, seed, ride(level, seed)) << std::endl;
    }
}

INSTANTIATE_TEST_SUITE_P(Levels, RideFigures, ::testing::Range(1, 13));

}  // namespace
}  // namespace curbside::test
