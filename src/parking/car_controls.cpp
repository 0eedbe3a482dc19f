#include "parking/car_controls.h"

#include "engine/core/object.h"
#include "engine/physics/vehicle.h"

namespace curbside {

void set_sound_limits(Object& car, const CarSoundLimits& limits) {
    if (auto* controller = car.get<CarController>()) {
        controller->set_sound_limits(limits);
    }
}

void set_steering_switches(Object& car, bool tilt, bool wheel) {
    if (auto* controller = car.get<CarController>()) {
        controller->set_steering_switches(tilt, wheel);
    }
}

}  // namespace curbside
