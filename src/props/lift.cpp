#include "props/lift.h"

#include "engine/core/component_registry.h"
#include "engine/core/object.h"
#include "state/names.h"

namespace curbside {

void LiftPlateform::on_trigger_enter(const Contact&) {
    log("Car on the board");
    liftMovingUp = true;
}

void LiftPlateform::on_update() {
    if (!liftMovingUp) {
        return;
    }
    // The move comes before the test, so the lift stops up to one frame step above the
    // platform's height.
    if (Object* lift = find_with_tag(names::tags::kLift)) {
        lift->translate(Vec3::up() * speed * delta_time());
    }
    Object* lift = find_with_tag(names::tags::kLift);
    Object* platform = find_with_tag(names::tags::kPlateform);
    if (!lift || !platform) {
        // Nothing to raise or nothing to reach: stand still rather than rise for ever.
        liftMovingUp = false;
        return;
    }
    if (lift->position().y >= platform->position().y) {
        liftMovingUp = false;
    }
}

void register_lift_plateform(ComponentRegistry& registry) {
    registry.add<LiftPlateform>("LiftPlateform");
}

}  // namespace curbside
