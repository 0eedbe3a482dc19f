// A barrier that goes down, rests at the bottom and comes up again on a fixed timetable for
// as long as its level runs. The hurdle judge switches it off when the car touches it, which
// freezes it where it stands while its timetable runs on.
#pragma once

#include "engine/core/component.h"

namespace curbside {

class ComponentRegistry;

class UpDownBarrier : public Component {
  public:
    static constexpr double kMoveSeconds = 1.65;
    static constexpr double kRestSeconds = 4.0;

    // 0 before the first frame, 1 moving down, 2 resting at the bottom, 3 moving up.
    int isMovingDown = 0;
    float speed = 0.5f;  // units per second, both ways

    // Each enters its phase and schedules the next.
    void wait();
    void wait2();
    void wait1();

  protected:
    void on_start() override;
    void on_update() override;
};

void register_up_down_barrier(ComponentRegistry& registry);

}  // namespace curbside
