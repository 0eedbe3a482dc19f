// The speed the passenger run judges the car by: the reading of the dashboard on the HUD
// (the first active object tagged "CanvasUI"), in km/h.
#pragma once

#include <optional>

namespace curbside {

class Engine;

// The car's speed as a magnitude: reversing at 5 km/h is as far from standing still as
// driving forward at 5 km/h. Nothing when the scene has no dashboard to read.
std::optional<float> dashboard_speed(Engine& engine);

// At or below this the car counts as stopped beside a passenger or on a drop-off.
constexpr float kStoppedKmh = 1.0f;

}  // namespace curbside
