#include "parking/level_hud_extras.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/core/component_registry.h"
#include "engine/core/engine.h"
#include "engine/core/object.h"
#include "engine/ui/ui.h"
#include "state/keys.h"
#include "state/names.h"
#include "state/progress_access.h"

namespace curbside {

void LevelNumberLabel::on_start() {
    if (auto* label = object().get<Text>()) {
        label->text = "Level " + std::to_string(progress(*this).read(keys::kLevelno));
    }
}

void GuidanceArrow::on_update() {
    Object* car = car_.find(*this);
    Object* goal = goal_.find(*this);
    if (!car || !goal) {
        return;
    }
    Vec3 over = car->position() + Vec3{0, height, 0};
    Vec3 to_goal = goal->position() - car->position();
    to_goal.y = 0;
    float far = to_goal.length();
    // Near the bay the arrow leaves the car and stands over the bay, pointing straight
    // down: the way to a goal under the car would spin with every centimetre it moves.
    float settle = std::clamp((kSettleDistance - far) / kSettleSpan, 0.0f, 1.0f);
    if (settle <= 0 && far > 0.01f) {
        // Far from the bay the arrow rides over the car: the pose below with settle 0, which
        // needs nothing of the bay.
        Vec3 aim = to_goal * (1.0f / far) + Vec3{0, -kDip, 0};
        object().set_pose(over, Quat::look_rotation(aim.normalized(), Vec3::up()));
        return;
    }
    Object* bay = goal->parent() ? goal->parent() : goal;
    Vec3 bay_forward = bay->forward();
    bay_forward.y = 0;
    bay_forward = bay_forward.length() > 1e-3f ? bay_forward.normalized() : Vec3::forward();
    Vec3 above_bay = bay->position() + Vec3{0, height + kOverBay, 0};
    Vec3 ahead = far > 0.01f ? to_goal * (1.0f / far) : bay_forward;
    if (settle >= 1) {
        object().set_pose(above_bay, Quat::look_rotation(Vec3{0, -1, 0}, bay_forward));
        return;
    }
    // Nose down towards the goal, so that the chase camera sees the arrow's length.
    Vec3 aim = ahead * (1 - settle) + Vec3{0, -kDip - settle * 3, 0};
    object().set_pose(over + (above_bay - over) * settle,
                      Quat::look_rotation(aim.normalized(), Vec3::up()));
}

void register_level_hud_extras(ComponentRegistry& registry) {
    registry.add<LevelNumberLabel>("LevelNumberLabel");
    registry.add<GuidanceArrow>("GuidanceArrow").field("height", &GuidanceArrow::height);
}

}  // namespace curbside
