// The car's rear lamps: brake lights while the car brakes, reversing lights while it backs.
#pragma once

#include "engine/core/component.h"
#include "engine/core/math.h"

namespace curbside {

class ComponentRegistry;

// Lights the car's child meshes named "BrakeLamp..." and "ReverseLamp..." from what its
// CarController is told and does; the lamps glow while lit and show their own colour dimmed
// while off.
class CarLamps : public Component {
  public:
    Color brakeColor{1.0f, 0.12f, 0.1f, 1};
    Color reverseColor{1.0f, 1.0f, 0.95f, 1};

    bool braking() const { return braking_; }
    bool reversing() const { return reversing_; }

  protected:
    void on_update() override;

  private:
    bool braking_ = false;
    bool reversing_ = false;
    bool shown_ = false;
};

void register_car_lamps(ComponentRegistry& registry);

}  // namespace curbside
