#include "parking/parking_keys.h"

#include "engine/core/component_registry.h"
#include "engine/core/engine.h"
#include "engine/core/input.h"
#include "engine/core/object.h"
#include "parking/parking_hud.h"
#include "state/names.h"

namespace curbside {

UIManage* ParkingKeys::hud() const {
    Object* canvas = find_named(names::objects::kDrivingCanvas);
    return canvas ? canvas->get<UIManage>() : nullptr;
}

void ParkingKeys::pauseIfDriving() {
    UIManage* manage = hud();
    if (manage && manage->pause_button_shown()) {
        manage->pause();
    }
}

void ParkingKeys::on_update() {
    Input& input = engine().input();
    UIManage* manage = hud();
    if (!manage) {
        return;
    }
    if (input.pressed(keycode::kEscape)) {
        if (manage->paused()) {
            manage->resume();
        } else {
            pauseIfDriving();
        }
    }
    if (input.pressed("r")) {
        manage->restart();
    }
}

void register_parking_keys(ComponentRegistry& registry) {
    registry.add<ParkingKeys>("ParkingKeys")
        .operation("pauseIfDriving", &ParkingKeys::pauseIfDriving);
}

}  // namespace curbside
