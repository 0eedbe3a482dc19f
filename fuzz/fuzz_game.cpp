/*
 * Sets up a headless game over an in-memory store and steps it frame by frame within a fixed
 * budget.
 */
#include "fuzz/fuzz_game.h"

#include "game_registry.h"

namespace curbside::fuzz {

std::filesystem::path shipped_assets() {
    return CURBSIDE_FUZZ_ASSETS_DIR;
}

FuzzGame::FuzzGame(const std::filesystem::path& assets, long frame_budget)
    : store_(ProgressStore::in_memory()),
      engine_(EngineConfig{assets, 1}),
      app_(engine_),
      frames_left_(frame_budget) {
    set_up_game(engine_);
    engine_.provide<ProgressStore>(store_.get());
}

void FuzzGame::run_frame() {
    // With a budget of 2, the first two calls run frames; the third and later ones only request
    // quit.
    if (frames_left_-- <= 0) {
        engine_.request_quit();
        return;
    }
    app_.run_frame();
}

}  // namespace curbside::fuzz
