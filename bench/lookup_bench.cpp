// Lookups by tag and by name must cost the same in a scene of 100 objects and of 100,000.
#include <benchmark/benchmark.h>

#include "engine/core/engine.h"

namespace curbside {
namespace {

// A scene of `count` objects in which most are untagged props, every tenth is a hurdle and
// one inactive object shares the searched tag, as a hidden dialog would.
struct FilledScene {
    explicit FilledScene(long count) : engine(EngineConfig{CURBSIDE_ASSETS_DIR, 1}) {
        SceneGraph& scene = engine.scene();
        scene.create_object("Hidden").set_tag("Player");
        scene.find_named("Hidden")->set_active(false);
        for (long i = 0; i < count; ++i) {
            Object& o = scene.create_object("Prop" + std::to_string(i));
            if (i % 10 == 0) {
                o.set_tag("Hurdle");
            }
        }
        scene.create_object("Car").set_tag("Player");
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

}  // namespace
}  // namespace curbside
