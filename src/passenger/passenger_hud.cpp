/*
 * Takes a passenger ride from its start to one final outcome. Each update counts the shared
 * seconds down and times the ride out, while wrecks and completion arrive as calls from outside.
 * All of them go through outcome_, which leaves None once, so a later ending finds the ride over
 * and changes nothing. Score and deliveries pass through the progress store: zeroed at the start,
 * read back at completion. Completion and an expired countdown stop the clock, whereas a wreck
 * leaves it running and freezes the car's body.
 */
#include "passenger/passenger_hud.h"

#include <cmath>

#include "engine/core/component_registry.h"
#include "engine/core/engine.h"
#include "engine/physics/physics.h"
#include "passenger/run_support.h"
#include "state/keys.h"
#include "state/names.h"
#include "state/progress_store.h"
#include "state/rules.h"

namespace curbside {

// Splits the value into its floor and the rest above it, which also works below zero: -0.3 has
// floor -1 and rest 0.7, so it shows 0. An exact 0.5 has the even floor 0 and shows 0 too, so the
// countdown reaches zero with half a second still left.
int countdown_display(float seconds) {
    double wide = static_cast<double>(seconds);
    double floor = std::floor(wide);
    double rest = wide - floor;
    if (rest > 0.5) {
        return static_cast<int>(floor) + 1;
    }
    if (rest < 0.5) {
        return static_cast<int>(floor);
    }
    // An exact half goes to the even neighbour.
    return std::fmod(floor, 2.0) == 0 ? static_cast<int>(floor) : static_cast<int>(floor) + 1;
}

UIManager* passenger_hud(Engine& engine) {
    Object* canvas = engine.scene().find_with_tag(names::tags::kCanvasUi);
    return canvas ? canvas->get<UIManager>() : nullptr;
}

void UIManager::on_start() {
    // Pausing and some endings set the engine's clock to 0, so a new ride has to set it going
    // again.
    engine().clock().set_time_scale(1);
    ProgressStore& store = progress(*this);
    // Completion pays out the stored score and shows both values, so each ride has to begin them
    // at zero.
    store.write(keys::kScoresss, 0);
    store.write(keys::kPassengerPic, 0);
    timercheck = false;
    // A name left from an earlier ride belongs to nobody in this one.
    charactorname.clear();
    resume_all_audio(*this);
    mute_own_music_if_off(*this);
}

void UIManager::on_update() {
    if (!timercheck) {
        set_label(Timer, "");
        return;
    }
    // A timed-out ride is not stopped here. GameOvers sets that outcome but leaves the clock
    // running, and the count must go on for time_out to stop it at zero.
    if (outcome_ == Outcome::Wrecked || outcome_ == Outcome::Completed) {
        return;  // the countdown stands where the ride ended
    }
    leveltime -= delta_time();
    int t = countdown_display(leveltime);
    timers = t;
    set_label(Timer, std::to_string(t) + " s");
    if (t <= 0) {
        time_out();
    }
}

// Runs at every update while the count is at zero or below. The first block acts once, on a ride
// still open; the second repeats, so the screen stays up and the clock stays at 0.
void UIManager::time_out() {
    if (outcome_ == Outcome::None) {
        outcome_ = Outcome::TimedOut;
        set_shown(ScoreAnimation, false);
    }
    if (outcome_ == Outcome::TimedOut) {
        set_shown(GameOver, true);
        engine().clock().set_time_scale(0);
    }
}

// Creates the delivered passenger from the template whose name matches charactorname exactly. An
// empty or unknown name creates nothing.
void UIManager::ChacterDrop() {
    const TemplateRef* passenger = nullptr;
    if (charactorname == names::objects::kVorrik) {
        passenger = &Charactor1;
    } else if (charactorname == names::objects::kTamsel) {
        passenger = &Charactor2;
    } else if (charactorname == names::objects::kQuenbo) {
        passenger = &Charactor3;
    } else if (charactorname == names::objects::kLurdin) {
        passenger = &Charactor4;
    }
    if (passenger) {
        instantiate(*passenger);
    }
}

void UIManager::GameOverDialogss() {
    wreck(KnocksReason);
}

void UIManager::PassengerHit() {
    wreck(HitReason);
}

void UIManager::LeftTheRoad() {
    wreck(OffRoadReason);
}

// The reason is recognised by its address, not its contents, so callers must pass one of the three
// member references themselves; a copy would hide all three reasons.
void UIManager::wreck(const ObjectRef& reason) {
    if (ride_over()) {
        return;
    }
    outcome_ = Outcome::Wrecked;
    set_shown(KnocksReason, &reason == &KnocksReason);
    set_shown(HitReason, &reason == &HitReason);
    set_shown(OffRoadReason, &reason == &OffRoadReason);
    set_shown(ScoreAnimation, false);
    set_shown(GameOverDialog, true);
    stop_the_car();
    log(&reason == &HitReason       ? "car wrecked: a passenger hit"
        : &reason == &OffRoadReason ? "car wrecked: off the road"
                                    : "car wrecked: too many knocks");
}

// A kinematic body no longer answers to forces, so the car stays put while the clock runs on. A
// missing car or body is passed over.
void UIManager::stop_the_car() {
    if (Object* car = find_with_tag(names::tags::kPlayer)) {
        if (auto* body = car->get<Rigidbody>()) {
            body->set_kinematic(true);
        }
    }
}

// Ends the ride as a timeout without waiting for the count, and leaves the clock as it is.
void UIManager::GameOvers() {
    if (ride_over()) {
        return;
    }
    outcome_ = Outcome::TimedOut;
    set_shown(ScoreAnimation, false);
    set_shown(GameOver, true);
}

void UIManager::scoreanimationOn() {
    set_shown(ScoreAnimation, true);
}

void UIManager::ScoreanimationOFF() {
    set_shown(ScoreAnimation, false);
}

void UIManager::CompletedDia() {
    if (ride_over()) {
        log("no completion: the ride is over");
        return;
    }
    // Set before the payment, so a second call returns above and the coins are paid once.
    outcome_ = Outcome::Completed;
    set_shown(ScoreAnimation, false);
    ProgressStore& store = progress(*this);
    pay_coins(store, store.read(keys::kScoresss));
    engine().clock().set_time_scale(0);
    pause_all_audio(*this);
    set_shown(CompleteDialog, true);
    set_label(CompletedTime, std::to_string(store.read(keys::kPassengerPic)));
    set_label(Scorecount, std::to_string(store.read(keys::kScoresss)));
    // Unlocking goes by the level just played, so it has to happen before Next moves the stored
    // number on.
    unlock_after_completion(store, store.read(keys::kLevelno));
    log("level completed");
}

void UIManager::Next() {
    ProgressStore& store = progress(*this);
    // The new level number is stored before the load, so the scene that comes up can read it.
    store.write(keys::kLevelno, next_passenger_level(store.read(keys::kLevelno)));
    load_scene(names::scenes::kGamePlayss);
}

void UIManager::Restart() {
    show_loading_and_load(names::scenes::kGamePlayss.data());
}

void UIManager::Reply() {
    show_loading_and_load(names::scenes::kGamePlayss.data());
}

void UIManager::MainMenu() {
    show_loading_and_load(names::scenes::kMainMenu.data());
}

void UIManager::Gerage() {
    show_loading_and_load(names::scenes::kVehicleSelectionSpaced.data());
}

void UIManager::pause() {
    engine().clock().set_time_scale(0);
    pause_all_audio(*this);
    set_shown(PauseDialog, true);
}

// Reverses all three effects of pause: sound, clock and dialog. The clock returns to 1, whatever
// its speed was before.
void UIManager::Resume() {
    resume_all_audio(*this);
    engine().clock().set_time_scale(1);
    set_shown(PauseDialog, false);
}

// The name comes as a bare pointer, so its text must be zero-terminated.
void UIManager::show_loading_and_load(const char* scene) {
    set_shown(Loading, true);
    load_scene(scene);
}

void register_passenger_hud(ComponentRegistry& registry) {
    registry.add<UIManager>("UIManager")
        .field("CompleteDialog", &UIManager::CompleteDialog)
        .field("Timer", &UIManager::Timer)
        .field("CompletedTime", &UIManager::CompletedTime)
        .field("Scorecount", &UIManager::Scorecount)
        .field("PauseDialog", &UIManager::PauseDialog)
        .field("Loading", &UIManager::Loading)
        .field("GameOver", &UIManager::GameOver)
        .field("Charactor1", &UIManager::Charactor1)
        .field("Charactor2", &UIManager::Charactor2)
        .field("Charactor3", &UIManager::Charactor3)
        .field("Charactor4", &UIManager::Charactor4)
        .field("ScoreAnimation", &UIManager::ScoreAnimation)
        .field("GameOverDialog", &UIManager::GameOverDialog)
        .field("KnocksReason", &UIManager::KnocksReason)
        .field("HitReason", &UIManager::HitReason)
        .field("OffRoadReason", &UIManager::OffRoadReason)
        .operation("ChacterDrop", &UIManager::ChacterDrop)
        .operation("GameOverDialogss", &UIManager::GameOverDialogss)
        .operation("PassengerHit", &UIManager::PassengerHit)
        .operation("GameOvers", &UIManager::GameOvers)
        .operation("scoreanimationOn", &UIManager::scoreanimationOn)
        .operation("ScoreanimationOFF", &UIManager::ScoreanimationOFF)
        .operation("CompletedDia", &UIManager::CompletedDia)
        .operation("Next", &UIManager::Next)
        .operation("Restart", &UIManager::Restart)
        .operation("Reply", &UIManager::Reply)
        .operation("pause", &UIManager::pause)
        .operation("Resume", &UIManager::Resume)
        .operation("MainMenu", &UIManager::MainMenu)
        .operation("Gerage", &UIManager::Gerage);
}

}  // namespace curbside
