#include "passenger/passenger_car.h"

#include <algorithm>
#include <cmath>

#include "engine/core/component_registry.h"
#include "engine/core/engine.h"
#include "engine/physics/physics.h"
#include "engine/physics/vehicle.h"
#include "engine/ui/ui.h"
#include "passenger/dashboard_speed.h"
#include "passenger/passenger_hud.h"
#include "passenger/route_spawner.h"
#include "passenger/run_support.h"
#include "state/keys.h"
#include "state/names.h"
#include "state/progress_store.h"
#include "state/rules.h"

namespace curbside {

void PlayerContoler::on_enable() {
    engine().subsystem<PhysicsWorld>().add_step_listener(this);
}

void PlayerContoler::on_disable() {
    engine().subsystem<PhysicsWorld>().remove_step_listener(this);
}

void PlayerContoler::before_physics_step(float) {
    auto* car = object().get<CarController>();
    recent_kmh_[next_step_] = car ? std::fabs(car->speed_kmh()) : 0;
    next_step_ = (next_step_ + 1) % kApproachSteps;
}

float PlayerContoler::approach_kmh() const {
    return *std::max_element(recent_kmh_.begin(), recent_kmh_.end());
}

void PlayerContoler::on_start() {
    if (sound_off(progress(*this))) {
        carsound();
    }
    apply_steering_mode();
    if (Object* healthbar = find_named(names::objects::kHealthbar)) {
        bar = healthbar;
        imagebar = healthbar->get<Image>();
    }
    // The traffic spawner rides along with the car, keeping its offset.
    if (Object* spawner = find_with_tag(names::tags::kTraficSpawner)) {
        spawner->set_parent(&object(), true);
    }
    start_height = object().position().y;
}

// Off the end of the race track the car would fall for ever: far below its start it
// stops, and the ride ends as a wrecked car's does.
void PlayerContoler::on_update() {
    if (fallen || object().position().y > start_height - kFallDrop) {
        return;
    }
    fallen = true;
    if (auto* body = object().get<Rigidbody>()) {
        body->set_kinematic(true);
    }
    log("off the road");
    if (UIManager* hud = passenger_hud(engine())) {
        hud->LeftTheRoad();
    }
}

void PlayerContoler::carsoundOn() {
    if (auto* car = object().get<CarController>()) {
        car->set_sound_limits(kCarSoundProfile);
    }
}

void PlayerContoler::carsound() {
    if (auto* car = object().get<CarController>()) {
        car->set_sound_limits(CarSoundLimits{});
    }
}

void PlayerContoler::apply_steering_mode() {
    if (auto* car = object().get<CarController>()) {
        steer_as_chosen(progress(*this), *car);
    }
}

void PlayerContoler::on_collision_enter(const Contact& contact) {
    if (!contact.other || !contact.other->compare_tag(names::tags::kTrafficCar)) {
        return;
    }
    UIManager* hud = passenger_hud(engine());
    if (hud && hud->ride_over()) {
        return;  // a wrecked car takes no more knocks, a finished ride none at all
    }
    barint = std::max(0.0f, barint - kTrafficDamage);
    if (bar.get() && imagebar) {
        imagebar->fill = barint;
    }
    log("traffic contact: " + contact.other->name());
    SlowMotion();
}

void PlayerContoler::SlowMotion() {
    if (barint <= 0) {
        if (UIManager* hud = passenger_hud(engine())) {
            hud->GameOverDialogss();
        }
    }
}

void PlayerContoler::on_trigger_stay(const Contact& contact) {
    Object* spot = contact.other_collider;
    if (!spot || !spot->compare_tag(names::tags::kParkingPos) || spot->destroy_pending()) {
        return;  // a spot already used this frame delivers nothing more
    }
    // An empty car delivers nobody: a new route may lay its drop-off under the standing car.
    if (aboard_.empty()) {
        return;
    }
    UIManager* hud = passenger_hud(engine());
    if (hud && hud->ride_over()) {
        return;
    }
    std::optional<float> speed_kmh = dashboard_speed(engine());
    if (!speed_kmh || *speed_kmh > kStoppedKmh) {
        return;
    }
    UIManager::timercheck = false;
    ++counter;
    destroy(spot);
    // The passenger who gets out is the one who got in.
    UIManager::charactorname = aboard_;
    aboard_.clear();
    if (hud) {
        hud->ChacterDrop();
    }
    // The passenger just created is the newest one: an earlier one may still be walking off.
    std::vector<Object*> delivered = find_all_with_tag(names::tags::kCharactor);
    Object* exit_point = find_with_tag(names::tags::kPassenger);
    if (!delivered.empty() && exit_point) {
        delivered.back()->set_position(exit_point->position());
    }
    if (counter == stored_passenger_level(*this)) {
        invoke("Lcomplete", 2.0);
        return;
    }
    if (Object* camera = find_with_tag(names::tags::kMainCamera)) {
        if (auto* spawner = camera->get<VehicleHandler>()) {
            spawner->createLevel();
        }
    }
}

void PlayerContoler::Lcomplete() {
    if (UIManager* hud = passenger_hud(engine())) {
        hud->CompletedDia();
    }
}

std::optional<float> impact_speed(Engine& engine, const Object& car) {
    std::optional<float> now = dashboard_speed(engine);
    auto* controller = car.get<PlayerContoler>();
    if (!now || !controller) {
        return now;
    }
    return std::max(*now, controller->approach_kmh());
}

void register_passenger_car(ComponentRegistry& registry) {
    registry.add<PlayerContoler>("PlayerContoler")
        .operation("carsoundOn", &PlayerContoler::carsoundOn)
        .operation("carsound", &PlayerContoler::carsound)
        .operation("Lcomplete", &PlayerContoler::Lcomplete);
}

}  // namespace curbside
