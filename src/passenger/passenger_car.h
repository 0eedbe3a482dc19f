// The player's car in the passenger run: its sound and steering from the player's settings,
// the damage bar that traffic drains, and the drop-off that delivers the passenger aboard.
#pragma once

#include <array>
#include <optional>
#include <string>

#include "engine/core/component.h"
#include "engine/core/object_ref.h"
#include "engine/physics/physics.h"

namespace curbside {

class ComponentRegistry;
class Engine;
class Image;

class PlayerContoler : public Component, private PhysicsStepListener {
  public:
    void carsoundOn();
    void carsound();
    void Lcomplete();

    float health() const { return barint; }
    int deliveries() const { return counter; }

    // A passenger called by the stopped car has got in; only a passenger aboard is delivered.
    void take_aboard(const std::string& name) { aboard_ = name; }
    const std::string& aboard() const { return aboard_; }
    // The car's top speed (km/h, a magnitude) over the last few physics steps: what it met
    // a passenger with. The passenger's body starts to stop the car a step or two before the
    // contact is heard, so the speed at that moment says little.
    float approach_kmh() const;

  protected:
    void on_enable() override;
    void on_disable() override;
    void on_start() override;
    void on_update() override;
    void on_collision_enter(const Contact& contact) override;
    void on_trigger_stay(const Contact& contact) override;

  private:
    void SlowMotion();
    void apply_steering_mode();
    void before_physics_step(float step_seconds) override;

    ObjectRef bar;
    Image* imagebar = nullptr;
    float barint = 1.0f;
    int counter = 0;
    std::string aboard_;  // the passenger in the car, empty when none
    // Speeds at the start of the last kApproachSteps physics steps, a ring.
    static constexpr size_t kApproachSteps = 12;
    std::array<float, kApproachSteps> recent_kmh_{};
    size_t next_step_ = 0;
    float start_height = 0;
    bool fallen = false;
};

// A car this far below its start has left the world.
constexpr float kFallDrop = 15.0f;

// Each traffic contact takes this much of the car's health.
constexpr float kTrafficDamage = 0.25f;

// The speed a car meets a passenger with: the larger of the dashboard's reading and the
// car's top speed over the last few physics steps (0.2 s), since by the time the contact is
// heard the passenger's body has already stopped the car. Nothing when the scene has no
// dashboard to read.
std::optional<float> impact_speed(Engine& engine, const Object& car);

void register_passenger_car(ComponentRegistry& registry);

}  // namespace curbside
