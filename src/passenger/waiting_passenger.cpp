#include "passenger/waiting_passenger.h"

#include "engine/core/component_registry.h"
#include "engine/core/engine.h"
#include "passenger/dashboard_speed.h"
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
    invoke("wait", 1.0);
    target = find_with_tag(names::tags::kPlayer);
}

void Charactorcon::wait() {
    // The drop-off stays out of use, and out of every lookup, until the passenger boards.
    if (Object* dropoff = find_with_tag(names::tags::kParkingPos)) {
        destinationdes = dropoff;
        dropoff->set_active(false);
    }
}

void Charactorcon::on_trigger_stay(const Contact& contact) {
    if (!is_player(contact)) {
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
    std::optional<float> speed_kmh = dashboard_speed(engine());
    if (speed_kmh && *speed_kmh >= kPassengerHitKmh) {
        if (UIManager* hud = passenger_hud(engine())) {
            hud->GameOverDialogss();
        }
    }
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
