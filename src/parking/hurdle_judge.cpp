#include "parking/hurdle_judge.h"

#include "engine/audio/audio.h"
#include "engine/core/component_registry.h"
#include "engine/core/object.h"
#include "engine/physics/physics.h"
#include "engine/physics/vehicle.h"
#include "engine/render/render.h"
#include "parking/car_controls.h"
#include "parking/parking_hud.h"
#include "props/up_down_barrier.h"
#include "state/keys.h"
#include "state/names.h"
#include "state/progress_access.h"

namespace curbside {

namespace {

UIManage* driving_canvas(const Component& c) {
    Object* canvas = c.engine().scene().find_named(names::objects::kDrivingCanvas);
    return canvas ? canvas->get<UIManage>() : nullptr;
}

}  // namespace

void DetectCarCollusion::on_create() {
    car = object().get<Rigidbody>();
}

void DetectCarCollusion::on_start() {
    if (progress(*this).read(keys::kSound) == 1) {
        carsound();
    }
    switch (progress(*this).read(keys::kVehicleController)) {
        case 0:
            set_steering_switches(object(), false, true);
            break;
        case 1:
            set_steering_switches(object(), false, false);
            break;
        case 2:
            set_steering_switches(object(), true, false);
            break;
        default:
            break;  // the car keeps the template's setting
    }
    isCompletedLevel = false;
}

void DetectCarCollusion::on_collision_enter(const Contact& contact) {
    Object* touched = contact.other;
    if (!touched || touched->compare_tag(names::tags::kNotHurdle)) {
        return;
    }
    log(touched->name());
    rend = touched;
    isBlink = true;
    if (car) {
        car->set_kinematic(true);
    }
    if (touched->compare_tag(names::tags::kLevelComplete)) {
        isCompletedLevel = true;
        LevelComplete();
        carsound();
        invoke("levelComplete", kCompleteDelay);
    } else {
        object().add<AudioSource>();
        if (auto* speaker = object().get<AudioSource>()) {
            speaker->play_one_shot(buzzerSound);
        }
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

void DetectCarCollusion::LevelComplete() {
    int u = progress(*this).read(keys::kUnlock);
    int n = progress(*this).read(keys::kLevelno);
    if (n >= u) {
        progress(*this).write(keys::kUnlock, n + 1);
        log("unlock: " + std::to_string(n + 1));
        progress(*this).write(keys::kEarning, progress(*this).read(keys::kEarning) + 100);
    }
}

void DetectCarCollusion::levelComplete() {
    if (UIManage* hud = driving_canvas(*this)) {
        hud->Complete();
    }
}

void DetectCarCollusion::levelFailed() {
    log("level-failed");
    if (UIManage* hud = driving_canvas(*this)) {
        hud->Failed();
    }
}

void DetectCarCollusion::on_update() {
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
    set_sound_limits(object(), kCarSoundProfile);
}

void DetectCarCollusion::carsound() {
    set_sound_limits(object(), CarSoundLimits{});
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
        .operation("blinkingHurdle", &DetectCarCollusion::blinkingHurdle);
}

}  // namespace curbside
