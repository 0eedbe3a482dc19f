#include "passenger/dashboard_speed.h"

#include <cmath>

#include "platform/driving_controls.h"
#include "platform/engine.h"
#include "platform/vehicle_interface.h"
#include "state/names.h"

namespace curbside {

std::optional<float> dashboard_speed(Engine& engine) {
    Object* car = engine.scene().find_with_tag(names::tags::kPlayer);
    if (!car) {
        return std::nullopt;
    }
    if (const DrivenVehicle* vehicle = driven_vehicle_of(*car)) {
        return std::fabs(vehicle->speed_kmh());
    }
    return std::nullopt;
}

}  // namespace curbside
