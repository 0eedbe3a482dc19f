// What the fuzz targets share: a headless game set up as the executable sets it up, on the
// shipped assets (or a copy of them), with its progress kept in memory.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

#include "engine/core/engine.h"
#include "platform/headless/headless_app.h"
#include "state/progress_store.h"

namespace curbside::fuzz {

// The shipped assets folder, given at build time.
std::filesystem::path shipped_assets();

// A whole game: the engine with every component and the store service, and a frame loop
// that stops the session after `frame_budget` frames, so that no input runs for long.
class FuzzGame {
  public:
    explicit FuzzGame(const std::filesystem::path& assets, long frame_budget = 120);
    Engine& engine() { return engine_; }
    ProgressStore& store() { return *store_; }
    void run_frame();

  private:
    std::unique_ptr<ProgressStore> store_;
    Engine engine_;
    HeadlessApp app_;
    long frames_left_;
};

}  // namespace curbside::fuzz
