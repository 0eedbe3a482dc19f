#pragma once

namespace curbside {

class Engine;

// Switches the parking course's autopilot; false when the scene has none.
bool switch_parking_autopilot(Engine& engine, bool on);

}  // namespace curbside
