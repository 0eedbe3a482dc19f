#include "parking/hurdle_judge.h"

#include "engine/audio/audio.h"
#include "engine/core/component_registry.h"
#include "engine/core/engine.h"
#include "engine/core/object.h"
#include "engine/physics/physics.h"
#include "engine/physics/vehicle.h"
#include "engine/render/render.h"
#include "parking/car_controls.h"
#include "props/up_down_barrier.h"
#include "state/keys.h"
#include "state/names.h"
#include "state/progress_access.h"
#include "state/rules.h"

namespace curbside {

void DetectCarCollusion::on_create() {
    car = object().get<Rigidbody>();
    wheels = object().get<CarController>();
}

void DetectCarCollusion::on_start() {
    if (sound_off(progress(*this))) {
        carsound();
    }
    if (auto* controller = object().get<CarController>()) {
        steer_as_chosen(progress(*this), *controller);
    }
    isCompletedLevel = false;
    startHeight = object().position().y;
}

void DetectCarCollusion::buzz() {
    object().add<AudioSource>();
    if (auto* speaker = object().get<AudioSource>()) {
        speaker->play_one_shot(buzzerSound);
    }
}

void DetectCarCollusion::freeze_car() {
    if (car) {
        car->set_kinematic(true);
    }
}

void DetectCarCollusion::on_collision_enter(const Contact& contact) {
    Object* touched = contact.other;
    if (!touched || touched->compare_tag(names::tags::kNotHurdle)) {
        return;
    }
    // The first outcome holds: a hurdle beside the bay, or an arm sweeping into the parked
    // car, neither undoes it nor adds a second dialog.
    if (decided()) {
        return;
    }
    log(touched->name());
    rend = touched;
    isBlink = true;
    freeze_car();
    if (touched->compare_tag(names::tags::kLevelComplete)) {
        isCompletedLevel = true;
        carsound();
        if (shownByAutopilot) {
            invoke("levelShown", kCompleteDelay);
        } else {
            LevelComplete();
            invoke("levelComplete", kCompleteDelay);
        }
    } else {
        buzz();
        carsound();
        invoke("levelFailed", kFailDelay);
    }
    if (touched->compare_tag(names::tags::kBarrier)) {
        for (Object* o : find_all_with_tag(names::tags::kMovingBarrier)) {
            if (Component* animator = o->get("Animator")) {
                animator->set_enabled(false);
            }
        }
    }
    if (touched->compare_tag(names::tags::kUpDownBarrier)) {
        for (Object* o : find_all_with_tag(names::tags::kUpDownBarrier)) {
            if (auto* barrier = o->get<UpDownBarrier>()) {
                barrier->set_enabled(false);
            }
        }
    }
}

void DetectCarCollusion::on_result(const Component& owner, ResultListener listener) {
    listeners.emplace_back(ObjectRef(&owner.object()), std::move(listener));
}

void DetectCarCollusion::announce(ParkingResult result) {
    std::erase_if(listeners, [](const auto& l) { return l.first.get() == nullptr; });
    // A copy, so a listener that loads a scene or adds a listener cannot upset the walk.
    std::vector<ResultListener> hearing;
    for (const auto& [owner, listener] : listeners) {
        hearing.push_back(listener);
    }
    for (const ResultListener& listener : hearing) {
        listener(result);
    }
}

// The judge pays every coin of a completion: the unlock bonus at the contact that raises
// "unlock", the completion's own coins as the result is announced and its dialog opens.
void DetectCarCollusion::LevelComplete() {
    ProgressStore& store = progress(*this);
    int n = store.read(keys::kLevelno);
    if (unlock_after_completion(store, n)) {
        log("unlock: " + std::to_string(store.read(keys::kUnlock)));
        pay_coins(store, kParkingUnlockCoins);
    }
}

void DetectCarCollusion::levelComplete() {
    pay_coins(progress(*this), kParkingCompletionCoins);
    announce(ParkingResult::Completed);
}

void DetectCarCollusion::levelFailed() {
    log("level-failed");
    announce(ParkingResult::Failed);
}

void DetectCarCollusion::levelShown() {
    log("shown by the autopilot");
    announce(ParkingResult::Shown);
}

void DetectCarCollusion::leftCourse() {
    log("off the course");
    announce(ParkingResult::OffCourse);
}

bool DetectCarCollusion::off_course() {
    if (!car || car->is_kinematic()) {
        return false;
    }
    Vec3 centre = object().position();
    if (centre.y < startHeight - kLowestDrop) {
        return true;
    }
    // A car on all four wheels stands over the ground that holds them, its middle too: a
    // course's ground has no gap that a car could straddle, and past an edge of it a wheel is
    // over the edge before the middle is. So the ground is looked for only once a wheel has
    // lost it.
    if (wheels && wheels->wheels_on_ground() == 4) {
        return false;
    }
    auto* world = engine().find_subsystem<PhysicsWorld>();
    // From just above the bottom of the car, so the ray starts below its own body.
    Vec3 from = centre + Vec3{0, 0.1f, 0};
    return world && !world->ray_hits_solid(from, Vec3{0, -1, 0}, kGroundSearch, ground_);
}

void DetectCarCollusion::on_update() {
    // Off the edge the car would fall for ever: it stops where it left the course and the
    // level fails at once.
    if (!decided() && off_course()) {
        offCourse = true;
        freeze_car();
        buzz();
        carsound();
        leftCourse();
    }
    if (game_time() > nextBlinkTime && isBlink && !isCompletedLevel) {
        nextBlinkTime = game_time() + blinkTime;
        blinkingHurdle();
    }
}

void DetectCarCollusion::blinkingHurdle() {
    Object* touched = rend.get();
    auto* renderer = touched ? touched->get<MeshRenderer>() : nullptr;
    if (!renderer) {
        return;
    }
    // set_color gives the hurdle its own copy of the material, so others sharing it keep
    // their colour.
    renderer->set_color(renderer->color() == Color::red() ? Color::white() : Color::red());
}

void DetectCarCollusion::carsoundOn() {
    set_car_sound(object(), true);
}

void DetectCarCollusion::carsound() {
    set_car_sound(object(), false);
}

void register_detect_car_collusion(ComponentRegistry& registry) {
    registry.add<DetectCarCollusion>("DetectCarCollusion")
        .field("blinkTime", &DetectCarCollusion::blinkTime)
        .field("buzzerSound", &DetectCarCollusion::buzzerSound)
        .operation("carsoundOn", &DetectCarCollusion::carsoundOn)
        .operation("carsound", &DetectCarCollusion::carsound)
        .operation("levelComplete", &DetectCarCollusion::levelComplete)
        .operation("levelFailed", &DetectCarCollusion::levelFailed)
        .operation("LevelComplete", &DetectCarCollusion::LevelComplete)
        .operation("blinkingHurdle", &DetectCarCollusion::blinkingHurdle)
        .operation("levelShown", &DetectCarCollusion::levelShown)
        .operation("leftCourse", &DetectCarCollusion::leftCourse);
}

}  // namespace curbside
