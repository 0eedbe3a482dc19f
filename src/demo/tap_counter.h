// The demo scene's one component: counts taps on a button into a label, and says "ready"
// one second after the scene starts.
#pragma once

#include "engine/core/component.h"
#include "engine/core/component_registry.h"

namespace curbside {

class TapCounter : public Component {
  public:
    ObjectRef label;
    int taps = 0;

    void Tap();
    void Reset();

  protected:
    void on_start() override;

  private:
    Sequence greet();
    void show(const std::string& text);
};

void register_tap_counter(ComponentRegistry& registry);

}  // namespace curbside
