// The player's car in the passenger run: its sound and steering from the player's settings,
// the damage bar that traffic drains, and the drop-off that delivers the passenger aboard.
#pragma once

#include "engine/core/component.h"
#include "engine/core/object_ref.h"

namespace curbside {

class ComponentRegistry;
class Image;

class PlayerContoler : public Component {
  public:
    void carsoundOn();
    void carsound();
    void Lcomplete();

    float health() const { return barint; }
    int deliveries() const { return counter; }

  protected:
    void on_start() override;
    void on_update() override;
    void on_collision_enter(const Contact& contact) override;
    void on_trigger_stay(const Contact& contact) override;

  private:
    void SlowMotion();
    void apply_steering_mode();

    ObjectRef bar;
    Image* imagebar = nullptr;
    float barint = 1.0f;
    int counter = 0;
    float start_height = 0;
    bool fallen = false;
};

// A car this far below its start has left the world.
constexpr float kFallDrop = 15.0f;

// Each traffic contact takes this much of the car's health.
constexpr float kTrafficDamage = 0.25f;

void register_passenger_car(ComponentRegistry& registry);

}  // namespace curbside
