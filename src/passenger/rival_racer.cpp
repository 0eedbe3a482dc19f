/*
 * Steers a car along a list of waypoints by moving its object directly, without physics forces.
 * Each update aims at the current waypoint, picks a wanted speed from the bend beyond it, eases
 * the speed and heading towards what is wanted, then moves forward along the nose. The index of
 * the next waypoint carries the progress: once it passes the end of the list, the car only brakes.
 */
#include "passenger/rival_racer.h"

#include <algorithm>
#include <cmath>

#include "engine/core/component_registry.h"
#include "engine/core/engine.h"

namespace curbside {

namespace {

Vec3 flat(Vec3 v) {
    return {v.x, 0, v.z};
}

float yaw_towards(Vec3 direction) {
    return rad_to_deg(std::atan2(direction.x, direction.z));
}

}  // namespace

void RivalRacer::on_start() {
    started_at_ = game_time();
    yaw_ = object().rotation().yaw_degrees();
    // Begin with the first waypoint ahead of the car, not one it has already passed.
    Vec3 here = object().position();
    Vec3 ahead = object().forward();
    // The dot product is zero or less for a waypoint level with the car or behind it. If that
    // holds for the whole list, the car counts as finished from the start.
    while (next_ < waypoints.size() && flat(target_point(next_) - here).dot(flat(ahead)) <= 0) {
        ++next_;
    }
}

Vec3 RivalRacer::target_point(size_t index) const {
    // A missing waypoint stands where the car is, at distance 0, so on_update steps past it like
    // one reached.
    Object* point = waypoints[index].get();
    if (!point) {
        return object().position();
    }
    // A lane to the right of the line from the waypoint before.
    Vec3 here = point->position();
    Vec3 before = index > 0 && waypoints[index - 1] ? waypoints[index - 1]->position() : here;
    Vec3 along = flat(here - before).normalized();
    // A unit vector this short means there was no line before, as at the first waypoint, so the
    // line to the next one serves instead.
    if (along.length() < 0.5f && index + 1 < waypoints.size() && waypoints[index + 1]) {
        along = flat(waypoints[index + 1]->position() - here).normalized();
    }
    Vec3 right{along.z, 0, -along.x};
    return here + right * laneOffset;
}

// How sharply the track turns at the next waypoint: 0 straight on, 1 a right angle or more.
float RivalRacer::bend_ahead() const {
    if (next_ + 1 >= waypoints.size()) {
        return 0;
    }
    Vec3 in = flat(target_point(next_) - object().position()).normalized();
    Vec3 out = flat(target_point(next_ + 1) - target_point(next_)).normalized();
    // The dot product is the cosine of the turn: 60 degrees gives 1 - 0.5 = 0.5, and the clamp
    // holds turns beyond a right angle at 1.
    return std::clamp(1 - in.dot(out), 0.0f, 1.0f);
}

void RivalRacer::go() {
    gone_ = true;
    started_at_ = game_time();
}

void RivalRacer::on_update() {
    float dt = delta_time();
    if (dt <= 0 || (waitForGo && !gone_) || game_time() - started_at_ < startDelay) {
        return;
    }
    if (finished()) {
        speed_ = std::max(0.0f, speed_ - 2 * acceleration * dt);
        object().translate(object().forward() * (speed_ * dt));
        return;
    }
    Vec3 here = object().position();
    Vec3 target = target_point(next_);
    Vec3 to_target = flat(target - here);
    float left = to_target.length();
    // Reaching a waypoint uses up this frame without moving, so finished() is tested again before
    // target_point sees the new index.
    if (left < 4) {
        ++next_;
        return;
    }
    // Slow for a bend only once it is close.
    float wanted = topSpeed;
    if (left < 40) {
        // With 20 and 12 m/s, a bend of 0.5 asks for 20 - 8 * 0.5 = 16.
        wanted = topSpeed + (cornerSpeed - topSpeed) * bend_ahead();
    }
    if (speed_ < wanted) {
        speed_ = std::min(wanted, speed_ + acceleration * dt);
    } else {
        speed_ = std::max(wanted, speed_ - 2 * acceleration * dt);
    }
    // Folds the difference so the car turns the short way: from 350 to 10 degrees, 10 - 350 + 540
    // = 200, less 180 is a turn of +20, not -340.
    float turn = std::fmod(yaw_towards(to_target) - yaw_ + 540.0f, 360.0f) - 180.0f;
    yaw_ += std::clamp(turn, -turnRate * dt, turnRate * dt);
    object().set_rotation(Quat::from_euler_degrees({0, yaw_, 0}));
    object().translate(object().forward() * (speed_ * dt));
}

void register_rival_racer(ComponentRegistry& registry) {
    registry.add<RivalRacer>("RivalRacer")
        .field("waypoints", &RivalRacer::waypoints)
        .field("topSpeed", &RivalRacer::topSpeed)
        .field("acceleration", &RivalRacer::acceleration)
        .field("cornerSpeed", &RivalRacer::cornerSpeed)
        .field("laneOffset", &RivalRacer::laneOffset)
        .field("startDelay", &RivalRacer::startDelay)
        .field("turnRate", &RivalRacer::turnRate)
        .field("waitForGo", &RivalRacer::waitForGo)
        .operation("go", &RivalRacer::go);
}

}  // namespace curbside
