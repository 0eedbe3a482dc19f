#include "passenger/passenger_keys.h"

#include "engine/core/component_registry.h"
#include "engine/core/engine.h"
#include "engine/core/object.h"
#include "engine/ui/ui.h"
#include "engine/ui/ui_system.h"
#include "passenger/passenger_hud.h"

namespace curbside {

namespace {

bool showing(const ObjectRef& dialog) {
    Object* o = dialog.get();
    return o && o->active();
}

}  // namespace

void PassengerKeys::on_start() {
    auto* hud = object().get<UIManager>();
    if (!hud) {
        return;
    }
    // The back key closes the pause dialog as its resume button would; a result screen keeps
    // it, since only its own buttons say where the player goes next.
    if (Object* dialog = hud->PauseDialog.get()) {
        make_dialog(*dialog, [this] {
            if (auto* hud_now = object().get<UIManager>()) {
                hud_now->Resume();
            }
        });
    }
    for (ObjectRef* result : {&hud->CompleteDialog, &hud->GameOver, &hud->GameOverDialog}) {
        if (Object* dialog = result->get()) {
            make_dialog(*dialog, {});
        }
    }
}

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
    static const int restart_key = Input::code_of("r");  // found by its name once
    if (ui_.get(*this).back_pressed()) {
        hud->pause();
    } else if (input.pressed(restart_key)) {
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
