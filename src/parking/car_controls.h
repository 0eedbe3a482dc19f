// What the parking run sets on the car's vehicle controller: its nine sound limits and its
// two steering switches.
#pragma once

#include "engine/core/vehicle_interface.h"

namespace curbside {

class Object;

void set_sound_limits(Object& car, const CarSoundLimits& limits);
// Tilt steering and the on-screen steering wheel; both off steers by the on-screen buttons.
void set_steering_switches(Object& car, bool tilt, bool wheel);

}  // namespace curbside
