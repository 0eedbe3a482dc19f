// The ghost car's costs, measured in the same run:
//   a parking frame with the ghost of the course's best drive against the same frame with the
//   ghost switched off (both record the player's drive), on course 1 and on the longest
//   course; and the one write of a best drive when its completion dialog opens, against
//   encoding it alone. The counters give the ghost file's size and the drive's length.
#include <benchmark/benchmark.h>

#include <unistd.h>
#include <atomic>
#include <filesystem>
#include <memory>
#include <string>

#include "engine/core/engine.h"
#include "engine/core/object.h"
#include "game_registry.h"
#include "parking/autopilot.h"
#include "parking/ghost_car.h"
#include "parking/ghost_run.h"
#include "parking/hurdle_judge.h"
#include "platform/headless/headless_app.h"
#include "state/progress_store.h"
#include "state/rules.h"

namespace curbside {
namespace {

constexpr int kFirstCourse = 1;
constexpr int kLongestCourse = 30;  // the autopilot's longest drive of the thirty, 69 s

std::filesystem::path fresh_folder() {
    static std::atomic<int> n{0};
    auto dir = std::filesystem::temp_directory_path() /
               ("curbside-ghost-bench-" + std::to_string(getpid()) + "-" + std::to_string(n++));
    std::filesystem::create_directories(dir);
    return dir;
}

struct GhostCourse {
    explicit GhostCourse(int level)
        : folder(fresh_folder()),
          shelf{folder},
          store(ProgressStore::in_memory()),
          engine(EngineConfig{CURBSIDE_ASSETS_DIR, 1}),
          app(engine) {
        set_up_game(engine);
        engine.provide<ProgressStore>(store.get());
        engine.provide<GhostShelf>(&shelf);
        store->write("Levelno", level);
    }
    ~GhostCourse() {
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    }
    void load() {
        if (auto error = engine.load_scene_now("gameplay")) {
            std::fprintf(stderr, "%s\n", error->c_str());
            std::abort();
        }
        app.run_frames(1);
    }
    GhostRun& run() { return *engine.scene().find_named("LevelManager")->get<GhostRun>(); }
    // The autopilot drives the course; its drive is kept by hand, as a player's would be.
    GhostTrack drive_and_keep(int level) {
        load();
        engine.scene().find_named("Autopilot")->get<Autopilot>()->TurnOn();
        auto* judge = engine.scene().find_with_tag("Player")->get<DetectCarCollusion>();
        for (int i = 0; i < 60 * 240 && !judge->completed(); ++i) {
            app.run_frame();
        }
        app.run_frames(2);
        GhostTrack track = run().recorder().track();
        save_ghost(ghost_file(folder, level), track);
        return track;
    }

    std::filesystem::path folder;
    GhostShelf shelf;
    std::unique_ptr<ProgressStore> store;
    Engine engine;
    HeadlessApp app;
};

void ghost_frame(benchmark::State& state, bool shown) {
    int level = static_cast<int>(state.range(0));
    GhostCourse course(level);
    GhostTrack track = course.drive_and_keep(level);
    show_ghosts(*course.store, shown);
    course.load();
    if ((course.engine.scene().find_named(kGhostCarName) != nullptr) != shown) {
        state.SkipWithError("the ghost car is not as switched");
        return;
    }
    course.app.run_frames(30);
    for (auto _ : state) {
        course.app.run_frame();
    }
    state.counters["file_bytes"] =
        static_cast<double>(std::filesystem::file_size(ghost_file(course.folder, level)));
    state.counters["drive_s"] = track.seconds();
}

void BM_GhostFrame(benchmark::State& state) {
    ghost_frame(state, true);
}
BENCHMARK(BM_GhostFrame)->Arg(kFirstCourse)->Arg(kLongestCourse);

void BM_GhostFrame_Baseline(benchmark::State& state) {
    ghost_frame(state, false);
}
BENCHMARK(BM_GhostFrame_Baseline)->Arg(kFirstCourse)->Arg(kLongestCourse);

GhostTrack longest_drive() {
    static GhostTrack track = [] {
        GhostCourse course(kLongestCourse);
        return course.drive_and_keep(kLongestCourse);
    }();
    return track;
}

void BM_GhostSave(benchmark::State& state) {
    GhostTrack track = longest_drive();
    auto folder = fresh_folder();
    for (auto _ : state) {
        save_ghost(ghost_file(folder, kLongestCourse), track);
    }
    std::filesystem::remove_all(folder);
}
BENCHMARK(BM_GhostSave)->Unit(benchmark::kMicrosecond);

void BM_GhostSave_Baseline(benchmark::State& state) {
    GhostTrack track = longest_drive();
    for (auto _ : state) {
        benchmark::DoNotOptimize(encode_ghost(track));
    }
}
BENCHMARK(BM_GhostSave_Baseline)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace curbside
