#include "engine/ui/dashboard.h"

#include <cmath>
#include <cstdio>

#include "engine/core/engine.h"
#include "engine/core/object.h"
#include "engine/physics/vehicle.h"
#include "engine/ui/ui.h"

namespace curbside {

CarController* Dashboard::vehicle() const {
    if (Object* o = car.get()) {
        return o->get<CarController>();
    }
    Object* o = found_.get();
    if (!o || !o->active() || !o->compare_tag("Player")) {
        o = engine().scene().find_with_tag("Player");
        found_ = ObjectRef(o);
    }
    return o ? o->get<CarController>() : nullptr;
}

float Dashboard::speed_kmh() const {
    CarController* c = vehicle();
    return c ? c->speed_kmh() : 0;
}

void Dashboard::on_update() {
    if (Object* o = label.get()) {
        if (auto* text = o->get<Text>()) {
            char buf[32];
            std::snprintf(buf, sizeof buf, "%d km/h",
                          static_cast<int>(std::lround(std::fabs(speed_kmh()))));
            text->text = buf;
        }
    }
}

void register_dashboard(ComponentRegistry& registry) {
    registry.add<Dashboard>("Dashboard")
        .field("car", &Dashboard::car)
        .field("label", &Dashboard::label);
}

}  // namespace curbside
