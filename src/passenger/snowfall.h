// Falling snow around the player's car: the flakes (the object's children) drift down and
// start again at the top, in a box that follows the car.
#pragma once

#include "engine/core/component.h"

namespace curbside {

class ComponentRegistry;

class Snowfall : public Component {
  public:
    float fallSpeed = 2;  // m/s
    float drift = 0.5f;   // m/s of sideways sway
    float height = 25;    // the box's height above the ground
    float spread = 30;    // half the box's width

  protected:
    void on_update() override;
};

void register_snowfall(ComponentRegistry& registry);

}  // namespace curbside
