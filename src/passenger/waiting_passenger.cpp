#include "passenger/waiting_passenger.h"

#include "engine/core/component_registry.h"
#include "engine/core/engine.h"
#include "engine/physics/physics.h"
#include "passenger/dashboard_speed.h"
#include "passenger/passenger_car.h"
#include "passenger/passenger_hud.h"
#include "passenger/run_support.h"
#include "state/names.h"

namespace curbside {

namespace {

bool is_player(const Contact& contact) {
    return contact.other && contact.other->compare_tag(names::tags::kPlayer);
}

}  // namespace

void Charactorcon::on_start() {
    // Hidden at once: a new route may lay its drop-off under the car that just delivered.
    wait();
    target = find_with_tag(names::tags::kPlayer);
    // The zone waits for a car: the ground and the scenery it stands in are nothing to it.
    for (Object* child : object().children()) {
        if (auto* zone = child->get<Collider>(); zone && zone->isTrigger && zone->sensesStatic) {
            zone->sensesStatic = false;
            zone->refresh();
        }
    }
}

Object* Charactorcon::own_dropoff() const {
    if (Object* segment = object().parent()) {
        for (Object* sibling : segment->children()) {
            if (sibling->active() && sibling->compare_tag(names::tags::kParkingPos)) {
                return sibling;
            }
        }
    }
    return find_with_tag(names::tags::kParkingPos);
}

void Charactorcon::wait() {
    if (destinationdes.get()) {
        return;
    }
    // The drop-off stays out of use, and out of every lookup, until the passenger boards.
    if (Object* dropoff = own_dropoff()) {
        destinationdes = dropoff;
        dropoff->set_active(false);
    }
}

void Charactorcon::on_trigger_stay(const Contact& contact) {
    if (!is_player(contact)) {
        return;
    }
    if (UIManager* hud = passenger_hud(engine()); hud && hud->ride_over()) {
        return;
    }
    std::optional<float> speed_kmh = dashboard_speed(engine());
    if (!speed_kmh || *speed_kmh > kStoppedKmh) {
        return;
    }
    set_animator_bool(object(), names::params::kMove, true);
    run = true;
    UIManager::charactorname = object().name();
    // Held at 100 s for as long as the stopped car waits in the zone.
    UIManager::leveltime = 100.0f;
    UIManager::timercheck = true;
    // A car that rolled up against the passenger and stopped there takes it in now.
    if (Object* car = touching_car.get()) {
        board(*car);
    }
}

void Charactorcon::on_trigger_exit(const Contact& contact) {
    if (!is_player(contact)) {
        return;
    }
    set_animator_bool(object(), names::params::kMove, false);
    set_animator_bool(object(), names::params::kMoveFalse, true);
    run = false;
}

void Charactorcon::on_update() {
    if (!run) {
        return;
    }
    if (Object* t = target.get()) {
        walk_towards(object(), *t, speed * delta_time());
    }
}

void Charactorcon::on_collision_enter(const Contact& contact) {
    if (!is_player(contact) || object().destroy_pending()) {
        return;
    }
    UIManager* hud = passenger_hud(engine());
    if (hud && hud->ride_over()) {
        return;
    }
    std::optional<float> speed_kmh = impact_speed(engine(), *contact.other);
    if (speed_kmh && *speed_kmh >= kPassengerHitKmh) {
        // Run over: the ride ends here, and nobody boards.
        if (hud) {
            hud->PassengerHit();
        }
        destroy(&object());
        return;
    }
    if (!run) {
        // Only a car that stopped in the zone takes the passenger; one that rolled up
        // without stopping takes it once it stands.
        touching_car = contact.other;
        return;
    }
    board(*contact.other);
}

void Charactorcon::on_collision_exit(const Contact& contact) {
    if (is_player(contact)) {
        touching_car = ObjectRef();
    }
}

void Charactorcon::board(Object& car) {
    if (object().destroy_pending()) {
        return;
    }
    if (auto* controller = car.get<PlayerContoler>()) {
        controller->take_aboard(object().name());
    }
    UIManager::charactorname = object().name();
    if (Object* spot = find_named(names::objects::kSpotPoint)) {
        destroy(spot);
    }
    destroy(&object());
    set_shown(destinationdes, true);
}

void register_waiting_passenger(ComponentRegistry& registry) {
    registry.add<Charactorcon>("Charactorcon")
        .field("target", &Charactorcon::target)
        .field("speed", &Charactorcon::speed)
        .operation("wait", &Charactorcon::wait);
}

}  // namespace curbside
