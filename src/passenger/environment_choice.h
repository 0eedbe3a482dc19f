// The environment choice screen: sunset or snow for the race, remembered in "levelskin".
#pragma once

#include "engine/core/component.h"
#include "engine/core/object_ref.h"

namespace curbside {

class ComponentRegistry;

class level : public Component {
  public:
    ObjectRef Loading;

    void level1();  // sunset
    void level2();  // snow

  protected:
    void on_start() override;

  private:
    void choose(int skin);
};

void register_environment_choice(ComponentRegistry& registry);

}  // namespace curbside
