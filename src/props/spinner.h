// Turns its object by one degree about its own vertical axis every frame. The step is per
// frame, not per second, so a spinner keeps turning while game time stands still.
#pragma once

#include "engine/core/component.h"

namespace curbside {

class ComponentRegistry;

class NosRotate : public Component {
  public:
    static constexpr float kDegreesPerFrame = 1.0f;

  protected:
    void on_update() override;
};

void register_nos_rotate(ComponentRegistry& registry);

}  // namespace curbside
