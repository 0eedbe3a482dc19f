/*
 * Times a parking run and turns its result into the texts of the completion dialog. The start
 * records the clock and the stored balance, and updates then poll the car's judge until it reports
 * completion, which fixes the time. Opening the dialog rates that time against the par, records
 * the stars and takes the coins earned as the growth of the balance, so the payout must be stored
 * by then. Later updates count the coins up.
 */
#include "parking/course_rewards.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "engine/core/component_registry.h"
#include "engine/core/object.h"
#include "engine/ui/ui.h"
#include "parking/hurdle_judge.h"
#include "state/keys.h"
#include "state/names.h"
#include "state/progress_access.h"
#include "state/rules.h"

namespace curbside {

namespace {

void set_text(const ObjectRef& ref, const std::string& value) {
    if (Object* o = ref.get()) {
        if (auto* label = o->get<Text>()) {
            label->text = value;
        }
    }
}

// "13.3 s"; a whole number of seconds (a par) without the tenth, "15 s".
std::string seconds_text(double seconds) {
    char buffer[32];
    // The tolerance absorbs rounding noise: 15.0 prints as "15 s", 22.5 as "22.5 s".
    bool whole = std::fabs(seconds - std::round(seconds)) < 1e-6;
    std::snprintf(buffer, sizeof buffer, whole ? "%.0f s" : "%.1f s", seconds);
    return buffer;
}

}  // namespace

void ParkingRewards::on_start() {
    started_ = game_time();
    balance_before_ = progress(*this).read(keys::kEarning);
}

void ParkingRewards::on_update() {
    if (touched_at_ < 0) {
        DetectCarCollusion* judge = judge_.find(*this);
        if (judge && judge->completed()) {
            // Set once, so the wait between the touch and the dialog does not lengthen the run.
            touched_at_ = game_time() - started_;
        }
    }
    if (counting_ >= 0) {
        // Counted on the real clock, so the count ends on time whatever the time scale.
        counting_ += engine().clock().real_delta_time();
        // Capped at 1 so the last step shows exactly earned_: with 200 coins, 0.6 s in gives part
        // 0.5 and 100 shown.
        float part = std::min(1.0f, counting_ / kCountUpSeconds);
        shown_ = static_cast<int>(std::lround(earned_ * part));
        set_counted_texts();
        if (part >= 1) {
            counting_ = -1;
        }
    }
}

void ParkingRewards::show_rewards() {
    ProgressStore& store = progress(*this);
    int level = stored_parking_level(store);
    // Falls back to the time so far if no completion has been seen yet.
    double seconds = touched_at_ >= 0 ? touched_at_ : game_time() - started_;
    Object* par_object = find_named("CoursePar");
    auto* par = par_object ? par_object->get<CoursePar>() : nullptr;
    double par_seconds = par ? par->seconds : 0;
    stars_ = stars_for(seconds, par_seconds);
    record_stars(store, level, stars_);
    // A balance that fell during the run counts as nothing earned, not as a negative sum.
    earned_ = std::max(0, store.read(keys::kEarning) - balance_before_);
    shown_ = 0;
    counting_ = 0;
    set_text(starsText, star_row(stars_));
    // The rule beside the stars; the time itself is on the line under it.
    set_text(parText, par_seconds > 0 ? "3 stars within " + seconds_text(par_seconds) +
                                            ", 2 within " + seconds_text(par_seconds * 1.5)
                                      : "");
    set_counted_texts();
    // Needs both the last level and every course done, so finishing the last one with gaps before
    // it keeps the line hidden.
    set_shown(allDoneText, level == kLastParkingLevel && all_courses_done(store));
}

void ParkingRewards::set_counted_texts() {
    set_text(coinsText, "+" + std::to_string(shown_) + " coins");
    // Built from the starting balance plus the coins shown so far, so both lines climb together.
    set_text(balanceText,
             "Balance: " + std::to_string(saturating_sum(balance_before_, shown_)) + " coins");
}

void register_course_rewards(ComponentRegistry& registry) {
    registry.add<CoursePar>("CoursePar").field("seconds", &CoursePar::seconds);
    registry.add<ParkingRewards>("ParkingRewards")
        .field("starsText", &ParkingRewards::starsText)
        .field("coinsText", &ParkingRewards::coinsText)
        .field("balanceText", &ParkingRewards::balanceText)
        .field("parText", &ParkingRewards::parText)
        .field("allDoneText", &ParkingRewards::allDoneText)
        .operation("show_rewards", &ParkingRewards::show_rewards);
}

}  // namespace curbside
