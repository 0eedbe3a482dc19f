#include "devtools/screen_cap.h"

#include <string>

#include "engine/app/app.h"
#include "engine/core/component_registry.h"
#include "engine/core/engine.h"
#include "engine/core/input.h"
#include "state/keys.h"
#include "state/progress_store.h"

namespace curbside {

void ScreenCap::on_update() {
    if (!engine().input().pressed(keycode::kReturn)) {
        return;
    }
    ProgressStore* store = engine().service<ProgressStore>();
    if (!store) {
        return;
    }
    int n = store->read(keys::kScreen);
    // The capture reports nothing back: a picture that cannot be written is lost, and the
    // counter still moves on.
    engine().subsystem<App>().capture_screen("Screen" + std::to_string(n) + ".png", kSizeFactor);
    store->write(keys::kScreen, store->read(keys::kScreen) + 1);
}

void register_screen_cap(ComponentRegistry& registry) {
    registry.add<ScreenCap>("ScreenCap");
}

}  // namespace curbside
