// Registers the passenger run's and the race's components and script commands.
#pragma once

namespace curbside {

class ComponentRegistry;
class ScriptRunner;

void register_passenger_components(ComponentRegistry& registry);
void register_passenger_script_commands(ScriptRunner& runner);

}  // namespace curbside
