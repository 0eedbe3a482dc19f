// The autopilot: drives the player's car along the path authored in the level's layout,
// forward and reverse legs, waiting at a gate point for the barrier there to open or for
// the lift under the car to reach its platform. The level checks use it, and a player can watch it
// ("show me").
#pragma once

#include <vector>

#include "engine/core/component.h"
#include "engine/core/scene_lookup.h"
#include "engine/core/vehicle_interface.h"
#include "state/names.h"

namespace curbside {

class CarController;
class ComponentRegistry;
class DetectCarCollusion;

// The route through a layout, in the layout's own axes: the car's centre passes each
// point in turn.
class AutopilotPath : public Component {
  public:
    std::vector<Vec3> points;
    std::vector<bool> reverse;  // per point: the leg that ends there is driven backward
    std::vector<bool> gate;     // per point: wait there for a barrier or the lift
    float speed = 8;            // km/h on forward legs; reverse legs go at two thirds

    size_t size() const { return points.size(); }
    // Point i in the world. The autopilot asks for the same points every frame: they are
    // worked out again only after the path's object (or a parent) moved.
    Vec3 world_point(size_t i) const;
    bool reverse_at(size_t i) const { return i < reverse.size() && reverse[i]; }
    bool gate_at(size_t i) const { return i < gate.size() && gate[i]; }

  private:
    mutable std::vector<Vec3> world_points_;
    mutable uint64_t world_revision_ = ~uint64_t{0};  // the object's transform revision then
    mutable const Vec3* points_of_ = nullptr;         // the points they were worked out from
};

class Autopilot : public Component {
  public:
    static constexpr float kReachRadius = 0.9f;  // metres from a point's centre
    static constexpr float kGateRadius = 12.0f;  // the barrier a gate waits for is this close
    static constexpr float kFullLockRadians = 0.45f;
    static constexpr float kReverseLookahead = 4.0f;  // metres behind the rear axle

    bool on = false;

    void TurnOn();
    void TurnOff();
    // The player's "show me": the autopilot drives this attempt, and its completion pays
    // and unlocks nothing.
    void ShowMe();

    // The point being driven to; size() once the path has been driven.
    size_t next_point() const { return next_; }
    bool waiting_at_gate() const { return waiting_; }

  protected:
    void on_update() override;

  private:
    // The car's parts the autopilot reads every frame, found again only after the scene's
    // structure changed (a component added, an object made or destroyed).
    struct CarParts {
        Object* car = nullptr;
        DrivenVehicle* vehicle = nullptr;
        DetectCarCollusion* judge = nullptr;
        const CarController* controller = nullptr;
    };
    const CarParts& car_parts();

    DrivingInput steer_towards(Vec3 target, bool backward, float target_kmh,
                               const DrivenVehicle& vehicle, const Object& car,
                               const CarController* controller) const;
    bool gate_open(Vec3 gate_point);
    bool lift_arrived(Vec3 gate_point) const;
    Vec3 reverse_aim(const AutopilotPath& path, const Object& car,
                     const CarController* controller) const;
    AutopilotPath* find_path() const;

    TaggedLookup car_{names::tags::kPlayer};
    CarParts parts_;
    uint64_t parts_revision_ = ~uint64_t{0};
    mutable FirstWithLookup<AutopilotPath> path_;
    size_t next_ = 0;
    bool waiting_ = false;
    // What the barrier at the gate showed on the last frame of the wait.
    bool gate_seen_ = false;
    float gate_value_ = 0;
};

void register_autopilot(ComponentRegistry& registry);

}  // namespace curbside
