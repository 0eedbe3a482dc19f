/*
 * Runs an engine on a temporary assets folder and lets a probe component log its hooks in a
 * journal. The constructor registers the probe, gives the engine a pointer to the journal and
 * writes a first scene registry. Templates and named scenes then become JSON files in the folder,
 * while inline scenes go straight from the parser to the engine. Tests move time forward by
 * running frames.
 */
#include "support/test_engine.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <random>

#include "engine/engine_setup.h"
#include "engine/scene/scene_library.h"
#include "engine/ui/ui.h"

namespace curbside::test {

TempDir::TempDir() {
    std::random_device rd;
    path_ = std::filesystem::temp_directory_path() /
            ("curbside-test-" + std::to_string(rd()) + "-" + std::to_string(rd()));
    std::filesystem::create_directories(path_);
}

// The error_code overload keeps a failed cleanup from throwing out of the destructor.
TempDir::~TempDir() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
}

void TempDir::write(const std::filesystem::path& relative, std::string_view text) const {
    std::filesystem::path file = path_ / relative;
    std::filesystem::create_directories(file.parent_path());
    std::ofstream out(file, std::ios::binary);
    out << text;
}

void Probe::note(const char* hook) {
    // Without a Journal service the hook passes unrecorded. With label "a", creation is logged as
    // "a:create".
    if (auto* journal = engine().service<Journal>()) {
        journal->events.push_back(label + ":" + hook);
    }
}

void Probe::on_create() {
    note("create");
    // Noted before the copy is made, so this probe's "create" precedes anything the copy logs.
    if (spawn_on_create) {
        instantiate(spawn_on_create);
    }
}
void Probe::on_enable() {
    note("enable");
}
void Probe::on_start() {
    note("start");
}
void Probe::on_update() {
    note("update");
}
void Probe::on_disable() {
    note("disable");
}
void Probe::on_destroy() {
    note("destroy");
}

void Probe::Ping() {
    ++pings;
    note("ping");
}

void Probe::PingLater() {
    invoke("Ping", 1.0);
}

void Probe::Deactivate() {
    object().set_active(false);
}

// Waits before counting, so the first tick comes one period after the start. The loop has no end
// of its own.
Sequence Probe::count_every(double seconds) {
    while (true) {
        co_await wait(seconds);
        ++pings;
        note("tick");
    }
}

// Member order matters: the folder and journal are declared before the engine that uses them, and
// the app, which refers to the engine, comes after it.
TestEngine::TestEngine()
    : engine_(std::make_unique<Engine>(EngineConfig{dir_.path(), 7})), app_(*engine_) {
    set_up_engine(*engine_);
    engine_->components()
        .add<Probe>("Probe")
        .field("label", &Probe::label)
        .field("spawn_on_create", &Probe::spawn_on_create)
        .field("pings", &Probe::pings)
        .operation("Ping", &Probe::Ping)
        .operation("PingLater", &Probe::PingLater)
        .operation("Deactivate", &Probe::Deactivate);
    engine_->provide<Journal>(&journal_);
    write_registry();
}

TestEngine::~TestEngine() = default;

void TestEngine::write_template(std::string_view path, std::string_view json_text) {
    dir_.write(std::filesystem::path("templates") / (std::string(path) + ".json"), json_text);
}

// Rewrites the whole registry from scenes_. Scene "A" with alias "B" gives scenes ["A"] and
// aliases {"B": "A"}. Names are inserted unescaped, so they must hold no quotes or backslashes.
void TestEngine::write_registry() {
    std::string scenes;
    std::string aliases;
    for (const auto& [name, names] : scenes_) {
        scenes += (scenes.empty() ? "\"" : ", \"") + name + "\"";
        for (const std::string& alias : names) {
            aliases += (aliases.empty() ? "\"" : ", \"") + alias + "\": \"" + name + "\"";
        }
    }
    dir_.write("scenes/registry.json",
               "{\"format\": 1, \"scenes\": [" + scenes + "], \"aliases\": {" + aliases + "}}");
}

void TestEngine::write_scene(std::string_view name, std::string_view json_text,
                             const std::vector<std::string>& aliases) {
    dir_.write(std::filesystem::path("scenes") / (std::string(name) + ".json"), json_text);
    scenes_.emplace_back(std::string(name), aliases);
    write_registry();
}

void TestEngine::load_inline(std::string_view json_text) {
    auto parsed = engine_->library().parse_scene("inline", "inline.json", json_text);
    if (auto* error = std::get_if<std::string>(&parsed)) {
        // FAIL returns from this function, so the line below runs only with a parsed scene.
        FAIL() << *error;
    }
    engine_->load_scene_def(*std::get<std::shared_ptr<const SceneDef>>(parsed));
}

// Parses without loading, so the current scene stays; an empty result means the text parsed.
std::string TestEngine::load_error(std::string_view json_text) {
    auto parsed = engine_->library().parse_scene("inline", "inline.json", json_text);
    if (auto* error = std::get_if<std::string>(&parsed)) {
        return *error;
    }
    return {};
}

void TestEngine::seconds(double game_seconds) {
    // Rounded, not cut off: in doubles 0.3 / 0.1 falls just below 3, and truncating would run 2
    // frames instead of 3.
    frames(static_cast<long>(std::llround(game_seconds / app_.frame_seconds())));
}

}  // namespace curbside::test
