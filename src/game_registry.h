// Registers every component type of the engine and the game with a registry.
#pragma once

namespace curbside {

class ComponentRegistry;
class ScriptRunner;

void register_all_components(ComponentRegistry& registry);
// Adds the script commands that the game's own parts bring (driving, sound, ads).
void register_game_script_commands(ScriptRunner& runner);

}  // namespace curbside
