#include "devtools/screen_cap.h"

#include <algorithm>
#include <filesystem>
#include <limits>
#include <string>
#include <system_error>

#include "engine/app/app.h"
#include "engine/core/component_registry.h"
#include "engine/core/engine.h"
#include "engine/core/input.h"
#include "state/keys.h"
#include "state/progress_store.h"
#include "state/rules.h"

namespace curbside {

void ScreenCap::on_update() {
    if (!engine().input().pressed(keycode::kReturn)) {
        return;
    }
    ProgressStore* store = engine().service<ProgressStore>();
    if (!store) {
        return;
    }
    App& app = engine().subsystem<App>();
    std::filesystem::path folder = app.pictures_folder();
    auto file = [&](int32_t n) { return folder / ("Screen" + std::to_string(n) + ".png"); };
    int32_t n = std::max<int32_t>(0, store->read(keys::kScreen));
    // A picture already there (from another copy of the game, or the player's own) is kept:
    // the next free number is taken, and the counter follows it. A headless run writes no
    // files, so its names have no folder and nothing to look for.
    std::error_code error;
    while (!folder.empty() && std::filesystem::exists(file(n), error) &&
           n < std::numeric_limits<int32_t>::max()) {
        ++n;
    }
    if (!folder.empty() && std::filesystem::exists(file(n), error)) {
        log("screenshot: every number is taken in " + folder.string());
        return;
    }
    // A picture that could not be saved keeps its number free for the next press.
    if (app.capture_screen(file(n).string(), kSizeFactor)) {
        store->write(keys::kScreen, saturating_sum(n, 1));
    }
}

void register_screen_cap(ComponentRegistry& registry) {
    registry.add<ScreenCap>("ScreenCap");
}

}  // namespace curbside
