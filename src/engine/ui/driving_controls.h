// Turns what the player does into the car's driving input: the keyboard (W/S or the arrow
// keys, A/D, Space for the handbrake), a gamepad (left stick steers, right trigger
// accelerates, left trigger brakes and reverses), tilt, and the HUD's on-screen controls.
// Every source's pedals meet in drive_from_pedals: the brake held at a standstill reverses.
// The HUD shows the controls of the car's steering mode: the wheel, the arrow buttons, or
// neither when the car steers by tilt; the pedals always.
// The car hears from the controls only when what the player does changes, so an input that
// something else gave the car (a scripted session's drive) holds until the player acts.
#pragma once

#include <cstdint>
#include <string>

#include "engine/core/component.h"
#include "engine/core/vehicle_interface.h"

namespace curbside {

class ComponentRegistry;
class Object;

class DrivingControls : public Component {
  public:
    std::string target = "Player";  // the tag of the car
    ObjectRef steeringWheel;
    ObjectRef leftButton;
    ObjectRef rightButton;
    ObjectRef accelerator;
    ObjectRef brake;
    // Sideways tilt (-1..1) that steers fully; a phone tilted further steers no more.
    float fullTilt = 0.5f;
    // Without an accelerometer, Q and E tilt the device: this many units a second while
    // held, and back to level as fast when let go.
    float tiltRate = 2.5f;

    // The input the player's sources gave in the last frame.
    const DrivingInput& last_input() const { return last_; }
    // The tilt in use (the accelerometer's or the emulated one), -1..1.
    float tilt() const { return tilt_; }

  protected:
    void on_update() override;
    void on_disable() override;

  private:
    void show_steering_set(const DrivenVehicle& car);
    void update_tilt();
    DrivingInput compose(const DrivenVehicle& car) const;

    DrivingInput last_;
    float tilt_ = 0;
    // What the car was last handed, and which car: a new car hears the input at once.
    DrivingInput sent_;
    ObjectRef sent_to_;
    // The car found by its tag, as of a structure revision of the scene.
    ObjectRef found_;
    std::string found_tag_;
    uint64_t found_revision_ = ~uint64_t{0};
};

// The DrivenVehicle among an object's components, or null.
DrivenVehicle* driven_vehicle_of(const Object& object);

void register_driving_controls(ComponentRegistry& registry);

}  // namespace curbside
