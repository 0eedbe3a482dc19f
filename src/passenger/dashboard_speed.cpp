#include "passenger/dashboard_speed.h"

#include <cmath>

#include "platform/engine.h"
#include "platform/vehicle_interface.h"
#include "state/names.h"

namespace curbside {

std::optional<float> dashboard_speed(Engine& engine) {
    Object* car = engine.scene().find_with_tag(names::tags::kPlayer);
    if (!car) {
        return std::nullopt;
    }
    for (const auto& c : car->components()) {
        if (auto* vehicle = dynamic_cast<const DrivenVehicle*>(c.get())) {
            return std::fabs(vehicle->speed_kmh());
        }
    }
    return std::nullopt;
}

}  // namespace curbside
