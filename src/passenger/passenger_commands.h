// Script commands of the passenger run:
//   countdown SECONDS     sets the seconds left and starts the countdown, as a passenger does
//   print passenger       "passenger aboard=Vorrik countdown=on deliveries=1 health=0.75"
#pragma once

#include <optional>
#include <string>

namespace curbside {

class Engine;
class ScriptRunner;

void add_passenger_commands(ScriptRunner& runner);

// Puts the passenger run's autopilot on the player's car, or takes it off; a message when
// there is no car.
std::optional<std::string> switch_passenger_autopilot(Engine& engine, bool on);

}  // namespace curbside
