/*
 * Runs the menu's buttons, dialogs and stored settings. On start it sets the elements moving,
 * brings the global audio back and draws the sound and music buttons from the progress store; the
 * toggle handlers later write those settings and swap the same buttons. The three steering choices
 * all pass through choose_steering, which stores the mode, moves the mark and closes the dialog.
 * Links and the feedback mail are built as addresses and handed to App. Each frame refreshes the
 * coin balance and turns an unclaimed back key into the quit question.
 */
#include "frontend/main_menu.h"

#include "ads/ad_manager.h"
#include "engine/anim/tween.h"
#include "engine/app/app.h"
#include "engine/audio/audio.h"
#include "engine/core/engine.h"
#include "engine/core/input.h"
#include "engine/ui/ui_system.h"
#include "frontend/build_settings.h"
#include "frontend/screen_steps.h"
#include "state/keys.h"
#include "state/names.h"
#include "state/progress_access.h"
#include "state/rules.h"

namespace curbside {

using front_end::hide;
using front_end::mute_own_music;
using front_end::set_balance_text;
using front_end::show;

namespace {

constexpr int kRewardedCoins = 50;

}  // namespace

void MainMenus::on_start() {
    animatebuttons();
    AudioSystem& audio = engine().subsystem<AudioSystem>();
    audio.set_paused(false);
    // The global volume goes to 1 even when the player has the music off; the silence then comes
    // from the mute on the menu's own audio source, set further down.
    audio.set_volume(1);
    ProgressStore& store = progress(*this);
    // Only the off state is drawn, here and for the sound below. The scene itself must open with
    // musiconbtn and soundonbtn shown and their counterparts hidden.
    if (music_off(store)) {
        show(musicoffbtn);
        hide(musiconbtn);
    }
    mute_own_music_if_off(*this);
    if (sound_off(store)) {
        hide(soundonbtn);
        show(soundoffbtn);
    }
}

void MainMenus::on_update() {
    set_balance_text(totalEarning, progress(*this).read(keys::kEarning));
    // With no dialog open the back key asks before the game closes; the open dialogs
    // (the question among them) take the key first.
    if (engine().subsystem<UiSystem>().back_pressed()) {
        // Goes through the same method as the quit button, so the back key also asks for an
        // interstitial.
        Quit();
    }
}

void MainMenus::animatebuttons() {
    // The clock may come back from another scene slowed or stopped, and moves timed by game time
    // would then crawl or stand still, so the scale is reset before they start.
    engine().clock().set_time_scale(1);
    // The last two numbers are duration and delay in seconds: this move starts at 0.3 and ends at
    // 1.1. Five elements move once, the latest ending at 1.3, while playbutton and game_title
    // swing back and forth from the start.
    TweenToMarker(settings.get(), settingspos.get(), Ease::OutBounce, 0.8f, 0.3, TweenLoop::None);
    TweenToMarker(read_button.get(), read_buttonpos.get(), Ease::InBounce, 0.8f, 0.3,
                  TweenLoop::None);
    TweenToMarker(more_games.get(), more_gamespos.get(), Ease::InBounce, 0.8f, 0.5f,
                  TweenLoop::None);
    TweenToMarker(rateus.get(), rateuspos.get(), Ease::InBounce, 0.8f, 0.5f, TweenLoop::None);
    TweenToMarker(playbutton.get(), playbuttonpos.get(), Ease::InCirc, 0.5f, 0,
                  TweenLoop::PingPong);
    TweenToMarker(morecoins.get(), morecoinspos.get(), Ease::InBounce, 0.5f, 0.5f, TweenLoop::None);
    TweenToMarker(game_title.get(), game_titlepos.get(), Ease::InCirc, 0.5f, 0,
                  TweenLoop::PingPong);
}

void MainMenus::Play() {
    load_scene(names::scenes::kVehicleSelectionSpaced);
}

void MainMenus::Setting() {
    show(SettingDialog);
}

void MainMenus::SettingBack() {
    hide(SettingDialog);
    show(mainmenue);
}

// Named after the button it hides, not after its result: it stores 1 and leaves soundoffbtn on
// show, just as on_start does when sound_off holds. So 1 stands for off and 0 for on.
void MainMenus::SoundOn() {
    progress(*this).write(keys::kSound, 1);
    hide(soundonbtn);
    show(soundoffbtn);
}

void MainMenus::SoundOff() {
    progress(*this).write(keys::kSound, 0);
    show(soundonbtn);
    hide(soundoffbtn);
}

// As with the sound, this turns the music off: it mutes the source at once and stores 1, so that
// the next start finds the music off. MusicOff does the reverse.
void MainMenus::MusicOn() {
    mute_own_music(*this, true);
    progress(*this).write(keys::kMusic, 1);
    show(musicoffbtn);
    hide(musiconbtn);
}

void MainMenus::MusicOff() {
    mute_own_music(*this, false);
    progress(*this).write(keys::kMusic, 0);
    hide(musicoffbtn);
    show(musiconbtn);
}

void MainMenus::controllbtn() {
    // Marked before the dialog appears, so it opens with the stored choice already showing.
    mark_chosen_steering();
    show(ControlDia);
}

void MainMenus::mark_chosen_steering() {
    // Empty when there is no choice to report. An empty optional equals none of the modes, so
    // every mark is then hidden.
    std::optional<SteeringMode> chosen = chosen_steering(progress(*this));
    // The position in this array ties three things together: the mark at that index in
    // steeringChosen, the mode, and the number that steering, UIButton and Tilte pass on to be
    // stored. Reordering one means reordering all.
    const SteeringMode modes[] = {SteeringMode::SteeringWheel, SteeringMode::Buttons,
                                  SteeringMode::Tilt};
    for (size_t i = 0; i < steeringChosen.size() && i < std::size(modes); ++i) {
        set_shown(steeringChosen[i], chosen == modes[i]);
    }
}

void MainMenus::choose_steering(int mode) {
    progress(*this).write(keys::kVehicleController, mode);
    // Must follow the write, because the marks are worked out from the store and not from the
    // argument.
    mark_chosen_steering();
    hide(ControlDia);
    show(mainmenue);
}

void MainMenus::ControlBack() {
    hide(ControlDia);
    show(mainmenue);
}

void MainMenus::steering() {
    choose_steering(0);
}

void MainMenus::UIButton() {
    choose_steering(1);
}

void MainMenus::Tilte() {
    choose_steering(2);
}

void MainMenus::Quit() {
    show(QuitDialog);
    if (AdManager::_Instance) {
        AdManager::_Instance->ShowInterstitial();
    } else {
        log("no ad manager");
    }
}

void MainMenus::QuitYes() {
    engine().subsystem<App>().quit();
}

void MainMenus::QuitNo() {
    hide(QuitDialog);
}

void MainMenus::MoreGames() {
    // The build settings are joined in without escaping, here and in rateUs, so they must already
    // be in a form that can stand in an address.
    engine().subsystem<App>().open_url(
        "https://" + std::string(build_settings::StoreHost) +
        "/store/apps/developer?id=" + std::string(build_settings::PublisherId));
}

void MainMenus::rateUs() {
    engine().subsystem<App>().open_url(
        "https://" + std::string(build_settings::StoreHost) +
        "/store/apps/details?id=" + std::string(build_settings::AppId));
}

void MainMenus::FBPage() {}

// Escapes text for a mailto address. Form-style escaping writes a blank as "+", which mail
// programs tend to show as a plus sign, so "Please+Enter" becomes "Please%20Enter". The swap has
// to come after escape_url, which would otherwise escape the percent sign of "%20" again.
std::string MainMenus::MyEscapeURL(const std::string& url) {
    std::string escaped = escape_url(url);
    std::string out;
    out.reserve(escaped.size());
    for (char c : escaped) {
        if (c == '+') {
            out += "%20";
        } else {
            out += c;
        }
    }
    return out;
}

std::string MainMenus::feedback_mail_address() {
    std::string subject = MyEscapeURL("FEEDBACK/SUGGESTION");
    // The whole body is escaped in one go, device texts included, so an "&" or a line break in a
    // model name cannot cut the body short or start another parameter.
    std::string body = MyEscapeURL(
        "Please Enter your message here\n\n\n\n________\n\nPlease Do Not Modify This\n\nModel: " +
        engine().subsystem<App>().device_model() +
        "\n\nOS: " + engine().subsystem<App>().operating_system() + "\n\n________");
    return "mailto:" + std::string(build_settings::FeedbackAddress) + "?subject=" + subject +
           "&body=" + body;
}

void MainMenus::EmailUs() {
    engine().subsystem<App>().open_url(feedback_mail_address());
}

void MainMenus::Rewarded_ads() {
    if (AdManager::_Instance) {
        AdManager::_Instance->showRewardedVideo();
    } else {
        log("no ad manager");
    }
    pay_coins(progress(*this), kRewardedCoins);
}

// Each string repeats its member's exact spelling, Tilte and mainmenue included. A new button
// handler or object field needs its line here as well as its declaration in the class.
void register_main_menu(ComponentRegistry& registry) {
    registry.add<MainMenus>("MainMenus")
        .field("SettingDialog", &MainMenus::SettingDialog)
        .field("soundoffbtn", &MainMenus::soundoffbtn)
        .field("soundonbtn", &MainMenus::soundonbtn)
        .field("musicoffbtn", &MainMenus::musicoffbtn)
        .field("musiconbtn", &MainMenus::musiconbtn)
        .field("QuitDialog", &MainMenus::QuitDialog)
        .field("ControlDia", &MainMenus::ControlDia)
        .field("steeringChosen", &MainMenus::steeringChosen)
        .field("totalEarning", &MainMenus::totalEarning)
        .field("mainmenue", &MainMenus::mainmenue)
        .field("settings", &MainMenus::settings)
        .field("read_button", &MainMenus::read_button)
        .field("more_games", &MainMenus::more_games)
        .field("rateus", &MainMenus::rateus)
        .field("playbutton", &MainMenus::playbutton)
        .field("morecoins", &MainMenus::morecoins)
        .field("game_title", &MainMenus::game_title)
        .field("settingspos", &MainMenus::settingspos)
        .field("read_buttonpos", &MainMenus::read_buttonpos)
        .field("more_gamespos", &MainMenus::more_gamespos)
        .field("rateuspos", &MainMenus::rateuspos)
        .field("playbuttonpos", &MainMenus::playbuttonpos)
        .field("morecoinspos", &MainMenus::morecoinspos)
        .field("game_titlepos", &MainMenus::game_titlepos)
        .operation("Play", &MainMenus::Play)
        .operation("Setting", &MainMenus::Setting)
        .operation("SettingBack", &MainMenus::SettingBack)
        .operation("SoundOn", &MainMenus::SoundOn)
        .operation("SoundOff", &MainMenus::SoundOff)
        .operation("MusicOn", &MainMenus::MusicOn)
        .operation("MusicOff", &MainMenus::MusicOff)
        .operation("controllbtn", &MainMenus::controllbtn)
        .operation("steering", &MainMenus::steering)
        .operation("UIButton", &MainMenus::UIButton)
        .operation("Tilte", &MainMenus::Tilte)
        .operation("ControlBack", &MainMenus::ControlBack)
        .operation("Quit", &MainMenus::Quit)
        .operation("QuitYes", &MainMenus::QuitYes)
        .operation("QuitNo", &MainMenus::QuitNo)
        .operation("MoreGames", &MainMenus::MoreGames)
        .operation("rateUs", &MainMenus::rateUs)
        .operation("FBPage", &MainMenus::FBPage)
        .operation("EmailUs", &MainMenus::EmailUs)
        .operation("Rewarded_ads", &MainMenus::Rewarded_ads)
        .operation("animatebuttons", &MainMenus::animatebuttons);
}

}  // namespace curbside
