/*
 * Reacts to the outcome of an attempt and to the HUD's buttons. on_start sets the clock running,
 * finds the car and subscribes to its judge, whose results then lead to Complete, Failed or a
 * restart. Complete and Failed swap the pause button for a dialog, start its buttons flying and
 * ask for an interstitial. pause and resume stop and restart the clock around the pause dialog,
 * while next, restart and mainMenu leave by loading a scene.
 */
#include "parking/parking_hud.h"

#include "engine/anim/tween.h"
#include "engine/core/component_registry.h"
#include "engine/core/engine.h"
#include "engine/core/object.h"
#include "engine/ui/ui.h"
#include "parking/car_controls.h"
#include "parking/course_rewards.h"
#include "parking/hurdle_judge.h"
#include "parking/interstitial.h"
#include "state/keys.h"
#include "state/names.h"
#include "state/progress_access.h"
#include "state/rules.h"

namespace curbside {

namespace {

constexpr float kButtonMoveSeconds = 0.9f;
constexpr const char* kOffCourseText = "Off the course";

void fly_in(ObjectRef& button, ObjectRef& marker, double delay) {
    TweenToMarker(button.get(), marker.get(), Ease::InOutElastic, kButtonMoveSeconds, delay);
}

}  // namespace

void UIManage::on_start() {
    // pause leaves the engine's clock at scale 0 and restart does not touch it, so a level
    // restarted while paused relies on this line to run.
    engine().clock().set_time_scale(1);
    set_shown(pauseButton, true);
    mute_own_music_if_off(*this);
    // The car is made at run time, so it is found by its tag rather than set in the scene.
    car = find_with_tag(names::tags::kPlayer);
    // Without a car, or a judge on it, no listener is set and the HUD hears of no result.
    if (auto* judge = car ? car->get<DetectCarCollusion>() : nullptr) {
        // Naming this component as owner ends the calls with its object, so the captured `this` is
        // not used after that.
        judge->on_result(*this, [this](ParkingResult result) {
            switch (result) {
                case ParkingResult::Completed:
                    Complete();
                    break;
                case ParkingResult::Failed:
                    set_fail_reason("");
                    Failed();
                    break;
                case ParkingResult::OffCourse:
                    // Set before Failed, so the line already holds its reason when the dialog
                    // opens.
                    set_fail_reason(kOffCourseText);
                    Failed();
                    break;
                case ParkingResult::Shown:
                    // The autopilot showed the way; the player drives the course from its
                    // start, with nothing paid and no dialog to take for a reward.
                    log("your turn");
                    restart();
                    break;
            }
        });
    }
}

void UIManage::set_fail_reason(const char* reason) {
    Object* line = failReason.get();
    if (auto* text = line ? line->get<Text>() : nullptr) {
        text->text = reason;
    }
}

void UIManage::Failed() {
    log("Failed");
    set_shown(pauseButton, false);
    set_shown(faileddialog, true);
    failepannel_animation();
    show_interstitial(engine());
    // Comes after the interstitial request, so the clock is at normal speed behind the dialog
    // whatever the scale was before.
    engine().clock().set_time_scale(1);
}

void UIManage::Complete() {
    log("level completed");
    set_shown(pauseButton, false);
    set_shown(comdialog, true);
    // The rewards are looked for on the HUD's own object; without them the dialog still opens.
    if (auto* rewards = object().get<ParkingRewards>()) {
        rewards->show_rewards();
    }
    complete_buttons();
    show_interstitial(engine());
    engine().clock().set_time_scale(1);
}

// The delays overlap the moves: at 0.9 s each, the first button travels from 0.5 to 1.4 s, while
// the second sets off at 1.0 s.
void UIManage::complete_buttons() {
    fly_in(next_button, next_buttonpos, 0.5);
    fly_in(restart_button, restart_buttonpos, 1.0);
    fly_in(home_button, home_buttonpos, 1.5);
}

void UIManage::failepannel_animation() {
    fly_in(fail_restart_button, fail_restart_buttonpos, 1.0);
    fly_in(fail_home_button, fail_home_buttonpos, 1.5);
}

void UIManage::pause() {
    if (Object* c = car.get()) {
        set_car_sound(*c, false);
    }
    // Hiding the button also keeps ParkingKeys from pausing twice, as it asks pause_button_shown
    // first.
    set_shown(pauseButton, false);
    engine().clock().set_time_scale(0);
    set_shown(pausedialog, true);
}

void UIManage::resume() {
    Object* c = car.get();
    // pause silences the car without asking, so the player's sound setting is checked here, or
    // resuming would switch on a car that should stay quiet.
    if (c && !sound_off(progress(*this))) {
        set_car_sound(*c, true);
    }
    engine().clock().set_time_scale(1);
    set_shown(pauseButton, true);
    set_shown(pausedialog, false);
}

// Read from the dialog itself, so there is no separate flag to keep in step; an unset dialog
// counts as not paused.
bool UIManage::paused() const {
    Object* dialog = pausedialog.get();
    return dialog && dialog->active();
}

bool UIManage::pause_button_shown() const {
    Object* button = pauseButton.get();
    return button && button->active();
}

void UIManage::next() {
    ProgressStore& store = progress(*this);
    // Stored before the scene loads, because LevelManager picks the layout from the stored number
    // as it is created.
    store.write(keys::kLevelno, next_parking_level(store.read(keys::kLevelno)));
    load_scene(names::scenes::kGameplayLower);
}

// Leaves the stored level number alone, so the same level is built again.
void UIManage::restart() {
    load_scene(names::scenes::kGameplayLower);
}

void UIManage::mainMenu() {
    load_scene(names::scenes::kMainMenu);
}

void register_ui_manage(ComponentRegistry& registry) {
    registry.add<UIManage>("UIManage")
        .field("pausedialog", &UIManage::pausedialog)
        .field("comdialog", &UIManage::comdialog)
        .field("faileddialog", &UIManage::faileddialog)
        .field("pauseButton", &UIManage::pauseButton)
        .field("next_button", &UIManage::next_button)
        .field("restart_button", &UIManage::restart_button)
        .field("home_button", &UIManage::home_button)
        .field("next_buttonpos", &UIManage::next_buttonpos)
        .field("restart_buttonpos", &UIManage::restart_buttonpos)
        .field("home_buttonpos", &UIManage::home_buttonpos)
        .field("fail_restart_button", &UIManage::fail_restart_button)
        .field("fail_home_button", &UIManage::fail_home_button)
        .field("fail_restart_buttonpos", &UIManage::fail_restart_buttonpos)
        .field("fail_home_buttonpos", &UIManage::fail_home_buttonpos)
        .field("failReason", &UIManage::failReason)
        .operation("Failed", &UIManage::Failed)
        .operation("Complete", &UIManage::Complete)
        .operation("pause", &UIManage::pause)
        .operation("resume", &UIManage::resume)
        .operation("next", &UIManage::next)
        .operation("restart", &UIManage::restart)
        .operation("mainMenu", &UIManage::mainMenu)
        .operation("complete_buttons", &UIManage::complete_buttons)
        .operation("failepannel_animation", &UIManage::failepannel_animation);
}

}  // namespace curbside
