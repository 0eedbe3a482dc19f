// The passenger run at level 3, the city with its traffic, beside the game's own Bullet
// world stepped bare from the same state (bare_step.h): a frame with the player's car
// standing and one with it driving (the passenger autopilot at the wheel), and how a frame
// grows with the number of traffic cars.
#include <benchmark/benchmark.h>

#include <memory>

#include "bare_step.h"
#include "engine/core/engine.h"
#include "game_registry.h"
#include "passenger/passenger_commands.h"
#include "passenger/traffic.h"
#include "platform/headless/headless_app.h"
#include "state/keys.h"
#include "state/progress_store.h"

namespace curbside {
namespace {

struct BusyRun {
    // `max_cars` above zero replaces the spawner's number of traffic cars.
    explicit BusyRun(int max_cars = 0)
        : store(ProgressStore::in_memory()),
          engine(EngineConfig{CURBSIDE_ASSETS_DIR, 5}),
          app(engine),
          max_cars_(max_cars) {
        set_up_game(engine);
        engine.provide<ProgressStore>(store.get());
        store->write(keys::kLevelno, 3);
    }
    // Level 3 loaded afresh, its traffic filled up to the spawner's number and driving.
    void busy() {
        if (auto error = engine.load_scene_now("GamePlayss")) {
            std::fprintf(stderr, "%s\n", error->c_str());
            std::abort();
        }
        auto* spawner = engine.scene().first_with<TrafficSpawner>();
        if (spawner && max_cars_ > 0) {
            spawner->maxCars = max_cars_;
        }
        app.run_frames(120);
        for (int i = 0; i < 40 && spawner && traffic() < static_cast<size_t>(spawner->maxCars);
             ++i) {
            app.run_frames(30);
        }
    }
    // As busy, with the player's car driving for a second.
    void driving() {
        busy();
        if (auto error = switch_passenger_autopilot(engine, true)) {
            std::fprintf(stderr, "%s\n", error->c_str());
            std::abort();
        }
        app.run_frames(60);
    }
    size_t traffic() const { return engine.scene().count_with_tag("TrafficCar"); }
    std::unique_ptr<ProgressStore> store;
    Engine engine;
    HeadlessApp app;
    int max_cars_;
};

constexpr int kStretch = 240;  // frames timed from each set-up

void BM_PassengerRunFrame(benchmark::State& state) {
    BusyRun run;
    in_stretches(
        state, kStretch, [&] { run.busy(); }, [&] { run.app.run_frame(); });
    state.counters["traffic"] = static_cast<double>(run.traffic());
}
BENCHMARK(BM_PassengerRunFrame)->Unit(benchmark::kMicrosecond);

// The same state, the player's car standing, its Bullet world stepped bare: the traffic
// cars (kinematic) are moved as the game moved them.
void BM_PassengerRunFrame_Floor(benchmark::State& state) {
    BusyRun run;
    std::unique_ptr<BareStep> bare;
    PathTally tally;
    in_stretches(
        state, kStretch,
        [&] { bare = bare_step_after([&] { run.busy(); }, run.engine, run.app, kStretch, tally); },
        [&] { bare->step(); });
    state.counters["same_path"] = tally.share();
}
BENCHMARK(BM_PassengerRunFrame_Floor)->Unit(benchmark::kMicrosecond);

void BM_PassengerDrivingFrame(benchmark::State& state) {
    BusyRun run;
    in_stretches(
        state, kStretch, [&] { run.driving(); }, [&] { run.app.run_frame(); });
    state.counters["traffic"] = static_cast<double>(run.traffic());
}
BENCHMARK(BM_PassengerDrivingFrame)->Unit(benchmark::kMicrosecond);

// The same state with the player's car driving, stepped bare: the car is given the engine
// force, brakes and steering its autopilot gave, the traffic is moved as the game moved it.
void BM_PassengerDrivingFrame_Floor(benchmark::State& state) {
    BusyRun run;
    std::unique_ptr<BareStep> bare;
    PathTally tally;
    in_stretches(
        state, kStretch,
        [&] {
            bare = bare_step_after([&] { run.driving(); }, run.engine, run.app, kStretch, tally);
        },
        [&] { bare->step(); });
    state.counters["same_path"] = tally.share();
}
BENCHMARK(BM_PassengerDrivingFrame_Floor)->Unit(benchmark::kMicrosecond);

// A whole frame of level 3 with the spawner asked for this many traffic cars (the counter
// says how many the lanes took): the city's fixed cost is in every figure, so the ratio
// between sizes understates how the traffic's own work grows, never overstates it.
void BM_TrafficFrame(benchmark::State& state) {
    BusyRun run(static_cast<int>(state.range(0)));
    in_stretches(
        state, kStretch, [&] { run.busy(); }, [&] { run.app.run_frame(); });
    state.counters["traffic"] = static_cast<double>(run.traffic());
}
BENCHMARK(BM_TrafficFrame)->Arg(12)->Arg(48)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace curbside
