#include "passenger/passenger_keys.h"

#include "engine/core/component_registry.h"
#include "engine/core/engine.h"
#include "passenger/passenger_hud.h"

namespace curbside {

namespace {

bool showing(const ObjectRef& dialog) {
    Object* o = dialog.get();
    return o && o->active();
}

}  // namespace

void PassengerKeys::on_update() {
    auto* hud = object().get<UIManager>();
    if (!hud) {
        return;
    }
    if (showing(hud->CompleteDialog) || showing(hud->GameOver) || showing(hud->GameOverDialog) ||
        showing(hud->Loading)) {
        return;
    }
    const Input& input = engine().input();
    if (input.pressed("escape")) {
        showing(hud->PauseDialog) ? hud->Resume() : hud->pause();
    } else if (input.pressed("r")) {
        // The scene it is on: the run, or the race, which shares this HUD.
        if (Object* loading = hud->Loading.get()) {
            loading->set_active(true);
        }
        engine().load_scene(engine().scene_name());
    }
}

void register_passenger_keys(ComponentRegistry& registry) {
    registry.add<PassengerKeys>("PassengerKeys");
}

}  // namespace curbside
