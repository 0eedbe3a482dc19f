// Flashes a lightning object at random intervals, with a random thunder sound a moment
// before each flash ends.
#pragma once

#include <string>
#include <vector>

#include "engine/core/component.h"

namespace curbside {

class ComponentRegistry;

class Lightning : public Component {
  public:
    static constexpr float kFlashMin = 0.25f;
    static constexpr float kFlashMax = 2.0f;

    float offMin = 5;     // shortest dark interval, seconds
    float offMax = 30;    // longest dark interval
    float onMin = 0.05f;  // shortest time from the thunder to the end of the flash
    float onMax = 0.1f;   // longest
    ObjectRef lightning;  // shown during a flash
    std::vector<std::string> Thunder;

  protected:
    void on_enable() override;

  private:
    Sequence lighter();
};

void register_lightning(ComponentRegistry& registry);

}  // namespace curbside
