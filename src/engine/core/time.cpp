/*
 * Moves both clocks on once per frame; a zero scale stops only game time.
 */
#include "engine/core/time.h"

namespace curbside {

void Clock::begin_frame(double real_seconds) {
    real_delta_ = real_seconds;
    real_time_ += real_seconds;
    delta_ = real_seconds * time_scale_;
    game_time_ += delta_;
    ++frames_;
}

}  // namespace curbside
