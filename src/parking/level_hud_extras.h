// Two helpers of the parking HUD: the level number label, and the arrow over the car that
// points to the completion object.
#pragma once

#include "engine/core/component.h"
#include "engine/core/scene_lookup.h"
#include "state/names.h"

namespace curbside {

class ComponentRegistry;

// Shows "Level n" for the level being played.
class LevelNumberLabel : public Component {
  protected:
    void on_start() override;
};

// Floats over the car and turns towards the level's completion object; near it, stands
// over the bay pointing down.
class GuidanceArrow : public Component {
  public:
    static constexpr float kDip = 0.6f;  // how far the arrow points down, per unit ahead
    // Within this many metres of the goal the arrow moves over the bay, there over the
    // last kSettleSpan.
    static constexpr float kSettleDistance = 8.0f;
    static constexpr float kSettleSpan = 3.0f;
    // Over the bay it rides higher, clear of the marker that shows on arrival.
    static constexpr float kOverBay = 1.4f;
    float height = 2.9f;  // above the car's origin, and over the bay

  protected:
    void on_update() override;

  private:
    TaggedLookup car_{names::tags::kPlayer};
    TaggedLookup goal_{names::tags::kLevelComplete};
};

void register_level_hud_extras(ComponentRegistry& registry);

}  // namespace curbside
