// One shipped parking course in the real "gameplay" scene, with the game's components, its
// own store in memory and the first frame run.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "engine/core/engine.h"
#include "engine/core/object.h"
#include "game_registry.h"
#include "platform/headless/headless_app.h"
#include "state/progress_store.h"

namespace curbside::test {

struct ShippedCourse {
    explicit ShippedCourse(int level, int car = 0) : store(ProgressStore::in_memory()) {
        store->write("Levelno", level);
        store->write("unlock", level);
        store->write("vehicle", car);
        engine = std::make_unique<Engine>(EngineConfig{CURBSIDE_ASSETS_DIR, 1});
        set_up_game(*engine);
        engine->provide<ProgressStore>(store.get());
        error = engine->load_scene_now("gameplay").value_or("");
        app = std::make_unique<HeadlessApp>(*engine);
        app->run_frame();
    }
    Object* named(std::string_view name) { return engine->scene().find_named(name); }
    Object* car() { return engine->scene().find_with_tag("Player"); }
    Object* bay() { return engine->scene().find_with_tag("LevelComplete")->parent(); }

    std::unique_ptr<ProgressStore> store;
    std::unique_ptr<Engine> engine;
    std::unique_ptr<HeadlessApp> app;
    std::string error;
};

}  // namespace curbside::test
