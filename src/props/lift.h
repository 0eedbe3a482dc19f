// Raises the lift (tagged "Lift") until it reaches the height of the platform (tagged
// "Plateform") once anything enters this object's trigger.
#pragma once

#include "engine/core/component.h"

namespace curbside {

class ComponentRegistry;

class LiftPlateform : public Component {
  public:
    static constexpr float kSpeed = 1.5f;

    bool lift_moving_up() const { return liftMovingUp; }

  protected:
    void on_trigger_enter(const Contact& contact) override;
    void on_update() override;

  private:
    bool liftMovingUp = false;
    float speed = kSpeed;  // units per second
};

void register_lift_plateform(ComponentRegistry& registry);

}  // namespace curbside
