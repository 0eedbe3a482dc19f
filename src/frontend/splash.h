// The splash: its loading bar fills by a fixed step each frame, then the main menu opens.
#pragma once

#include "engine/core/component.h"
#include "engine/core/component_registry.h"

namespace curbside {

class splash : public Component {
  public:
    ObjectRef bar;  // a filled image

  protected:
    void on_update() override;

  private:
    float barint = 0;
};

void register_splash(ComponentRegistry& registry);

}  // namespace curbside
