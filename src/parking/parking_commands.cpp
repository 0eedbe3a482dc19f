/*
 * Walks the scene's objects, switches the Autopilot of the first active object that carries one,
 * and stops there, leaving any later pilot as it was.
 */
#include "parking/parking_commands.h"

#include "engine/core/engine.h"
#include "engine/core/object.h"
#include "parking/autopilot.h"

namespace curbside {

bool switch_parking_autopilot(Engine& engine, bool on) {
    for (Object* o : engine.scene().objects()) {
        if (auto* pilot = o->active() ? o->get<Autopilot>() : nullptr) {
            if (on) {
                pilot->TurnOn();
            } else {
                pilot->TurnOff();
            }
            return true;
        }
    }
    return false;
}

}  // namespace curbside
