#include "props/lift.h"

#include <algorithm>

#include "engine/core/component_registry.h"
#include "engine/core/object.h"
#include "state/names.h"

namespace curbside {

void LiftPlateform::on_start() {
    if (Object* lift = find_with_tag(names::tags::kLift)) {
        bottom_ = lift->position().y;
        has_bottom_ = true;
    }
    empty_since_ = game_time();
}

void LiftPlateform::on_trigger_enter(const Contact&) {
    log("Car on the board");
    liftMovingUp = true;
    moving_down_ = false;
    ++aboard_;
}

void LiftPlateform::on_trigger_exit(const Contact&) {
    aboard_ = std::max(0, aboard_ - 1);
    empty_since_ = game_time();
}

void LiftPlateform::on_update() {
    if (!liftMovingUp) {
        return_down();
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
        empty_since_ = std::max(empty_since_, game_time());
    }
}

// An empty lift left at the top would strand a car that drove off it or never got on:
// after a rest it comes back down to where it started.
void LiftPlateform::return_down() {
    moving_down_ = false;
    if (aboard_ > 0 || !has_bottom_ || game_time() - empty_since_ < kReturnDelay) {
        return;
    }
    Object* lift = find_with_tag(names::tags::kLift);
    if (!lift || lift->position().y <= bottom_) {
        return;
    }
    float step = std::min(speed * delta_time(), lift->position().y - bottom_);
    if (step > 0) {
        lift->translate(Vec3::up() * -step);
        moving_down_ = true;
    }
}

void register_lift_plateform(ComponentRegistry& registry) {
    registry.add<LiftPlateform>("LiftPlateform");
}

}  // namespace curbside
