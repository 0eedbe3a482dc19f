/*
 * Turns the positions of car and goal into player hints, afresh on each update. The route guide
 * picks a goal, places the arrow and words the label; the stop zone compares distance and
 * dashboard speed to pick its disc's colour. Both measure on the ground plane, so height
 * differences don't count. Each remembers what it last made or painted, to skip repeated work.
 */
#include "passenger/guidance.h"

#include <cmath>

#include "engine/core/component_registry.h"
#include "engine/core/engine.h"
#include "engine/render/render.h"
#include "passenger/dashboard_speed.h"
#include "passenger/run_support.h"
#include "state/names.h"

namespace curbside {

namespace {

float flat_distance(Vec3 a, Vec3 b) {
    return distance(Vec3{a.x, 0, a.z}, Vec3{b.x, 0, b.z});
}

}  // namespace

void RouteGuide::on_update() {
    RunObjects& run = run_.get(*this);
    Object* car = run.player();
    // A passenger waiting has its pick-up marker; once aboard, the drop-off shows.
    Object* goal = run.spot_point();
    goal_ = goal ? Goal::PickUp : Goal::None;
    if (!goal) {
        goal = run.drop_off();
        goal_ = goal ? Goal::DropOff : Goal::None;
    }
    set_shown(panel, car && goal);
    if (!car || !goal) {
        set_shown(arrow, false);
        set_label(guideText, "");
        // With no car the goal reads as None even if a marker stands in the scene.
        goal_ = car ? goal_ : Goal::None;
        return;
    }
    Vec3 from = car->position();
    Vec3 to = goal->position();
    if (Object* a = arrow.get()) {
        a->set_active(true);
        Vec3 above = from + Vec3{0, height, 0};
        Vec3 way{to.x - from.x, 0, to.z - from.z};
        // Directly over the goal there is no direction to turn to, so the arrow moves along but
        // keeps its last rotation.
        if (way.length() > 1e-3f) {
            a->set_pose(above, Quat::look_rotation(way));
        } else {
            a->set_position(above);
        }
    }
    float metres = flat_distance(from, to);
    bool near = metres <= nearDistance;
    // Near the goal the text holds no number, so a fixed 0 stops small movements from remaking it.
    // Farther off, 12.4 m and 11.6 m both give 12 and share one text.
    int rounded = near ? 0 : static_cast<int>(std::lround(metres));
    // The text is made again only when what it says changes.
    if (!label_made_ || label_goal_ != goal_ || label_near_ != near || label_metres_ != rounded) {
        std::string what = goal_ == Goal::PickUp ? "Passenger" : "Drop-off";
        if (near) {
            label_ = goal_ == Goal::PickUp ? "Stop to pick up" : "Stop to drop off";
        } else {
            label_ = what + "  " + std::to_string(rounded) + " m";
        }
        label_made_ = true;
        label_goal_ = goal_;
        label_near_ = near;
        label_metres_ = rounded;
    }
    // Set on every update, since the early return above blanks the shown text but leaves the
    // stored label untouched.
    set_label(guideText, label_);
}

void StopZone::on_update() {
    State now = State::Away;
    Object* car = run_.get(*this).player();
    if (car && flat_distance(car->position(), object().position()) <= radius) {
        std::optional<float> kmh = dashboard_speed(engine());
        // Without a dashboard reading a car inside the zone counts as too fast, never as stopped.
        now = kmh && *kmh <= kStoppedKmh ? State::Stopped : State::TooFast;
    }
    // The state starts as Away, so without the painted flag a zone the car has not reached would
    // never get its away colour.
    if (now == state_ && painted_) {
        return;
    }
    state_ = now;
    painted_ = true;
    Color c = now == State::Away ? awayColor : now == State::TooFast ? fastColor : stoppedColor;
    if (auto* disc = object().get<MeshRenderer>()) {
        disc->set_color(c);
    }
}

void register_guidance(ComponentRegistry& registry) {
    registry.add<RouteGuide>("RouteGuide")
        .field("arrow", &RouteGuide::arrow)
        .field("guideText", &RouteGuide::guideText)
        .field("panel", &RouteGuide::panel)
        .field("height", &RouteGuide::height)
        .field("nearDistance", &RouteGuide::nearDistance);
    registry.add<StopZone>("StopZone")
        .field("radius", &StopZone::radius)
        .field("awayColor", &StopZone::awayColor)
        .field("fastColor", &StopZone::fastColor)
        .field("stoppedColor", &StopZone::stoppedColor);
}

}  // namespace curbside
