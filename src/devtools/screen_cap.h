// The screenshot key: each press of Return saves "Screen<n>.png" at five times the screen's
// size, n counting on in the progress key "Screen" across scenes and restarts.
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
