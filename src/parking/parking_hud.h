// The parking HUD on the canvas "DrivingCanvas": the pause button and the pause, completion
// and failure dialogs, whose buttons fly in to their markers when a dialog opens. It listens
// to the hurdle judge on the player's car for the level's result.
#pragma once

#include "engine/core/component.h"

namespace curbside {

class ComponentRegistry;

class UIManage : public Component {
  public:
    ObjectRef pausedialog;
    ObjectRef comdialog;
    ObjectRef faileddialog;
    ObjectRef pauseButton;
    ObjectRef next_button, restart_button, home_button;
    ObjectRef next_buttonpos, restart_buttonpos, home_buttonpos;
    ObjectRef fail_restart_button, fail_home_button;
    ObjectRef fail_restart_buttonpos, fail_home_buttonpos;
    // The failure dialog's line that says why, when the reason is not a hurdle: "Off the
    // course".
    ObjectRef failReason;

    void Failed();
    void Complete();
    void pause();
    void resume();
    void next();
    void restart();
    void mainMenu();
    void complete_buttons();
    void failepannel_animation();

    bool paused() const;
    bool pause_button_shown() const;

  protected:
    void on_start() override;

  private:
    void set_fail_reason(const char* reason);

    ObjectRef car;  // the player's car, made by the level manager as the scene loads
};

void register_ui_manage(ComponentRegistry& registry);

}  // namespace curbside
