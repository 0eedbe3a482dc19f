// Lookups by tag, by name and by component type, and destroying one object, must cost the
// same in a scene of 100 objects and of 100,000.
#include <benchmark/benchmark.h>

#include "engine/core/engine.h"
#include "game_registry.h"
#include "parking/autopilot.h"

namespace curbside {
namespace {

// A scene of `count` objects in which most are untagged props, every tenth is a hurdle, one
// inactive object shares the searched tag and carries the searched component, as a hidden
// dialog would, and the object searched for comes last, so a walk would cross them all.
struct FilledScene {
    explicit FilledScene(long count) : engine(EngineConfig{CURBSIDE_ASSETS_DIR, 1}) {
        set_up_game(engine);
        SceneGraph& scene = engine.scene();
        Object& hidden = scene.create_object("Hidden");
        hidden.set_tag("Player");
        hidden.add<AutopilotPath>();
        hidden.set_active(false);
        for (long i = 0; i < count; ++i) {
            Object& o = scene.create_object("Prop" + std::to_string(i));
            if (i % 10 == 0) {
                o.set_tag("Hurdle");
            }
        }
        Object& car = scene.create_object("Car");
        car.set_tag("Player");
        car.add<AutopilotPath>();
    }
    Engine engine;
};

void BM_FindWithTag(benchmark::State& state) {
    FilledScene s(state.range(0));
    for (auto _ : state) {
        benchmark::DoNotOptimize(s.engine.scene().find_with_tag("Player"));
    }
}
BENCHMARK(BM_FindWithTag)->Arg(100)->Arg(10000)->Arg(100000);

void BM_FindNamed(benchmark::State& state) {
    FilledScene s(state.range(0));
    for (auto _ : state) {
        benchmark::DoNotOptimize(s.engine.scene().find_named("Car"));
    }
}
BENCHMARK(BM_FindNamed)->Arg(100)->Arg(10000)->Arg(100000);

// The first active object carrying the parking autopilot's path, as the autopilot asks.
void BM_FirstWithComponent(benchmark::State& state) {
    FilledScene s(state.range(0));
    for (auto _ : state) {
        benchmark::DoNotOptimize(s.engine.scene().first_with<AutopilotPath>());
    }
}
BENCHMARK(BM_FirstWithComponent)->Arg(100)->Arg(10000)->Arg(100000);

// Making one plain object and destroying it at the end of a frame, as a spent effect is; the
// making is part of the figure (it is a constant cost), and the scene keeps its size.
void BM_Destroy(benchmark::State& state) {
    FilledScene s(state.range(0));
    SceneGraph& scene = s.engine.scene();
    for (auto _ : state) {
        Object& doomed = scene.create_object("Spark");
        scene.destroy_deferred(&doomed);
        scene.apply_pending_destroys();
    }
    benchmark::DoNotOptimize(scene.objects().size());
}
BENCHMARK(BM_Destroy)->Arg(100)->Arg(10000)->Arg(100000);

}  // namespace
}  // namespace curbside
