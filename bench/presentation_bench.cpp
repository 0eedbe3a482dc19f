// The presentation's share of a headless frame: the parking preview (clips, the HUD's layout
// and controls, the sound mixed without a device) against a frame of an empty scene; how a
// tap's hit test grows with the number of UI objects; and mixing with more voices.
#include <benchmark/benchmark.h>

#include "engine/app/app.h"
#include "engine/audio/audio_mixer.h"
#include "engine/core/engine.h"
#include "engine/core/object.h"
#include "engine/ui/ui.h"
#include "engine/ui/ui_system.h"
#include "game_registry.h"
#include "platform/headless/headless_app.h"

namespace curbside {
namespace {

struct LoadedScene {
    explicit LoadedScene(const char* name)
        : engine(EngineConfig{CURBSIDE_ASSETS_DIR, 1}), app(engine) {
        set_up_game(engine);
        if (name) {
            engine.load_scene_now(name);
        }
        app.run_frames(2);
    }
    Engine engine;
    HeadlessApp app;
};

void BM_PreviewFrame(benchmark::State& state) {
    LoadedScene s("parking_preview");
    for (auto _ : state) {
        s.app.run_frame();
    }
}
BENCHMARK(BM_PreviewFrame);

void BM_PreviewFrame_Baseline(benchmark::State& state) {
    LoadedScene s(nullptr);
    for (auto _ : state) {
        s.app.run_frame();
    }
}
BENCHMARK(BM_PreviewFrame_Baseline);

void BM_UiHitTest(benchmark::State& state) {
    LoadedScene s(nullptr);
    Object& canvas = s.engine.scene().create_object("Canvas");
    canvas.add<Canvas>();
    for (long i = 0; i < state.range(0); ++i) {
        Object& b = s.engine.scene().create_object("Button" + std::to_string(i));
        b.set_parent(&canvas, false);
        b.set_local_position(
            {static_cast<float>(i % 40) * 30 - 600, static_cast<float>(i / 40) * 30 - 300, 0});
        b.add<UIRect>().size = {28, 28, 0};
        b.add<Image>();
        b.add<Button>();
    }
    s.app.run_frame();
    UiSystem& ui = s.engine.subsystem<UiSystem>();
    for (auto _ : state) {
        benchmark::DoNotOptimize(ui.hit_test(640, 360));
    }
}
BENCHMARK(BM_UiHitTest)->Arg(10)->Arg(100)->Arg(1000);

void BM_MixFrame(benchmark::State& state) {
    AudioClip clip = synthesize_clip("engine");
    Mixer mixer;
    for (long i = 0; i < state.range(0); ++i) {
        mixer.start(clip, 0.5f, 1.0f + 0.01f * static_cast<float>(i), true);
    }
    std::vector<float> out(2 * 735);
    for (auto _ : state) {
        mixer.mix(out.data(), 735);  // 1/60 s at 44.1 kHz
        benchmark::DoNotOptimize(out.data());
    }
}
BENCHMARK(BM_MixFrame)->Arg(1)->Arg(8)->Arg(32);

}  // namespace
}  // namespace curbside
