// What the rest of the engine (input sources, the HUD's controls, car sounds) sees of the
// player's car, without depending on the physics behind it.
#pragma once

namespace curbside {

// One frame's driving input, whatever its source (keyboard, gamepad, on-screen controls,
// tilt). Throttle -1..1 (below 0 reverses, braking first while the car still rolls
// forward), brake 0..1, steer -1 (left) .. 1 (right).
struct DrivingInput {
    float throttle = 0;
    float brake = 0;
    float steer = 0;
    bool handbrake = false;

    bool operator==(const DrivingInput&) const = default;
};

// What the player's two pedals mean to the car, whichever source holds them (keys, the
// gamepad's triggers, the on-screen pedals), each 0..1. The gas drives forward. The brake
// brakes while the car rolls forward and, held on once it has stopped, drives it backwards:
// the car turns a negative throttle into exactly that. Both pedals at once brake and stay.
inline DrivingInput drive_from_pedals(float gas, float brake, float steer, bool handbrake) {
    DrivingInput in;
    if (gas > 0 && brake > 0) {
        in.brake = brake;
    } else if (brake > 0) {
        in.throttle = -brake;
    } else {
        in.throttle = gas;
    }
    in.steer = steer;
    in.handbrake = handbrake;
    return in;
}

// The car's nine sound limits: volumes 0..1, pitches as playback-rate factors.
struct CarSoundLimits {
    float engine_pitch_min = 0;
    float engine_pitch_max = 0;
    float engine_volume_min = 0;
    float engine_volume_max = 0;
    float gear_shift_volume_max = 0;
    float skid_volume_max = 0;
    float crash_volume_max = 0;
    float wind_volume_max = 0;
    float brake_volume_max = 0;
};

// What the car's sounds play this frame, already within the limits above.
struct CarSoundState {
    float engine_pitch = 0;
    float engine_volume = 0;
    float skid_volume = 0;
    float wind_volume = 0;
    float brake_volume = 0;
    // The reversing beep, while the car drives backwards.
    float reverse_volume = 0;
    // One-shot sounds: set for the frame in which they happen.
    float gear_shift_volume = 0;
    float crash_volume = 0;
};

class DrivenVehicle {
  public:
    virtual ~DrivenVehicle() = default;
    virtual void set_input(const DrivingInput& input) = 0;
    // The two steering switches: tilt steering and the on-screen steering wheel; with both
    // off the car steers by on-screen buttons.
    virtual bool tilt_steering() const = 0;
    virtual bool steering_wheel() const = 0;
    // Signed forward speed in km/h (negative while reversing).
    virtual float speed_kmh() const = 0;
    virtual CarSoundState sound_state() const = 0;
};

}  // namespace curbside
