/*
 * Gathers keys, gamepad, tilt and on-screen controls into one DrivingInput per frame and hands it
 * to the car that carries the target tag. Each update finds the car, shows the controls of its
 * steering mode, refreshes the tilt, composes the input and sends it only if it or the car has
 * changed. Without a car the update stops early and last_ keeps its old value.
 */
#include "engine/ui/driving_controls.h"

#include <algorithm>
#include <cmath>

#include "engine/core/component_registry.h"
#include "engine/core/engine.h"
#include "engine/core/object.h"
#include "engine/ui/ui.h"

namespace curbside {

namespace {

constexpr float kStickDeadZone = 0.12f;

bool held(const ObjectRef& ref) {
    Object* o = ref.get();
    if (!o || !o->active()) {
        return false;
    }
    auto* h = o->get<HoldButton>();
    return h && h->active_and_enabled() && h->held();
}

void show(const ObjectRef& ref, bool visible) {
    if (Object* o = ref.get(); o && o->active_self() != visible) {
        o->set_active(visible);
    }
}

// Rescales what lies beyond the dead zone so that steering starts from 0 at its edge instead of
// jumping to 0.12: 0.56 gives (0.56 - 0.12) / 0.88 = 0.5, and a full 1 stays 1.
float dead_zone(float v) {
    if (std::fabs(v) < kStickDeadZone) {
        return 0;
    }
    return std::copysign((std::fabs(v) - kStickDeadZone) / (1 - kStickDeadZone), v);
}

}  // namespace

DrivenVehicle* driven_vehicle_of(const Object& object) {
    // The object remembers the answer, which the controls and the autopilot ask every frame.
    return object.get<DrivenVehicle>();
}

void DrivingControls::show_steering_set(const DrivenVehicle& car) {
    // Tilt wins over the wheel when the car reports both, and compose tests them in the same
    // order; the two must agree, or the controls shown would not be those read.
    bool tilt = car.tilt_steering();
    bool wheel = !tilt && car.steering_wheel();
    show(steeringWheel, wheel);
    show(leftButton, !tilt && !wheel);
    show(rightButton, !tilt && !wheel);
}

void DrivingControls::update_tilt() {
    const Input& input = engine().input();
    if (input.has_accelerometer()) {
        tilt_ = std::clamp(input.accelerometer_tilt(), -1.0f, 1.0f);
        return;
    }
    float wanted = (input.held("e") ? 1.0f : 0.0f) - (input.held("q") ? 1.0f : 0.0f);
    // At 2.5 units a second, a frame of 0.02 s moves the tilt by 0.05. Once the rest is no more
    // than a step, the tilt lands exactly on the wanted value and doesn't swing around it.
    float step = tiltRate * engine().clock().real_delta_time();
    tilt_ =
        std::fabs(wanted - tilt_) <= step ? wanted : tilt_ + std::copysign(step, wanted - tilt_);
}

DrivingInput DrivingControls::compose(const DrivenVehicle& car) const {
    const Input& input = engine().input();
    auto key = [&](const char* a, const char* b) { return input.held(a) || input.held(b); };
    float gas = key("w", "up") ? 1.0f : 0.0f;
    float brake_pedal = key("s", "down") ? 1.0f : 0.0f;
    float steer = (key("d", "right") ? 1.0f : 0.0f) - (key("a", "left") ? 1.0f : 0.0f);

    const Input::Gamepad& pad = input.gamepad();
    if (pad.connected) {
        // Pedals take the strongest source, while steering adds its sources up and is clamped at
        // the end, so the left key and a stick held fully right cancel out.
        gas = std::max(gas, std::clamp(pad.right_trigger, 0.0f, 1.0f));
        brake_pedal = std::max(brake_pedal, std::clamp(pad.left_trigger, 0.0f, 1.0f));
        steer += dead_zone(pad.left_x);
    }

    if (held(accelerator)) {
        gas = 1;
    }
    if (held(brake)) {
        brake_pedal = 1;
    }
    if (car.tilt_steering()) {
        // With fullTilt at 0.5, a tilt of 0.25 steers by half; a fullTilt of 0 or less turns tilt
        // steering off instead of dividing by it.
        steer += fullTilt > 0 ? tilt_ / fullTilt : 0;
    } else if (car.steering_wheel()) {
        if (Object* w = steeringWheel.get(); w && w->active()) {
            if (auto* wheel = w->get<SteeringWheel>()) {
                steer += wheel->steer();
            }
        }
    } else {
        steer += (held(rightButton) ? 1.0f : 0.0f) - (held(leftButton) ? 1.0f : 0.0f);
    }
    return drive_from_pedals(gas, brake_pedal, std::clamp(steer, -1.0f, 1.0f), input.held("space"));
}

void DrivingControls::on_update() {
    // The car is looked up again only when the scene's objects change.
    SceneGraph& scene = engine().scene();
    // The tag is compared as well, since target can change while the scene stays the same.
    if (found_revision_ != scene.structure_revision() || found_tag_ != target) {
        found_ = ObjectRef(scene.find_with_tag(target));
        found_revision_ = scene.structure_revision();
        found_tag_ = target;
    }
    Object* car_object = found_.get();
    DrivenVehicle* car = car_object ? driven_vehicle_of(*car_object) : nullptr;
    if (!car) {
        return;
    }
    // Both calls come before compose, which reads the steering wheel only while its object is
    // active and uses this frame's tilt.
    show_steering_set(*car);
    update_tilt();
    last_ = compose(*car);
    if (sent_to_.get() != car_object || !(last_ == sent_)) {
        car->set_input(last_);
        sent_ = last_;
        sent_to_ = car_object->ref();
    }
}

// Switched on again, the controls hand the car their input on their first frame.
void DrivingControls::on_disable() {
    last_ = {};
    tilt_ = 0;
    sent_ = {};
    // With no car remembered, the next update sends its input even if it equals the cleared sent_.
    sent_to_ = ObjectRef();
}

void register_driving_controls(ComponentRegistry& registry) {
    registry.add<DrivingControls>("DrivingControls")
        .field("target", &DrivingControls::target)
        .field("steeringWheel", &DrivingControls::steeringWheel)
        .field("leftButton", &DrivingControls::leftButton)
        .field("rightButton", &DrivingControls::rightButton)
        .field("accelerator", &DrivingControls::accelerator)
        .field("brake", &DrivingControls::brake)
        .field("fullTilt", &DrivingControls::fullTilt)
        .field("tiltRate", &DrivingControls::tiltRate);
}

}  // namespace curbside
