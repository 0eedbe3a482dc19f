// The race's finish line: it tells the race every car that crosses it, the player's and the
// rivals', and the race decides the places.
#pragma once

#include "engine/core/component.h"
#include "engine/core/object_ref.h"

namespace curbside {

class ComponentRegistry;

class FinishLine : public Component {
  public:
    ObjectRef race;  // the object carrying the race director

  protected:
    void on_trigger_enter(const Contact& contact) override;
};

void register_finish_line(ComponentRegistry& registry);

}  // namespace curbside
