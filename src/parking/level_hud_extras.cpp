#include "parking/level_hud_extras.h"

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
    Object* car = find_with_tag(names::tags::kPlayer);
    Object* goal = find_with_tag(names::tags::kLevelComplete);
    if (!car || !goal) {
        return;
    }
    Vec3 over = car->position() + Vec3{0, height, 0};
    Vec3 to_goal = goal->position() - over;
    to_goal.y = 0;
    object().set_position(over);
    if (to_goal.length() > 0.01f) {
        // Nose down towards the goal, so that the chase camera sees the arrow's length.
        Vec3 aim = to_goal.normalized() + Vec3{0, -kDip, 0};
        object().set_rotation(Quat::look_rotation(aim.normalized()));
    }
}

void register_level_hud_extras(ComponentRegistry& registry) {
    registry.add<LevelNumberLabel>("LevelNumberLabel");
    registry.add<GuidanceArrow>("GuidanceArrow").field("height", &GuidanceArrow::height);
}

}  // namespace curbside
