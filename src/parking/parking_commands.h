// Script commands of the parking run: `autopilot on|off`.
#pragma once

namespace curbside {

class ScriptRunner;

void register_parking_script_commands(ScriptRunner& runner);

}  // namespace curbside
