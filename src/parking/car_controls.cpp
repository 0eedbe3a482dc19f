#include "parking/car_controls.h"

#include "platform/object.h"

namespace curbside {

// The vehicle controller is not in the engine yet: until it is, the car has no sounds to
// limit and no steering modes to switch.
void set_sound_limits(Object&, const CarSoundLimits&) {}

void set_steering_switches(Object&, bool, bool) {}

}  // namespace curbside
