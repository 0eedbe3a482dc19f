#include "parking/interstitial.h"

#include "engine/core/component_registry.h"
#include "engine/core/engine.h"
#include "engine/core/object.h"

namespace curbside {

void show_interstitial(Engine& engine) {
    // Found by its registered type name and operation, so the parking run does not depend
    // on the ad code.
    for (Object* o : engine.scene().objects()) {
        if (Component* manager = o->get("AdManager")) {
            if (const Operation* op = manager->type().operation("ShowInterstitial")) {
                (*op)(*manager);
            }
            return;
        }
    }
}

}  // namespace curbside
