// Raises the lift (tagged "Lift") until it reaches the height of the platform (tagged
// "Plateform") once anything enters this object's trigger, and lowers it back to where it
// started once nothing has been on board for a while, so a car that left it (or never
// got on) can always call it again.
#pragma once

#include "engine/core/component.h"

namespace curbside {

class ComponentRegistry;

class LiftPlateform : public Component {
  public:
    static constexpr float kSpeed = 1.5f;
    // An empty lift rests this long at the top (or wherever it stopped) before going down.
    static constexpr double kReturnDelay = 3.0;

    bool lift_moving_up() const { return liftMovingUp; }
    bool lift_moving_down() const { return moving_down_; }

  protected:
    void on_start() override;
    void on_trigger_enter(const Contact& contact) override;
    void on_trigger_exit(const Contact& contact) override;
    void on_update() override;

  private:
    void return_down();

    bool liftMovingUp = false;
    float speed = kSpeed;  // units per second

    bool has_bottom_ = false;
    float bottom_ = 0;        // the lift's height when the level started
    int aboard_ = 0;          // colliders inside the trigger
    double empty_since_ = 0;  // game time when the trigger last emptied or the lift stopped
    bool moving_down_ = false;
};

void register_lift_plateform(ComponentRegistry& registry);

}  // namespace curbside
