/*
 * Hands one registry to a series of register functions, each of which makes its own component
 * types known to it.
 */
#include "parking/parking_components.h"

#include "devtools/screen_cap.h"
#include "parking/autopilot.h"
#include "parking/car_lamps.h"
#include "parking/course_rewards.h"
#include "parking/ghost_run.h"
#include "parking/hit_feedback.h"
#include "parking/hurdle_judge.h"
#include "parking/level_hud_extras.h"
#include "parking/level_manager.h"
#include "parking/mission_message.h"
#include "parking/parking_hud.h"
#include "parking/parking_keys.h"
#include "props/door.h"
#include "props/level_complete.h"
#include "props/lift.h"
#include "props/lightning.h"
#include "props/spinner.h"
#include "props/up_down_barrier.h"

namespace curbside {

// The registry is passed on by reference and not otherwise used, so a declaration of
// ComponentRegistry is enough here. A component kept in a new source needs its own call in this
// list, while one added to a source already listed can join that source's register function.
void register_parking_components(ComponentRegistry& registry) {
    register_level_manager(registry);
    register_level_text(registry);
    register_detect_car_collusion(registry);
    register_ui_manage(registry);
    register_course_rewards(registry);
    register_hit_feedback(registry);
    register_parking_keys(registry);
    // Adds two types in one call, LevelNumberLabel and GuidanceArrow.
    register_level_hud_extras(registry);
    register_car_lamps(registry);
    register_autopilot(registry);
    register_ghost_run(registry);
    register_up_down_barrier(registry);
    register_lift_plateform(registry);
    register_nos_rotate(registry);
    register_level_complete(registry);
    register_door(registry);
    register_lightning(registry);
    register_screen_cap(registry);
}

}  // namespace curbside
