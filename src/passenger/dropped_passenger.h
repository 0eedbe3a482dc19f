// A delivered passenger: books the delivery's score, shows the score animation for 2 s and
// walks off to its segment's destination, standing still while the car pushes against it.
#pragma once

#include "engine/core/component.h"
#include "engine/core/object_ref.h"

namespace curbside {

class ComponentRegistry;

class CharactorDrop : public Component {
  public:
    ObjectRef target;  // the destination marker, from its start
    float speed = 1.5f;

    void AnimationWait();

    bool walking() const { return check; }

  protected:
    void on_start() override;
    void on_update() override;
    void on_collision_enter(const Contact& contact) override;
    void on_collision_exit(const Contact& contact) override;
    void on_trigger_enter(const Contact& contact) override;

  private:
    void leave();

    bool check = false;
    bool score_shown = false;
};

// A car touching a delivered passenger at this speed or more runs it over.
constexpr float kRunOverKmh = 20.0f;
// What each delivery adds to the run's score.
constexpr int kDeliveryScore = 50;

void register_dropped_passenger(ComponentRegistry& registry);

}  // namespace curbside
