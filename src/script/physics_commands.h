// Script commands of the physics and the car: drive, print speed, print kinematic NAME.
#pragma once

namespace curbside {

class ScriptRunner;

void register_physics_commands(ScriptRunner& runner);

}  // namespace curbside
