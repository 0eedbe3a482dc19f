/*
 * Runs a delivered passenger from its start to its removal. Starting books the score and sets it
 * walking, and each update moves it towards the marker found at the start while the check flag
 * holds. A slow touch by the player's car clears that flag until the contact ends, while a fast
 * one or reaching a marker removes the passenger. Both removals go through leave(), which also
 * ends a score animation still showing.
 */
#include "passenger/dropped_passenger.h"

#include "engine/core/component_registry.h"
#include "engine/core/engine.h"
#include "passenger/passenger_car.h"
#include "passenger/passenger_hud.h"
#include "passenger/run_support.h"
#include "state/keys.h"
#include "state/names.h"
#include "state/rules.h"

namespace curbside {

void CharactorDrop::on_start() {
    if (UIManager* hud = passenger_hud(engine())) {
        hud->scoreanimationOn();
        // Set just when a HUD took the call, so leave() switches off nothing that was never
        // switched on.
        score_shown = true;
    }
    invoke("AnimationWait", 2.0);
    add_to_counter(progress(*this), keys::kScoresss, kDeliveryScore);
    add_to_counter(progress(*this), keys::kPassengerPic, 1);
    target = find_with_tag(names::tags::kDestionTarget);
    set_animator_bool(object(), names::params::kMove, true);
    check = true;
}

void CharactorDrop::AnimationWait() {
    if (UIManager* hud = passenger_hud(engine())) {
        hud->ScoreanimationOFF();
    }
    score_shown = false;
}

void CharactorDrop::leave() {
    // Gone within its 2 s, its AnimationWait never runs: the score animation goes now.
    if (score_shown) {
        AnimationWait();
    }
    destroy(&object());
}

void CharactorDrop::on_update() {
    if (!check) {
        return;
    }
    if (Object* t = target.get()) {
        walk_towards(object(), *t, speed * delta_time());
    }
}

void CharactorDrop::on_collision_enter(const Contact& contact) {
    if (!contact.other || !contact.other->compare_tag(names::tags::kPlayer) ||
        object().destroy_pending()) {
        return;
    }
    std::optional<float> speed_kmh = impact_speed(engine(), *contact.other);
    // The impact speed is the higher of the dashboard reading and the car's recent approach speed,
    // since the knock itself may have slowed the car: approaching at 24 km/h and reading 12 still
    // counts as 24, over the limit of 20. Without a reading the passenger just stops.
    if (speed_kmh && *speed_kmh >= kRunOverKmh) {
        if (UIManager* hud = passenger_hud(engine())) {
            hud->PassengerHit();
        }
        leave();
        return;
    }
    check = false;
    set_animator_bool(object(), names::params::kMove, false);
    set_animator_bool(object(), names::params::kMoveFalse, true);
}

void CharactorDrop::on_collision_exit(const Contact& contact) {
    if (!contact.other || !contact.other->compare_tag(names::tags::kPlayer) ||
        object().destroy_pending()) {
        return;
    }
    check = true;
    set_animator_bool(object(), names::params::kMove, true);
    set_animator_bool(object(), names::params::kMoveFalse, false);
}

void CharactorDrop::on_trigger_enter(const Contact& contact) {
    Object* marker = contact.other_collider;
    // The tag decides, not the stored target, so another destination marker met on the way ends
    // the walk too. The pending check keeps a passenger already leaving from using up a second
    // marker.
    if (!marker || !marker->compare_tag(names::tags::kDestionTarget) ||
        object().destroy_pending()) {
        return;
    }
    leave();
    destroy(marker);
}

void register_dropped_passenger(ComponentRegistry& registry) {
    registry.add<CharactorDrop>("CharactorDrop")
        .field("target", &CharactorDrop::target)
        .field("speed", &CharactorDrop::speed)
        .operation("AnimationWait", &CharactorDrop::AnimationWait);
}

}  // namespace curbside
