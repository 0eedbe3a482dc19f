/*
 * Switches the car's sound by swapping its controller's limits; a car without a CarController is
 * left alone.
 */
#include "parking/car_controls.h"

#include "engine/core/object.h"
#include "engine/physics/vehicle.h"

namespace curbside {

void set_car_sound(Object& car, bool on) {
    if (auto* controller = car.get<CarController>()) {
        controller->set_sound_limits(on ? kCarSoundProfile : CarSoundLimits{});
    }
}

}  // namespace curbside
