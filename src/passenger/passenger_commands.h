// Script commands of the passenger run:
//   autopilot on|off      the autopilot drives the player's car through the level
//   countdown SECONDS     sets the seconds left and starts the countdown, as a passenger does
//   print passenger       "passenger aboard=Vorrik countdown=on deliveries=1 health=0.75"
#pragma once

namespace curbside {

class ScriptRunner;

void add_passenger_commands(ScriptRunner& runner);

}  // namespace curbside
