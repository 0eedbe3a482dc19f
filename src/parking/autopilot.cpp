#include "parking/autopilot.h"

#include <algorithm>
#include <cmath>

#include "engine/core/component_registry.h"
#include "engine/core/engine.h"
#include "engine/core/object.h"
#include "engine/physics/vehicle.h"
#include "engine/ui/driving_controls.h"
#include "parking/hurdle_judge.h"
#include "props/lift.h"
#include "props/up_down_barrier.h"
#include "state/names.h"

namespace curbside {

namespace {

float flat_distance(Vec3 a, Vec3 b) {
    Vec3 d = a - b;
    d.y = 0;
    return d.length();
}

// The signed angle from `from` to `to` about the vertical; positive turns right.
float signed_turn(Vec3 from, Vec3 to) {
    from.y = 0;
    to.y = 0;
    return std::atan2(from.cross(to).y, from.dot(to));
}

}  // namespace

AutopilotPath* Autopilot::find_path() const {
    return path_.find(*this);
}

Vec3 AutopilotPath::world_point(size_t i) const {
    uint64_t revision = object().transform_revision();
    if (revision != world_revision_ || points_of_ != points.data() ||
        world_points_.size() != points.size()) {
        world_points_.clear();
        for (Vec3 p : points) {
            world_points_.push_back(object().transform_point(p));
        }
        world_revision_ = revision;
        points_of_ = points.data();
    }
    return world_points_[i];
}

const Autopilot::CarParts& Autopilot::car_parts() {
    uint64_t structure = engine().scene().structure_revision();
    if (parts_revision_ != structure) {
        Object* car = car_.find(*this);
        parts_ = {car, car ? driven_vehicle_of(*car) : nullptr,
                  car ? car->get<DetectCarCollusion>() : nullptr,
                  car ? car->get<CarController>() : nullptr};
        parts_revision_ = structure;
    }
    return parts_;
}

// While the autopilot drives, the player's controls stand aside. Called for a car that has
// left the start, it takes up the path at the point nearest the car.
void Autopilot::TurnOn() {
    on = true;
    Object* car = find_with_tag(names::tags::kPlayer);
    Object* start = find_with_tag(names::tags::kCarStartingPoint);
    AutopilotPath* path = find_path();
    if (car && start && path && next_ == 0 &&
        flat_distance(car->position(), start->position()) > kReachRadius * 2) {
        // The earliest of the nearest points: a path that comes back over itself is taken up
        // where it first passes.
        float best = 1e9f;
        for (size_t i = 0; i < path->size(); ++i) {
            float d = flat_distance(car->position(), path->world_point(i));
            if (d < best - 0.5f) {
                best = d;
                next_ = i;
            }
        }
    }
    for (Object* o : engine().scene().objects()) {
        if (auto* controls = o->get<DrivingControls>()) {
            controls->set_enabled(false);
        }
    }
}

void Autopilot::ShowMe() {
    if (Object* car = find_with_tag(names::tags::kPlayer)) {
        if (auto* judge = car->get<DetectCarCollusion>()) {
            judge->drivenByAutopilot();
        }
    }
    TurnOn();
}

void Autopilot::TurnOff() {
    on = false;
    if (Object* car = find_with_tag(names::tags::kPlayer)) {
        if (DrivenVehicle* vehicle = driven_vehicle_of(*car)) {
            vehicle->set_input({});
        }
    }
    for (Object* o : engine().scene().objects()) {
        if (auto* controls = o->get<DrivingControls>()) {
            controls->set_enabled(true);
        }
    }
}

void Autopilot::on_update() {
    if (!on) {
        return;
    }
    const CarParts& parts = car_parts();
    Object* car = parts.car;
    AutopilotPath* path = find_path();
    DrivenVehicle* vehicle = parts.vehicle;
    if (!vehicle || !path) {
        return;
    }
    DetectCarCollusion* judge = parts.judge;
    if ((judge && (judge->is_blinking() || judge->completed())) || next_ >= path->size()) {
        vehicle->set_input({0, 1, 0, true});  // the drive is over: stand on the brake
        return;
    }

    Vec3 here = car->position();
    Vec3 target = path->world_point(next_);
    bool backward = path->reverse_at(next_);
    float leg_speed = backward ? path->speed * 2 / 3 : path->speed;

    // A point is passed once the car is close or has gone beyond it along its leg.
    Vec3 from = next_ > 0 ? path->world_point(next_ - 1) : here;
    Vec3 leg = target - from;
    leg.y = 0;
    bool beyond = leg.length() > 0.01f && (here - target).dot(leg) > 0;
    if (flat_distance(here, target) < kReachRadius || beyond) {
        if (path->gate_at(next_) && !gate_open(target)) {
            waiting_ = true;
            vehicle->set_input({0, std::abs(vehicle->speed_kmh()) > 0.3f ? 1.0f : 0.0f, 0, true});
            return;
        }
        waiting_ = false;
        gate_seen_ = false;
        ++next_;
        if (next_ >= path->size()) {
            vehicle->set_input({0, 1, 0, true});
            return;
        }
        target = path->world_point(next_);
        backward = path->reverse_at(next_);
        leg_speed = backward ? path->speed * 2 / 3 : path->speed;
    }
    // Slow down for the last point and for a change of direction.
    bool last = next_ + 1 >= path->size();
    bool turn_back = !last && path->reverse_at(next_ + 1) != backward;
    float remaining = flat_distance(here, target);
    if ((last || turn_back || path->gate_at(next_)) && remaining < 4) {
        leg_speed = std::max(2.5f, leg_speed * remaining / 4);
    }
    if (backward) {
        target = reverse_aim(*path, *car, parts.controller);
    }
    vehicle->set_input(
        steer_towards(target, backward, leg_speed, *vehicle, *car, parts.controller));
}

// Backing up, the rear axle is the point that follows the path, and aiming it at a point
// a few metres back along the path keeps a long car from snaking: the tail swings wide
// of a point that is close.
Vec3 Autopilot::reverse_aim(const AutopilotPath& path, const Object& car,
                            const CarController* controller) const {
    Vec3 rear = car.position() + car.forward() * (controller ? controller->rearAxle : 0);
    Vec3 aim = path.world_point(next_);
    for (size_t i = next_; i < path.size() && path.reverse_at(i); ++i) {
        aim = path.world_point(i);
        if (flat_distance(aim, rear) >= kReverseLookahead) {
            break;
        }
    }
    return aim;
}

DrivingInput Autopilot::steer_towards(Vec3 target, bool backward, float target_kmh,
                                      const DrivenVehicle& vehicle, const Object& car,
                                      const CarController* controller) const {
    Vec3 heading = car.forward();
    Vec3 travel = backward ? -heading : heading;
    float steer = 0;
    if (backward && controller) {
        // Pure pursuit about the rear axle: the arc through the aim point, turned into the
        // front wheels' angle for this car's wheelbase.
        Vec3 rear = car.position() + heading * controller->rearAxle;
        Vec3 to_aim = target - rear;
        to_aim.y = 0;
        float distance = std::max(to_aim.length(), 0.5f);
        float alpha = signed_turn(travel, to_aim);
        float wheelbase = controller->frontAxle - controller->rearAxle;
        float wheels = std::atan(wheelbase * 2 * std::sin(alpha) / distance);
        float lock = controller->maxSteerAngle * 3.14159265f / 180;
        steer = std::clamp(wheels / lock, -1.0f, 1.0f);
    } else {
        float angle = signed_turn(travel, target - car.position());
        steer = std::clamp(angle / kFullLockRadians, -1.0f, 1.0f);
    }
    DrivingInput input;
    // Reversing, the front wheels turn the tail the other way.
    input.steer = backward ? -steer : steer;

    // Throttle is signed: against the way the car rolls it brakes first, then drives the
    // other way.
    float speed = vehicle.speed_kmh();
    float along = backward ? -speed : speed;
    float error = target_kmh - along;
    float push = std::clamp(error * 0.25f, 0.0f, 1.0f);
    float hold = std::clamp(-error * 0.3f, 0.0f, 1.0f);
    if (along < -0.5f) {
        push = 1;  // rolling the wrong way: stop, then go the right way
        hold = 0;
    }
    input.throttle = backward ? -push : push;
    input.brake = hold;
    return input;
}

bool Autopilot::gate_open(Vec3 gate_point) {
    Object* nearest = nullptr;
    float best = kGateRadius;
    for (std::string_view tag : {names::tags::kUpDownBarrier, names::tags::kMovingBarrier}) {
        for (Object* o : find_all_with_tag(tag)) {
            float d = flat_distance(o->position(), gate_point);
            if (d < best) {
                best = d;
                nearest = o;
            }
        }
    }
    if (!nearest) {
        return lift_arrived(gate_point);
    }
    float now = 0;
    bool go = false;
    if (auto* barrier = nearest->get<UpDownBarrier>()) {
        now = static_cast<float>(barrier->isMovingDown);
        go = gate_seen_ && gate_value_ == 3 && now == 1;
    } else if (Object* arm = nearest->find_child("Arm")) {
        now = std::abs(arm->local_rotation().yaw_degrees());
        go = gate_seen_ && gate_value_ < 60 && now >= 60;
    } else {
        return true;
    }
    gate_seen_ = true;
    gate_value_ = now;
    return go;
}

bool Autopilot::lift_arrived(Vec3 gate_point) const {
    Object* lift = find_with_tag(names::tags::kLift);
    Object* platform = find_with_tag(names::tags::kPlateform);
    if (!lift || !platform || flat_distance(lift->position(), gate_point) > kGateRadius) {
        return true;
    }
    for (Object* o : engine().scene().objects()) {
        auto* rising = o->active() ? o->get<LiftPlateform>() : nullptr;
        if (rising && rising->lift_moving_up()) {
            return false;
        }
    }
    return lift->position().y >= platform->position().y;
}

void register_autopilot(ComponentRegistry& registry) {
    registry.add<AutopilotPath>("AutopilotPath")
        .field("points", &AutopilotPath::points)
        .field("reverse", &AutopilotPath::reverse)
        .field("gate", &AutopilotPath::gate)
        .field("speed", &AutopilotPath::speed);
    registry.add<Autopilot>("Autopilot")
        .field("on", &Autopilot::on)
        .operation("TurnOn", &Autopilot::TurnOn)
        .operation("TurnOff", &Autopilot::TurnOff)
        .operation("ShowMe", &Autopilot::ShowMe);
}

}  // namespace curbside
