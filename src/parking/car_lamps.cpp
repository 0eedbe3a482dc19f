#include "parking/car_lamps.h"

#include <string_view>

#include "engine/core/component_registry.h"
#include "engine/core/object.h"
#include "engine/physics/vehicle.h"
#include "engine/render/render.h"

namespace curbside {

namespace {

// Off, a lamp keeps a dark shade of its colour, so the lens still shows by day.
Color dimmed(Color c) {
    return {c.r * 0.45f, c.g * 0.45f, c.b * 0.45f, 1};
}

void light_lamps(Object& root, std::string_view prefix, Color on, bool lit) {
    for (Object* child : root.children()) {
        light_lamps(*child, prefix, on, lit);
        if (child->name().rfind(prefix, 0) != 0) {
            continue;
        }
        if (auto* mesh = child->get<MeshRenderer>()) {
            mesh->set_color(lit ? on : dimmed(on));
            mesh->emissive = lit;
        }
    }
}

}  // namespace

void CarLamps::on_update() {
    auto* car = object().get<CarController>();
    if (!car) {
        return;
    }
    const DrivingInput& in = car->input();
    float kmh = car->speed_kmh();
    // A pedal against the way the car rolls brakes it; held on at a standstill it backs.
    bool backing = kmh < -1 || (in.throttle < 0 && kmh <= 1);
    bool braking = in.brake > 0 || in.handbrake || (in.throttle < 0 && kmh > 1) ||
                   (in.throttle > 0 && kmh < -1);
    if (shown_ && braking == braking_ && backing == reversing_) {
        return;
    }
    braking_ = braking;
    reversing_ = backing;
    shown_ = true;
    light_lamps(object(), "BrakeLamp", brakeColor, braking_);
    light_lamps(object(), "ReverseLamp", reverseColor, reversing_);
}

void register_car_lamps(ComponentRegistry& registry) {
    registry.add<CarLamps>("CarLamps")
        .field("brakeColor", &CarLamps::brakeColor)
        .field("reverseColor", &CarLamps::reverseColor);
}

}  // namespace curbside
