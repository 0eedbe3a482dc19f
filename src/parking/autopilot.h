// The autopilot: drives the player's car along the path authored in the level's layout,
// forward and reverse legs, waiting at a gate point until the timed barriers there have
// just come down. The level checks use it, and a player can watch it ("show me").
#pragma once

#include <vector>

#include "platform/component.h"
#include "platform/vehicle_interface.h"

namespace curbside {

class ComponentRegistry;

// The route through a layout, in the layout's own axes: the car's centre passes each
// point in turn.
class AutopilotPath : public Component {
  public:
    std::vector<Vec3> points;
    std::vector<bool> reverse;  // per point: the leg that ends there is driven backward
    std::vector<bool> gate;     // per point: wait there for the timed barriers nearby
    float speed = 8;            // km/h on forward legs; reverse legs go at two thirds

    size_t size() const { return points.size(); }
    Vec3 world_point(size_t i) const;
    bool reverse_at(size_t i) const { return i < reverse.size() && reverse[i]; }
    bool gate_at(size_t i) const { return i < gate.size() && gate[i]; }
};

class Autopilot : public Component {
  public:
    static constexpr float kReachRadius = 0.9f;  // metres from a point's centre
    static constexpr float kGateRadius = 14.0f;  // barriers this close to a gate count
    static constexpr float kFullLockRadians = 0.45f;

    bool on = false;

    void TurnOn();
    void TurnOff();
    void ShowMe() { TurnOn(); }

    // The point being driven to; size() once the path has been driven.
    size_t next_point() const { return next_; }
    bool waiting_at_gate() const { return waiting_; }

  protected:
    void on_update() override;

  private:
    DrivingInput steer_towards(Vec3 target, bool backward, float target_kmh,
                               const DrivenVehicle& vehicle, const Object& car) const;
    bool gate_open(Vec3 gate_point);

    size_t next_ = 0;
    bool waiting_ = false;
    std::vector<int> gate_phases_;  // the barrier phases seen on the last frame of a wait
};

// The driven vehicle on an object, whatever component implements it.
DrivenVehicle* driven_vehicle(const Object& car);

void register_autopilot(ComponentRegistry& registry);

}  // namespace curbside
