// The way into the passenger run: a screen of the twelve passenger levels, each playable once
// it is level 1 or "unlock" has reached it (the key the parking run shares), and the way on to
// the race through the environment choice.
#pragma once

#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/object_ref.h"

namespace curbside {

class ComponentRegistry;

class PassengerLevels : public Component {
  public:
    std::vector<ObjectRef> locks;  // lock overlay i covers the button of level i + 1
    ObjectRef Loading;

    void Race();  // to the environment choice
    void Back();  // to the main menu

  protected:
    void on_start() override;
};

// A level button, named by its level number ("1" … "12").
class PassengerLevelButton : public Component {
  public:
    ObjectRef Loading;

    void Play();
};

// A button's way to another screen.
class SceneLink : public Component {
  public:
    std::string scene;
    ObjectRef Loading;

    void Open();
};

// Whether passenger level `n` may be started with "unlock" at `unlock`.
bool passenger_level_playable(int n, int unlock);

void register_passenger_levels(ComponentRegistry& registry);

}  // namespace curbside
