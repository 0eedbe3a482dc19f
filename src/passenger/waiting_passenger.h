// A passenger waiting by the road: walks to the car that stops in its zone, starts the
// delivery countdown and boards, which reveals its segment's drop-off spot.
#pragma once

#include "engine/core/component.h"
#include "engine/core/object_ref.h"

namespace curbside {

class ComponentRegistry;

class Charactorcon : public Component {
  public:
    ObjectRef target;  // what the passenger walks to: the car, from its start
    float speed = 1.5f;

    void wait();

    bool walking() const { return run; }

  protected:
    void on_start() override;
    void on_update() override;
    void on_trigger_stay(const Contact& contact) override;
    void on_trigger_exit(const Contact& contact) override;
    void on_collision_enter(const Contact& contact) override;
    void on_collision_exit(const Contact& contact) override;

  private:
    // The drop-off of this passenger's own route segment (else the first in the scene).
    Object* own_dropoff() const;
    void board(Object& car);

    bool run = false;
    ObjectRef destinationdes;  // the hidden drop-off spot, until boarding
    ObjectRef touching_car;    // the car that touched it before it was called
};

// A car touching a passenger at this speed or more is a hit.
constexpr float kPassengerHitKmh = 10.0f;

void register_waiting_passenger(ComponentRegistry& registry);

}  // namespace curbside
