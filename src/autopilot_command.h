#pragma once

namespace curbside {

class ScriptRunner;

// autopilot on|off: the parking course's autopilot where the scene has one, else the
// passenger run's autopilot on the player's car.
void register_autopilot_command(ScriptRunner& runner);

}  // namespace curbside
