#include "parking/parking_hud.h"

#include "engine/anim/tween.h"
#include "engine/audio/audio.h"
#include "engine/core/component_registry.h"
#include "engine/core/engine.h"
#include "engine/core/object.h"
#include "parking/hurdle_judge.h"
#include "parking/interstitial.h"
#include "state/keys.h"
#include "state/names.h"
#include "state/progress_access.h"

namespace curbside {

namespace {

constexpr float kButtonMoveSeconds = 0.9f;

DetectCarCollusion* player_judge(const Component& c) {
    Object* car = c.engine().scene().find_with_tag(names::tags::kPlayer);
    return car ? car->get<DetectCarCollusion>() : nullptr;
}

void fly_in(ObjectRef& button, ObjectRef& marker, double delay) {
    TweenToMarker(button.get(), marker.get(), Ease::InOutElastic, kButtonMoveSeconds, delay);
}

}  // namespace

void UIManage::on_start() {
    engine().clock().set_time_scale(1);
    set_shown(pauseButton, true);
    audiosource = object().get<AudioSource>();
    if (audiosource && progress(*this).read(keys::kMusic) == 1) {
        audiosource->mute = true;
    }
}

void UIManage::Failed() {
    log("Failed");
    set_shown(pauseButton, false);
    set_shown(faileddialog, true);
    failepannel_animation();
    show_interstitial(engine());
    engine().clock().set_time_scale(1);
}

void UIManage::Complete() {
    log("level completed");
    set_shown(pauseButton, false);
    add_to_key(*this, keys::kEarning, 100);
    set_shown(comdialog, true);
    complete_buttons();
    show_interstitial(engine());
    engine().clock().set_time_scale(1);
}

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
    if (DetectCarCollusion* judge = player_judge(*this)) {
        judge->carsound();
    }
    set_shown(pauseButton, false);
    engine().clock().set_time_scale(0);
    set_shown(pausedialog, true);
}

void UIManage::resume() {
    if (progress(*this).read(keys::kSound) != 1) {
        if (DetectCarCollusion* judge = player_judge(*this)) {
            judge->carsoundOn();
        }
    }
    engine().clock().set_time_scale(1);
    set_shown(pauseButton, true);
    set_shown(pausedialog, false);
}

bool UIManage::paused() const {
    Object* dialog = pausedialog.get();
    return dialog && dialog->active();
}

bool UIManage::pause_button_shown() const {
    Object* button = pauseButton.get();
    return button && button->active();
}

void UIManage::next() {
    int n = progress(*this).read(keys::kLevelno);
    progress(*this).write(keys::kLevelno, n < 30 ? n + 1 : 1);
    load_scene(names::scenes::kGameplayLower);
}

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
