// What guides the player through a passenger run: an arrow above the car that points to the
// waiting passenger and, once it is aboard, to the drop-off, with the distance on the HUD; and
// stop zones that light up green when the car stands slowly enough in them to count.
#pragma once

#include <string>

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/core/object_ref.h"
#include "passenger/run_support.h"

namespace curbside {

class ComponentRegistry;

class RouteGuide : public Component {
  public:
    ObjectRef arrow;      // turned to point at the goal, floating above the car
    ObjectRef guideText;  // a Text: what the goal is and how far
    ObjectRef panel;      // shown behind the label while there is a goal
    float height = 3.2f;
    float nearDistance = 7;  // within this the label asks the player to stop

    enum class Goal { None, PickUp, DropOff };
    Goal goal() const { return goal_; }

  protected:
    void on_update() override;

  private:
    KeptSystem<RunObjects> run_;
    Goal goal_ = Goal::None;
    // The label's text as last made, and what it was made for.
    std::string label_;
    bool label_made_ = false;
    Goal label_goal_ = Goal::None;
    bool label_near_ = false;
    int label_metres_ = 0;
};

// A zone's disc: its colour says whether the car is away, in the zone but too fast, or
// stopped in it.
class StopZone : public Component {
  public:
    float radius = 4;
    Color awayColor{1.0f, 0.82f, 0.2f, 1};
    Color fastColor{0.95f, 0.35f, 0.2f, 1};
    Color stoppedColor{0.25f, 0.85f, 0.35f, 1};

    enum class State { Away, TooFast, Stopped };
    State state() const { return state_; }

  protected:
    void on_update() override;

  private:
    KeptSystem<RunObjects> run_;
    State state_ = State::Away;
    bool painted_ = false;
};

void register_guidance(ComponentRegistry& registry);

}  // namespace curbside
