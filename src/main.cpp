// The curbside executable: reads the command line, opens the progress store, registers the
// components and runs the game, windowed or headless.
#include <cstdio>
#include <fstream>
#include <functional>
#include <iostream>
#include <sstream>

#include "command_line.h"
#include "engine/core/engine.h"
#include "frontend/store_notice.h"
#include "game_registry.h"
#include "parking/ghost_track.h"
#include "platform/headless/headless_app.h"
#include "platform/sdl/windowed_game.h"
#include "script/script_runner.h"
#include "state/progress_store.h"

#ifndef CURBSIDE_DEFAULT_ASSETS_DIR
// Taken only when the build sets no folder of its own; being relative, it is resolved against the
// working directory.
#define CURBSIDE_DEFAULT_ASSETS_DIR "assets"
#endif

namespace {

// Returned for a bad command line, a refused store, a first scene that fails to load or an
// unreadable script; a window that cannot open returns 1.
constexpr int kExitUsage = 2;
constexpr const char* kFirstScene = "splash";

int run(const curbside::Options& options) {
    using namespace curbside;

    std::filesystem::path store_path =
        options.store ? *options.store : ProgressStore::default_path();
    ProgressStore::Opening opening = ProgressStore::open(
        store_path, options.store ? ProgressStore::Place::Chosen : ProgressStore::Place::Default);
    // A notice alone does not stop the start: it is printed and the game goes on unless the
    // opening was also refused. The refusal has to be tested before opening.store is dereferenced
    // below.
    if (!opening.notice.empty()) {
        std::cerr << "curbside: " << opening.notice << "\n";
    }
    if (opening.refused) {
        return kExitUsage;
    }
    ProgressStore& store = *opening.store;

    EngineConfig config;
    config.assets_dir = options.assets ? *options.assets : CURBSIDE_DEFAULT_ASSETS_DIR;
    config.seed = options.seed;
    Engine engine(config);
    set_up_game(engine);
    // The engine gets a pointer to a store that `opening` keeps, so `opening` is declared before
    // the engine and outlives it.
    engine.provide<ProgressStore>(&store);
    // Best drives are kept beside the progress they belong to.
    GhostShelf ghosts{store_path.has_parent_path() ? store_path.parent_path()
                                                   : std::filesystem::path(".")};
    // With an empty store path no shelf is provided. A bare file name has no parent folder, so its
    // shelf uses "." and is provided.
    if (!store_path.empty()) {
        engine.provide<GhostShelf>(&ghosts);
    }
    // Notices about the progress file reach the player on screen, not only in the log.
    engine.subsystem<StoreNotices>();
    if (!options.headless) {
        engine.log().echo_to(stderr);
    }

    std::string first = options.scene ? *options.scene : kFirstScene;
    // Component types and the store are already in place here, and no window is open yet, so a bad
    // scene name ends as a plain console error.
    if (auto error = engine.load_scene_now(first)) {
        std::cerr << "curbside: cannot open the first scene: " << *error << "\n" << usage_text();
        return kExitUsage;
    }

    // Unset means no script was asked for; an empty script file still gives a set, empty string
    // and runs as a script.
    std::optional<std::string> script_text;
    if (options.script) {
        // A folder opens as a stream on Linux and reads as nothing: it would run an empty
        // session and report success.
        std::error_code kind_error;
        // The error-code overload does not throw: for a missing path it returns false, and the
        // open below reports the failure.
        if (std::filesystem::is_directory(*options.script, kind_error)) {
            std::cerr << "curbside: the script " << options.script->string()
                      << " is a folder, not a file\n";
            return kExitUsage;
        }
        std::ifstream in(*options.script, std::ios::binary);
        if (!in) {
            std::cerr << "curbside: cannot read the script " << options.script->string() << "\n";
            return kExitUsage;
        }
        std::ostringstream text;
        text << in.rdbuf();
        script_text = text.str();
    }
    // Headless and windowed runs share this and differ only in the frame function they pass. It
    // dereferences script_text, so call it only when a script was read.
    auto run_script = [&](std::function<void()> run_frame) {
        ScriptRunner runner(engine, store, std::move(run_frame), std::cout, std::cerr);
        register_game_script_commands(runner);
        return runner.run(*script_text);
    };

    if (options.headless) {
        HeadlessApp app(engine);
        if (!script_text) {
            while (!engine.quit_requested()) {
                app.run_frame();
            }
            return 0;
        }
        return run_script([&app] { app.run_frame(); });
    }

    WindowOptions window;
    window.size_file = store_path.parent_path() / "window.txt";
    if (script_text) {
        // The same step as the headless app, so a script sees equal frame times in both modes.
        window.fixed_frame_seconds = HeadlessApp::kFrameSeconds;  // scripted: reproducible
    }
    WindowedGame game(engine, window);
    if (auto error = game.open()) {
        std::cerr << "curbside: " << *error << "\n";
        return 1;
    }
    // Without a script the game runs its own loop; with one, the runner is handed run_frame to
    // step the frames.
    if (!script_text) {
        game.run();
        return 0;
    }
    return run_script([&game] { game.run_frame(); });
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    curbside::ParsedOptions parsed = curbside::parse_command_line(args);
    // Errors are tested before help, so a faulty line that also asks for help prints usage to
    // stderr and returns 2.
    if (!parsed.error.empty()) {
        std::cerr << "curbside: " << parsed.error << "\n" << curbside::usage_text();
        return kExitUsage;
    }
    if (parsed.options.help) {
        std::cout << curbside::usage_text();
        return 0;
    }
    return run(parsed.options);
}
