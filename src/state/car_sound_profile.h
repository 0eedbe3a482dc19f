// The car sound profile that every car of the game switches its nine sound limits to when
// sound is on: engine pitch 0.44..1.57, engine volume 0.05..0.51, gear shift 0.3, skid 0.2,
// crash 0.59, wind 0.25, brake 0.2.
#pragma once

#include "engine/core/vehicle_interface.h"

namespace curbside {

inline constexpr CarSoundLimits kCarSoundProfile{0.44f, 1.57f, 0.05f, 0.51f, 0.3f,
                                                 0.2f,  0.59f, 0.25f, 0.2f};

}  // namespace curbside
