#include "game_registry.h"

#include "autopilot_command.h"
#include "demo/tap_counter.h"
#include "engine/core/component_registry.h"
#include "engine/core/engine.h"
#include "engine/engine_setup.h"
#include "frontend/front_end_registry.h"
#include "parking/parking_components.h"
#include "passenger/passenger_registry.h"
#include "script/physics_commands.h"
#include "script/presentation_commands.h"
#include "script/script_runner.h"

namespace curbside {

void set_up_game(Engine& engine) {
    set_up_engine(engine);
    ComponentRegistry& registry = engine.components();
    register_tap_counter(registry);
    // the parking run
    register_parking_components(registry);
    // the front end and ads
    register_front_end_and_ads(registry);
    // the passenger run and the race
    register_passenger_components(registry);
}

void register_game_script_commands(ScriptRunner& runner) {
    // physics and the car
    register_physics_commands(runner);
    // presentation
    register_presentation_commands(runner);
    // the parking run and the passenger run share one autopilot command
    register_autopilot_command(runner);
    // the front end and ads
    register_front_end_and_ads_commands(runner);
    // the passenger run and the race
    register_passenger_script_commands(runner);
}

}  // namespace curbside
