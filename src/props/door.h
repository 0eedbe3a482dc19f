// A door that opens while the player's car is in its trigger, by playing its default clip
// forward, and closes behind it by playing the clip backward from where it stands.
#pragma once

#include <string>

#include "engine/core/component.h"

namespace curbside {

class Animation;
class ComponentRegistry;

class Door : public Component {
  public:
    float AnimSpeed = 1;  // 1 plays the clip at its own speed

  protected:
    void on_start() override;
    void on_trigger_enter(const Contact& contact) override;
    void on_trigger_exit(const Contact& contact) override;

  private:
    Animation* anim = nullptr;
    std::string _animName;
};

void register_door(ComponentRegistry& registry);

}  // namespace curbside
