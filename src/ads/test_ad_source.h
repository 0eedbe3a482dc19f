// The test ad sources: both sources of platform/ads.h served by this build itself. Ads are
// real on-screen pieces copied from templates (assets/templates/ads/): a top banner, a
// full-screen interstitial the player closes, a full-screen rewarded video the player
// watches to the end or skips, and a toast. Which kinds have ads to give and how long
// initialising and loading take come from assets/ads.json:
//
//   {"format": 1,
//    "video_seconds": 5, "toast_seconds": 3.5, "interstitial_interval_seconds": 30,
//    "mediation": {"interstitial": {"ready": true, "load_seconds": 3},
//                  "rewarded": {"ready": true, "load_seconds": 5}},
//    "network": {"initialise_seconds": 1.5,
//                "interstitial": {"ready": true, "load_seconds": 3},
//                "rewarded": {"ready": true, "load_seconds": 5}}}
//
// A kind whose "ready" is true has an ad once its source is initialised and gets a new one
// "load_seconds" after each show or load request; a kind whose "ready" is false never has
// one. Every time counts real time, so ads also come and go while the game is paused.
// After an interstitial has closed, no source has another one for
// "interstitial_interval_seconds" (0: at once again), so a player who retries a short level
// is not shown one every attempt. While a full-screen ad (an interstitial or a rewarded
// video) is up, the game under it stands still: game time and sound are paused until the
// last one closes, and then go on as they were.
// The network answers "ready" (asked without a placement) for its interstitial video; a
// rewarded show at a placement with no ad ends at once as failed. The network initialises
// only with a non-empty game id. A mediation rewarded video that fails to play raises no
// event, as the package has none for it.
// Headless runs use the same sources; nothing is drawn there.
#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/app/ads.h"
#include "engine/core/component.h"
#include "engine/core/engine.h"

namespace curbside {

enum class AdSourceKind { Mediation, Network };
enum class AdKind { Interstitial, Rewarded };
enum class RewardedOutcome { Finished, Skipped, Failed };

std::string_view to_string(AdSourceKind source);
std::string_view to_string(AdKind kind);

// The on-screen piece of a test ad, on the root of its template. Its buttons call Close,
// Skip and Finish; a rewarded video shows `closeButton` once it has played to its end.
class TestAdScreen : public Component {
  public:
    ObjectRef countdown;    // a text label counting the video's seconds down
    ObjectRef closeButton;  // shown when the video has played to its end
    ObjectRef message;      // the toast's text label

    void Close();   // closes an interstitial, or a rewarded video that played to its end
    void Skip();    // leaves a rewarded video before its end
    void Finish();  // closes the video as watched to the end
    // The back key: closes an interstitial, or a rewarded video that played to its end, as
    // the close button would; while a video plays it does nothing, so a stray press does not
    // cost the reward (the Skip button leaves it).
    void Back();

  protected:
    void on_update() override;

  private:
    std::optional<double> toast_opened_;  // real time the toast went up
};

class TestAdSources : public EngineSystem {
  public:
    // True while an interstitial or a rewarded video covers the screen (and holds the clock).
    bool full_screen_ad_up() const;
    struct KindSettings {
        bool ready = false;
        double load_seconds = 3;
    };
    struct Settings {
        double video_seconds = 5;
        double toast_seconds = 3.5;
        double interstitial_interval_seconds = 0;
        double network_initialise_seconds = 1.5;
        KindSettings mediation_interstitial, mediation_rewarded;
        KindSettings network_interstitial, network_rewarded;
    };

    explicit TestAdSources(Engine& engine);
    ~TestAdSources() override;

    AdSources sources();

    // The settings of assets/ads.json; a file that cannot be read or is malformed leaves the
    // defaults (no ad ready anywhere) and says why in the log.
    const Settings& settings() const { return settings_; }

    // Gives a kind an ad to show now (and after each show), or takes its ads away.
    void set_ready(AdSourceKind source, AdKind kind, bool ready);
    bool ready(AdSourceKind source, AdKind kind) const;
    // Sets the least time between one interstitial's close and the next one.
    void set_interstitial_interval(double seconds) {
        settings_.interstitial_interval_seconds = seconds;
    }

    // Ends the rewarded video on screen; false when none is showing.
    bool end_rewarded(RewardedOutcome outcome);
    bool rewarded_on_screen() const;

    // What was put on screen since the last call: "ad mediation interstitial shown",
    // "ad banner network shown", "ad toast Rewarded Ad Not Available, Try Later.".
    std::vector<std::string> take_shown() { return std::exchange(shown_, {}); }

    void late_update() override;
    void scene_loaded() override { hold_game(); }

  private:
    class Mediation;
    class Network;
    friend class TestAdScreen;

    struct KindState {
        KindSettings settings;
        bool ready = false;
        std::optional<double> load_due;  // real time when a load in progress ends
    };
    struct Screen {
        ObjectRef object;
        AdSourceKind source;
        AdKind kind;
        NetworkAds::ResultCallback on_result;  // network rewarded videos only
        double opened_at = 0;
    };

    void read_settings();
    double now() const;
    KindState& state(AdSourceKind source, AdKind kind);
    const KindState& state(AdSourceKind source, AdKind kind) const;
    bool source_up(AdSourceKind source) const;
    void start_load(KindState& k);
    // Takes the ad of a kind and puts it on screen; returns false when it had none.
    bool show(AdSourceKind source, AdKind kind, NetworkAds::ResultCallback on_result = {});
    Object* put_on_screen(std::string_view template_path);
    void screen_closed(TestAdScreen& screen, std::optional<RewardedOutcome> outcome);
    void deliver(const Screen& screen, RewardedOutcome outcome);
    void show_banner(AdSourceKind source, std::string_view template_path);
    void toast(std::string_view text);
    // While a full-screen ad is up, keeps game time and sound stopped (taking over what a
    // screen set meanwhile as the state to go back to); once none is, gives them back.
    void hold_game();

    struct Held {
        float time_scale = 1;
        bool audio_paused = false;
    };

    Engine& engine_;
    Settings settings_;
    std::unique_ptr<Mediation> mediation_;
    std::unique_ptr<Network> network_;
    std::map<std::pair<AdSourceKind, AdKind>, KindState> kinds_;
    bool mediation_runtime_ = false;
    bool network_initialized_ = false;
    std::optional<double> network_init_due_;
    std::vector<Screen> screens_;
    std::map<AdSourceKind, ObjectRef> banners_;
    std::vector<std::string> shown_;
    std::optional<Held> held_;
    // Real time the last interstitial was shown or, once closed, closed: the interval runs from it.
    std::optional<double> last_interstitial_;
};

// The engine's test sources (made on first use).
TestAdSources& test_ad_sources(Engine& engine);

}  // namespace curbside
