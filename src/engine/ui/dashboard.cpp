/*
 * Picks the car whose speed the HUD shows and writes that speed, rounded and without its sign, on
 * a text label. Each update goes through speed_kmh and from there through vehicle, so the label
 * and outside callers read the same car. Without a car the speed is 0.
 */
#include "engine/ui/dashboard.h"

#include <charconv>
#include <cmath>
#include <string_view>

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
    // The last search result is kept in found_, and the scene is searched again only when that
    // object is gone, inactive or no longer tagged "Player".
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
            // A speed of -12.6 is shown as "13 km/h"; 16 characters hold any int.
            auto end =
                std::to_chars(buf, buf + 16, static_cast<int>(std::lround(std::fabs(speed_kmh()))))
                    .ptr;
            std::string_view shown(buf, static_cast<size_t>(end - buf));
            constexpr std::string_view kUnit = " km/h";
            // The label is written only when its text changes.
            if (text->text.size() != shown.size() + kUnit.size() ||
                text->text.compare(0, shown.size(), shown) != 0 ||
                text->text.compare(shown.size(), kUnit.size(), kUnit) != 0) {
                text->text.assign(shown).append(kUnit);
            }
        }
    }
}

void register_dashboard(ComponentRegistry& registry) {
    registry.add<Dashboard>("Dashboard")
        .field("car", &Dashboard::car)
        .field("label", &Dashboard::label);
}

}  // namespace curbside
