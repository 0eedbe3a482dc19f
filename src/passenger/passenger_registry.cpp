/*
 * Calls the register function of each passenger and race module, so that a caller needs just two
 * entry points: one for components, one for script commands. The two are independent, each filling
 * the object it is given.
 */
#include "passenger/passenger_registry.h"

#include "engine/core/component_registry.h"
#include "passenger/autopilot.h"
#include "passenger/dropped_passenger.h"
#include "passenger/environment_choice.h"
#include "passenger/finish_line.h"
#include "passenger/guidance.h"
#include "passenger/passenger_car.h"
#include "passenger/passenger_commands.h"
#include "passenger/passenger_hud.h"
#include "passenger/passenger_keys.h"
#include "passenger/passenger_levels.h"
#include "passenger/race_director.h"
#include "passenger/race_environment.h"
#include "passenger/rival_racer.h"
#include "passenger/route_spawner.h"
#include "passenger/snowfall.h"
#include "passenger/traffic.h"
#include "passenger/waiting_passenger.h"
#include "script/script_runner.h"

namespace curbside {

// One call may add several types: register_passenger_levels brings the level screen, its buttons
// and the scene links. A new module needs its own call here for its components to reach the
// registry by this way.
void register_passenger_components(ComponentRegistry& registry) {
    register_passenger_hud(registry);
    register_waiting_passenger(registry);
    register_passenger_car(registry);
    register_dropped_passenger(registry);
    register_route_spawner(registry);
    register_environment_choice(registry);
    register_race_environment(registry);
    register_finish_line(registry);
    register_race_director(registry);
    register_traffic(registry);
    register_guidance(registry);
    register_passenger_levels(registry);
    register_rival_racer(registry);
    register_snowfall(registry);
    register_passenger_autopilot(registry);
    register_passenger_keys(registry);
}

void register_passenger_script_commands(ScriptRunner& runner) {
    add_passenger_commands(runner);
}

}  // namespace curbside
