#include "parking/parking_keys.h"

#include "engine/core/component_registry.h"
#include "engine/core/engine.h"
#include "engine/core/input.h"
#include "engine/core/object.h"
#include "engine/ui/ui.h"
#include "engine/ui/ui_system.h"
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

void ParkingKeys::on_start() {
    UIManage* ui = level_hud();
    if (!ui) {
        return;
    }
    // The back key closes the pause dialog as its resume button would; a result dialog keeps
    // it, since only its own buttons say where the player goes next.
    if (Object* dialog = ui->pausedialog.get()) {
        make_dialog(*dialog, [this] {
            if (UIManage* hud_now = level_hud()) {
                hud_now->resume();
            }
        });
    }
    for (ObjectRef* result : {&ui->comdialog, &ui->faileddialog}) {
        if (Object* dialog = result->get()) {
            make_dialog(*dialog, {});
        }
    }
}

void ParkingKeys::on_update() {
    bool back = engine().subsystem<UiSystem>().back_pressed();
    bool restart = engine().input().pressed("r");
    if (!back && !restart) {
        return;  // most frames: the HUD is not even looked for
    }
    UIManage* ui = level_hud();
    if (!ui) {
        return;
    }
    if (back) {
        pauseIfDriving();
    }
    if (restart) {
        ui->restart();
    }
}

void register_parking_keys(ComponentRegistry& registry) {
    registry.add<ParkingKeys>("ParkingKeys")
        .field("hud", &ParkingKeys::hud)
        .operation("pauseIfDriving", &ParkingKeys::pauseIfDriving);
}

}  // namespace curbside
