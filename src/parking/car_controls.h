// What the parking run sets on the car's vehicle controller: its nine sound limits.
#pragma once

namespace curbside {

class Object;

// The car sound profile when `on`, every limit at 0 (a silent car) when not.
void set_car_sound(Object& car, bool on);

}  // namespace curbside
