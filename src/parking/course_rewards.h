// What a parking completion earns, shown in the completion dialog: the stars by the time
// against the course's par, the coins counted up from 0 to what the run paid, the balance
// after, and once the last course is done a line that says so.
#pragma once

#include <string>

#include "engine/core/component.h"
#include "engine/core/scene_lookup.h"
#include "state/names.h"

namespace curbside {

class ComponentRegistry;
class DetectCarCollusion;

// The par of a course in seconds, written into each layout: the time the autopilot takes
// with the first car, plus a margin, so a careful player can reach it.
class CoursePar : public Component {
  public:
    float seconds = 0;
};

// On the parking HUD's canvas. It times the run from the scene's start to the car's touch
// of the completion object (game time, so a pause does not count) and fills the completion
// dialog's texts when the HUD opens it.
class ParkingRewards : public Component {
  public:
    static constexpr float kCountUpSeconds = 1.2f;

    ObjectRef starsText;    // "★★☆"
    ObjectRef coinsText;    // "+200 coins", counted up
    ObjectRef balanceText;  // "Balance: 1400 coins", counted up with the coins
    ObjectRef parText;      // the stars' rule by the par: "3 stars within 15 s, 2 within 22.5 s"
    ObjectRef allDoneText;  // shown once the last course is completed

    // Works out and keeps the stars, and starts the count-up; the HUD calls it as the
    // completion dialog opens.
    void show_rewards();

    int stars() const { return stars_; }
    int coins_earned() const { return earned_; }
    int coins_shown() const { return shown_; }

  protected:
    void on_start() override;
    void on_update() override;

  private:
    void set_counted_texts();

    double started_ = 0;
    TaggedComponentLookup<DetectCarCollusion> judge_{names::tags::kPlayer};  // on the car
    double touched_at_ = -1;  // seconds from the start to the completion touch, -1 before
    int balance_before_ = 0;
    int stars_ = 0;
    int earned_ = 0;
    int shown_ = 0;
    float counting_ = -1;  // seconds into the count-up, -1 while none runs
};

void register_course_rewards(ComponentRegistry& registry);

}  // namespace curbside
