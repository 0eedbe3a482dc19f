// Two helpers of the parking HUD: the level number label, and the arrow over the car that
// points to the completion object.
#pragma once

#include "engine/core/component.h"

namespace curbside {

class ComponentRegistry;

// Shows "Level n" for the level being played.
class LevelNumberLabel : public Component {
  protected:
    void on_start() override;
};

// Floats over the car and turns towards the level's completion object.
class GuidanceArrow : public Component {
  public:
    static constexpr float kDip = 0.6f;  // how far the arrow points down, per unit ahead
    float height = 2.9f;                 // above the car's origin

  protected:
    void on_update() override;
};

void register_level_hud_extras(ComponentRegistry& registry);

}  // namespace curbside
