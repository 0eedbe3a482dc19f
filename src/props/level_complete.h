// Shows the completion object when the car's chassis collider enters this trigger; it stays
// shown for good.
#pragma once

#include "engine/core/component.h"

namespace curbside {

class ComponentRegistry;

class level_complete : public Component {  // NOLINT: the name scene files use
  public:
    ObjectRef complete_level;

  protected:
    void on_trigger_enter(const Contact& contact) override;
};

void register_level_complete(ComponentRegistry& registry);

}  // namespace curbside
