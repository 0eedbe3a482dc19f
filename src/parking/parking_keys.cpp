#include "parking/parking_keys.h"

#include "engine/core/component_registry.h"
#include "engine/core/engine.h"
#include "engine/core/input.h"
#include "engine/core/object.h"
#include "parking/parking_hud.h"

namespace curbside {

UIManage* ParkingKeys::level_hud() const {
    Object* canvas = hud.get();
    return canvas ? canvas->get<UIManage>() : nullptr;
}

void ParkingKeys::pauseIfDriving() {
    UIManage* ui = level_hud();
    if (ui && ui->pause_button_shown()) {
        ui->pause();
    }
}

void ParkingKeys::on_update() {
    Input& input = engine().input();
    UIManage* ui = level_hud();
    if (!ui) {
        return;
    }
    if (input.pressed(keycode::kEscape)) {
        if (ui->paused()) {
            ui->resume();
        } else {
            pauseIfDriving();
        }
    }
    if (input.pressed("r")) {
        ui->restart();
    }
}

void register_parking_keys(ComponentRegistry& registry) {
    registry.add<ParkingKeys>("ParkingKeys")
        .field("hud", &ParkingKeys::hud)
        .operation("pauseIfDriving", &ParkingKeys::pauseIfDriving);
}

}  // namespace curbside
