// The race's finish line: the player's car crossing it completes the race 1 s later; a
// rival crossing it changes nothing.
#pragma once

#include "engine/core/component.h"
#include "engine/core/object_ref.h"

namespace curbside {

class ComponentRegistry;

class FinishLine : public Component {
  public:
    ObjectRef hud;  // the driving canvas, whose HUD opens the completion dialog

    void wait();

  protected:
    void on_trigger_enter(const Contact& contact) override;
};

void register_finish_line(ComponentRegistry& registry);

}  // namespace curbside
