// The player's car: our driving controller on Bullet's raycast vehicle, and the dashboard
// that reads its speed.
//
// The controller sits on the car's main object beside its Rigidbody; the solid colliders of
// the car (its chassis and cabin, on child objects if wanted) form the body, and four
// suspension rays hold it up. Its tuning comes from the car's template, field by field. Axes
// are the car's own: +Z forward, +Y up, +X to the right; lengths in metres, forces in
// newtons.
//
// Driving: throttle -1..1 (forward and reverse), brake 0..1, steer -1 (left) .. 1 (right),
// handbrake. Throttle against the way the car rolls brakes it first and drives the other
// way once it has stopped, so one stick (or one pair of pedals) parks forward and back.
// A stopped car that is braked, or that no pedal moves, holds on a slope. Making the car's
// Rigidbody kinematic freezes it where it stands; from then on the controller pushes it no
// more and reads 0 km/h.
#pragma once

#include <array>
#include <memory>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/vehicle_interface.h"
#include "engine/physics/physics.h"

class btRaycastVehicle;

namespace curbside {

class ComponentRegistry;

// The sound profile that every car of the game switches its nine sound limits to when sound
// is on (the game's sound switch writes zeros over them when it is off): engine pitch
// 0.44..1.57, engine volume 0.05..0.51, gear shift 0.3, skid 0.2, crash 0.59, wind 0.25,
// brake 0.2.
inline constexpr CarSoundLimits kCarSoundProfile{0.44f, 1.57f, 0.05f, 0.51f, 0.3f,
                                                 0.2f,  0.59f, 0.25f, 0.2f};

// How the player steers: both switches off means the on-screen buttons.
enum class SteeringMode { Buttons, SteeringWheel, Tilt };

class CarController final : public Component,
                            public DrivenVehicle,
                            private PhysicsStepListener,
                            private BodyAction {
  public:
    CarController();
    ~CarController() override;

    // Wheels: centres at rest (suspension at its rest length) in the car's axes.
    float frontAxle = 1.35f;    // z of the front wheels
    float rearAxle = -1.35f;    // z of the rear wheels
    float trackWidth = 1.55f;   // from left to right wheel centre
    float wheelHeight = 0.26f;  // y of the wheel centres, unloaded
    float wheelRadius = 0.34f;
    // Suspension: stiffness and damping per kilogram of car, as Bullet takes them.
    float suspensionRestLength = 0.2f;
    float suspensionTravel = 0.15f;
    float suspensionStiffness = 28;
    float suspensionCompression = 2.4f;
    float suspensionDamping = 3.2f;
    float tyreGrip = 2.2f;        // how hard the tyres hold before they slide
    float rollInfluence = 0.08f;  // below 1 the body leans less in turns
    // Engine and brakes.
    float engineForce = 5600;        // at full throttle, all driven wheels together
    float launchForceShare = 0.55f;  // of it at a standstill, full from 25 km/h: calm parking
    float reverseForce = 3000;
    float topSpeedKmh = 150;
    float reverseSpeedKmh = 22;
    bool frontWheelDrive = true;
    float brakeForce = 11000;       // all four wheels together at full brake
    float handbrakeForce = 7000;    // the rear wheels together
    float rollingResistance = 350;  // slows a coasting car
    // Steering: the front wheels turn up to maxSteerAngle at a standstill, narrowing to
    // highSpeedSteerAngle at steerFadeSpeedKmh, and move at most steerRate degrees a second.
    float maxSteerAngle = 38;
    float highSpeedSteerAngle = 7;
    float steerFadeSpeedKmh = 110;
    float steerRate = 160;

    // The steering switches (tilt, on-screen wheel); with both off the car steers by buttons.
    bool tiltSteering = false;
    bool steeringWheel = true;

    // The nine sound limits: volumes 0..1, pitches as playback-rate factors.
    float engineSoundPitchMin = 0.44f;
    float engineSoundPitchMax = 1.57f;
    float engineSoundVolumeMin = 0.05f;
    float engineSoundVolumeMax = 0.51f;
    float gearShiftVolumeMax = 0.3f;
    float skidVolumeMax = 0.2f;
    float crashVolumeMax = 0.59f;
    float windVolumeMax = 0.25f;
    float brakeVolumeMax = 0.2f;

    // Optional wheel models, front left, front right, rear left, rear right: the controller
    // turns, spins and lifts them. They carry no colliders.
    std::vector<ObjectRef> wheelVisuals;

    // DrivenVehicle. The input is held until the next call.
    void set_input(const DrivingInput& input) override;
    const DrivingInput& input() const { return input_; }
    bool tilt_steering() const override { return tiltSteering; }
    bool steering_wheel() const override { return steeringWheel; }
    float speed_kmh() const override;
    CarSoundState sound_state() const override;

    void set_steering_switches(bool tilt, bool wheel);
    SteeringMode steering_mode() const;
    CarSoundLimits sound_limits() const;
    void set_sound_limits(const CarSoundLimits& limits);

    Rigidbody* body() const;
    // The car's body is kinematic: it stands frozen.
    bool frozen() const;
    // 1..5 forward, -1 in reverse.
    int gear() const { return gear_; }
    // The front wheels' angle now, degrees, positive to the right.
    float steer_angle() const { return steer_degrees_; }
    int wheels_on_ground() const;
    // Bullet's vehicle under the car, once it has taken a step in a world; else null. For
    // tools that drive the same world without the game (the bench's floor).
    btRaycastVehicle* bullet_vehicle() const;

  protected:
    void on_enable() override;
    void on_disable() override;
    void on_update() override;
    void on_collision_enter(const Contact& contact) override;

  private:
    struct Bullet;

    void before_physics_step(float step_seconds) override;
    void act(ActionBody& body, float step_seconds) override;
    void drive(float step_seconds);
    void guard_against_tunnelling(float step_seconds);
    void update_sound_figures(float step_seconds, float braking);
    void place_wheel_visuals();

    // What place_wheel_visuals last worked out and set for a wheel.
    struct WheelPose {
        bool known = false;
        float steering = 0;  // radians, as Bullet has them
        float rolled = 0;
        Quat steer, roll, turn;
        bool placed = false;  // set as the car's child, to placed_rotation
        Quat placed_rotation;
    };

    std::unique_ptr<Bullet> bullet_;
    std::array<WheelPose, 4> wheel_poses_;
    DrivingInput input_;
    float steer_degrees_ = 0;
    int gear_ = 1;
    float rpm_share_ = 0;  // 0..1 within the gear
    float braking_ = 0;
    float skid_ = 0;
    float speed_ = 0;  // signed forward speed in m/s at the last step
    // The car's forward direction at a transform revision: the speed is asked for several
    // times a frame (pilot, lamps, sound) while the car stands where the step put it.
    mutable bool forward_known_ = false;
    mutable uint64_t forward_revision_ = 0;
    mutable Vec3 forward_;
    unsigned long long gear_shift_frame_ = 0;
    unsigned long long crash_frame_ = 0;
    float crash_share_ = 0;
};

void register_vehicle_components(ComponentRegistry& registry);

}  // namespace curbside
