#include "passenger/finish_line.h"

#include "engine/core/component_registry.h"
#include "engine/core/engine.h"
#include "passenger/passenger_hud.h"
#include "state/names.h"

namespace curbside {

void FinishLine::on_trigger_enter(const Contact& contact) {
    if (contact.other && contact.other->compare_tag(names::tags::kPlayer)) {
        invoke("wait", 1.0);
    }
}

void FinishLine::wait() {
    if (Object* canvas = hud.get()) {
        if (auto* manager = canvas->get<UIManager>()) {
            manager->CompletedDia();
        }
    }
}

void register_finish_line(ComponentRegistry& registry) {
    registry.add<FinishLine>("FinishLine")
        .field("hud", &FinishLine::hud)
        .operation("wait", &FinishLine::wait);
}

}  // namespace curbside
