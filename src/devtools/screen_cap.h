// The screenshot key: each press of Return saves "Screen<n>.png" in the player's pictures
// folder at five times the screen's size (less when the GPU cannot draw that), n counting on
// in the progress key "Screen" across scenes and restarts and never naming a file that is
// already there.
#pragma once

#include "engine/core/component.h"

namespace curbside {

class ComponentRegistry;

class ScreenCap : public Component {
  public:
    static constexpr int kSizeFactor = 5;

  protected:
    void on_update() override;
};

void register_screen_cap(ComponentRegistry& registry);

}  // namespace curbside
