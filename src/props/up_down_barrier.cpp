/*
 * Moves a barrier by a ring of timers: wait, wait2 and wait1 set the phase and schedule one
 * another, while on_update only reads the phase. A round takes 1.65 + 4 + 1.65 = 7.3 seconds, and
 * at the default speed the travel is about 0.5 x 1.65 = 0.825 units.
 */
#include "props/up_down_barrier.h"

#include "engine/core/component_registry.h"
#include "engine/core/object.h"

namespace curbside {

void UpDownBarrier::on_start() {
    wait();
}

void UpDownBarrier::wait() {
    isMovingDown = 1;
    invoke("wait2", kMoveSeconds);
}

void UpDownBarrier::wait2() {
    isMovingDown = 2;
    invoke("wait1", kRestSeconds);
}

// The way up leads straight back to wait, so there is no rest at the top.
void UpDownBarrier::wait1() {
    isMovingDown = 3;
    invoke("wait", kMoveSeconds);
}

void UpDownBarrier::on_update() {
    // Nothing clamps the height: each move covers speed x the frame time inside its phase.
    if (isMovingDown == 1) {
        object().translate(-Vec3::up() * speed * delta_time());
    } else if (isMovingDown == 3) {
        object().translate(Vec3::up() * speed * delta_time());
    }
}

void register_up_down_barrier(ComponentRegistry& registry) {
    registry.add<UpDownBarrier>("UpDownBarrier")
        .field("isMovingDown", &UpDownBarrier::isMovingDown)
        .field("speed", &UpDownBarrier::speed)
        .operation("wait", &UpDownBarrier::wait)
        .operation("wait2", &UpDownBarrier::wait2)
        .operation("wait1", &UpDownBarrier::wait1);
}

}  // namespace curbside
