// The main menu: start, music and car-sound toggles, steering mode, store pages, feedback
// mail, rewarded coins and quit. Its seven elements move to their markers when it opens.
#pragma once

#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/component_registry.h"

namespace curbside {

class MainMenus : public Component {
  public:
    ObjectRef SettingDialog;
    ObjectRef soundoffbtn;
    ObjectRef soundonbtn;
    ObjectRef musicoffbtn;
    ObjectRef musiconbtn;
    ObjectRef QuitDialog;
    ObjectRef ControlDia;
    // The marks on the steering dialog's three choices, in the order of the modes (0 the
    // wheel, 1 the buttons, 2 tilt): the chosen one is shown.
    std::vector<ObjectRef> steeringChosen;
    ObjectRef mainmenue;
    ObjectRef totalEarning;  // a text label: the coin balance, kept up to date every frame
    ObjectRef settings, read_button, more_games, rateus, playbutton, morecoins, game_title;
    ObjectRef settingspos, read_buttonpos, more_gamespos, rateuspos, playbuttonpos, morecoinspos,
        game_titlepos;

    void Play();
    void Setting();
    void SettingBack();
    void SoundOn();
    void SoundOff();
    void MusicOn();
    void MusicOff();
    void controllbtn();
    void steering();
    void UIButton();
    void Tilte();
    // The steering dialog's way back (the back key): closes it, the choice unchanged.
    void ControlBack();
    void Quit();
    void QuitYes();
    void QuitNo();
    void MoreGames();
    void rateUs();
    void FBPage();
    void EmailUs();
    void Rewarded_ads();
    void animatebuttons();

    // The address EmailUs opens.
    std::string feedback_mail_address();

  protected:
    void on_start() override;
    void on_update() override;

  private:
    std::string MyEscapeURL(const std::string& url);
    void choose_steering(int mode);
    void mark_chosen_steering();
};

void register_main_menu(ComponentRegistry& registry);

}  // namespace curbside
