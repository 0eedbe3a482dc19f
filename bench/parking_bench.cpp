// The parking run's costs beside their floors, measured in the same run: a frame of the
// heaviest course (30) with the car standing and with the car driving its path, each beside
// the game's own Bullet world stepped bare from the same state (bare_step.h); and a level
// load, warm and from a fresh engine, beside a bare parse of exactly the files it reads.
#include <benchmark/benchmark.h>

#include <fstream>
#include <memory>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "bare_step.h"
#include "engine/core/engine.h"
#include "engine/core/scene_def.h"
#include "game_registry.h"
#include "opened_files.h"
#include "parking/parking_commands.h"
#include "platform/headless/headless_app.h"
#include "state/progress_store.h"

namespace curbside {
namespace {

constexpr int kHeaviestLevel = 30;

struct ParkingLevel {
    ParkingLevel()
        : store(ProgressStore::in_memory()),
          engine(EngineConfig{CURBSIDE_ASSETS_DIR, 1}),
          app(engine) {
        set_up_game(engine);
        engine.provide<ProgressStore>(store.get());
        store->write("Levelno", kHeaviestLevel);
        load();
    }
    void load() {
        if (auto error = engine.load_scene_now("gameplay")) {
            std::fprintf(stderr, "%s\n", error->c_str());
            std::abort();
        }
    }
    // Course 30 loaded afresh and settled (started, the mission typing), the car standing.
    void standing() {
        load();
        app.run_frames(30);
    }
    // As standing, then the autopilot drives the path for a second, so the car is rolling.
    void driving() {
        standing();
        if (!switch_parking_autopilot(engine, true)) {
            std::fprintf(stderr, "course %d has no autopilot\n", kHeaviestLevel);
            std::abort();
        }
        app.run_frames(60);
    }
    std::unique_ptr<ProgressStore> store;
    Engine engine;
    HeadlessApp app;
};

constexpr int kStretch = 120;  // frames timed from each set-up: two seconds of driving

void BM_ParkingFrame(benchmark::State& state) {
    ParkingLevel level;
    in_stretches(
        state, kStretch, [&] { level.standing(); }, [&] { level.app.run_frame(); });
}
BENCHMARK(BM_ParkingFrame)->Unit(benchmark::kMicrosecond);

// The same course, standing, its Bullet world stepped bare (see bare_step.h).
void BM_ParkingFrame_Floor(benchmark::State& state) {
    ParkingLevel level;
    std::unique_ptr<BareStep> bare;
    PathTally tally;
    in_stretches(
        state, kStretch,
        [&] {
            bare = bare_step_after([&] { level.standing(); }, level.engine, level.app, kStretch,
                                   tally);
        },
        [&] { bare->step(); });
    state.counters["same_path"] = tally.share();
}
BENCHMARK(BM_ParkingFrame_Floor)->Unit(benchmark::kMicrosecond);

void BM_ParkingDrivingFrame(benchmark::State& state) {
    ParkingLevel level;
    in_stretches(
        state, kStretch, [&] { level.driving(); }, [&] { level.app.run_frame(); });
}
BENCHMARK(BM_ParkingDrivingFrame)->Unit(benchmark::kMicrosecond);

// The same course with the car rolling along its path, its Bullet world stepped bare from
// that state: the car is given the engine force, brakes and steering the autopilot gave.
void BM_ParkingDrivingFrame_Floor(benchmark::State& state) {
    ParkingLevel level;
    std::unique_ptr<BareStep> bare;
    PathTally tally;
    in_stretches(
        state, kStretch,
        [&] {
            bare =
                bare_step_after([&] { level.driving(); }, level.engine, level.app, kStretch, tally);
        },
        [&] { bare->step(); });
    state.counters["same_path"] = tally.share();
}
BENCHMARK(BM_ParkingDrivingFrame_Floor)->Unit(benchmark::kMicrosecond);

std::string slurp(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// The JSON files among those a piece of work opens, read into memory.
template <class Work>
std::vector<std::string> json_read_by(Work&& work) {
    std::vector<std::string> texts;
    for (const auto& path : files_opened_during(CURBSIDE_ASSETS_DIR, work)) {
        if (path.extension() == ".json") {
            texts.push_back(slurp(path));
        }
    }
    return texts;
}

void parse_all(benchmark::State& state, const std::vector<std::string>& texts) {
    for (auto _ : state) {
        for (const std::string& text : texts) {
            benchmark::DoNotOptimize(nlohmann::json::parse(text));
        }
    }
    state.counters["files"] = static_cast<double>(texts.size());
    size_t bytes = 0;
    for (const std::string& text : texts) {
        bytes += text.size();
    }
    state.counters["kbytes"] = static_cast<double>(bytes) / 1000;
}

// A load of course 30 into an engine that has loaded it before: the scene file is read and
// built again, templates come from the engine's cache.
void BM_WarmLevelLoad(benchmark::State& state) {
    ParkingLevel level;
    for (auto _ : state) {
        level.load();
        level.engine.run_start_hooks();
    }
}
BENCHMARK(BM_WarmLevelLoad)->Unit(benchmark::kMicrosecond);

// The JSON files a warm load opens, watched once for the whole run, so that every repetition
// parses the same list.
const std::vector<std::string>& warm_load_texts() {
    static const std::vector<std::string> texts = [] {
        ParkingLevel level;
        return json_read_by([&] {
            level.load();
            level.engine.run_start_hooks();
        });
    }();
    return texts;
}

// nlohmann's parse of every JSON file a warm load opens (gameplay.json alone), from text
// already in memory: the load's reading and building of objects are on top of this. The
// course's layout and the car come from the template cache, so their text is not counted.
void BM_WarmLevelLoad_Parse(benchmark::State& state) {
    parse_all(state, warm_load_texts());
}
BENCHMARK(BM_WarmLevelLoad_Parse)->Unit(benchmark::kMicrosecond);

// The files of every object a warm load builds, each once: the scene file, the course's
// layout and the car it copies, and the templates those copy in turn (cones, barriers, ...),
// found in the parsed scene and templates. A warm load builds all of these objects without
// reading their files; this is what the build would cost to read.
std::vector<std::string> files_built_by_warm_load() {
    ParkingLevel level;
    SceneSource& library = level.engine.library();
    auto scene = std::get<std::shared_ptr<const SceneDef>>(library.scene("gameplay"));
    std::set<std::string> files{scene->file};
    std::vector<const ObjectDef*> todo;
    for (const ObjectDef& o : scene->objects) {
        todo.push_back(&o);
    }
    auto add_template = [&](const TemplateDef* t) {
        if (t && files.insert(t->file).second) {
            todo.push_back(&t->root);
        }
    };
    int course = level.store->read("Levelno");
    int car = level.store->read("vehicle");
    while (!todo.empty()) {
        const ObjectDef* def = todo.back();
        todo.pop_back();
        add_template(def->instance_of);
        for (const ObjectDef& c : def->children) {
            todo.push_back(&c);
        }
        for (const ComponentDef& cd : def->own.components) {
            if (cd.type->name != "LevelManager") {
                continue;
            }
            for (const FieldSetting& f : cd.fields) {
                const auto& refs = std::get<std::vector<TemplateRef>>(f.value);
                int which = f.field->name == "levelPrefabs" ? course - 1 : car;
                add_template(refs.at(static_cast<size_t>(which)).def());
            }
        }
    }
    return {files.begin(), files.end()};
}

// nlohmann's parse of the files of every object a warm load builds (see above), from text in
// memory: the fair floor of a load that builds from a template cache.
void BM_WarmLevelLoad_ParseBuilt(benchmark::State& state) {
    static const std::vector<std::string> texts = [] {
        std::vector<std::string> out;
        for (const std::string& file : files_built_by_warm_load()) {
            out.push_back(slurp(file));
        }
        return out;
    }();
    parse_all(state, texts);
}
BENCHMARK(BM_WarmLevelLoad_ParseBuilt)->Unit(benchmark::kMicrosecond);

// The first level a player opens: a fresh engine with the game's components, the progress
// store handed over, course 30 loaded and its first frame run. Taking the engine down again
// is not timed.
void cold_load(std::unique_ptr<ParkingLevel>& level) {
    level = std::make_unique<ParkingLevel>();
    level->app.run_frame();
}

void BM_ColdLevelLoad(benchmark::State& state) {
    std::unique_ptr<ParkingLevel> level;
    for (auto _ : state) {
        cold_load(level);
        state.PauseTiming();
        level.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_ColdLevelLoad)->Unit(benchmark::kMillisecond);

// nlohmann's parse of every JSON file a cold load opens (watched during one, once for the
// whole run), from text in memory.
void BM_ColdLevelLoad_Parse(benchmark::State& state) {
    static const std::vector<std::string> texts = [] {
        std::unique_ptr<ParkingLevel> level;
        return json_read_by([&] { cold_load(level); });
    }();
    parse_all(state, texts);
}
BENCHMARK(BM_ColdLevelLoad_Parse)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace curbside
