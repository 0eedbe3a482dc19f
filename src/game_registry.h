// Puts the game together: the engine set up with every component type and script command of
// the game's parts.
#pragma once

namespace curbside {

class Engine;
class ScriptRunner;

// Sets a new engine up for the game: the whole engine, then every component type of the
// game's own parts.
void set_up_game(Engine& engine);
// Adds the script commands that the game's own parts bring (driving, sound, ads).
void register_game_script_commands(ScriptRunner& runner);

}  // namespace curbside
