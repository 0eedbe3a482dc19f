/*
 * Runs the game's ads through two sources, mediation first and the network as fallback. Creation
 * schedules the banners and initialises the sources. An interstitial request only raises the
 * overlay and sets Runtimer and AddValue; on_update counts the delay and then shows the ad of the
 * chosen source. Rewarded videos go up at once, and their outcome comes back through the mediation
 * subscriptions or the network callback, both ending in write_reward. The lifecycle methods
 * compare against _Instance, so a duplicate manager subscribes to nothing and leaves the first
 * one's state alone.
 */
#include "ads/ad_manager.h"

#include "engine/core/engine.h"
#include "engine/core/object.h"
#include "state/keys.h"
#include "state/progress_store.h"

namespace curbside {

namespace {
constexpr int kRewarded = 1;
constexpr int kNotRewarded = 2;
// AddValue holds one of these two numbers from the request until on_update shows the ad.
constexpr int kMediationSource = 0;
constexpr int kNetworkSource = 1;
constexpr const char* kNotAvailableToast = "Rewarded Ad Not Available, Try Later.";
}  // namespace

AdManager* AdManager::_Instance = nullptr;

AdSources AdManager::sources() {
    return ad_sources(engine());
}

void AdManager::on_create() {
    // The splash brings a manager each time it loads; one survives every load already, so a
    // later one takes itself away, with its object, before it shows or subscribes anything.
    if (_Instance && _Instance != this) {
        destroy(&object());
        return;
    }
    _Instance = this;
    MediationAds& mediation = *sources().mediation;
    if (!mediation.runtime_initialized()) {
        mediation.initialize_runtime();
    }
    // The call is made by name, so the text has to match an operation registered at the end of the
    // file. ShowBanner waits another second before the mediation banner, which therefore comes
    // about 1.3 seconds after creation.
    invoke("ShowBanner", 0.3);
    initialise_network();
}

void AdManager::on_start() {
    // A duplicate fails this test, so it is not marked to survive loads while its destruction is
    // pending.
    if (_Instance == this) {
        object().mark_survives_loads();
    }
}

void AdManager::on_enable() {
    if (_Instance != this) {
        return;
    }
    MediationAds& mediation = *sources().mediation;
    completed_subscription_ = mediation.subscribe_rewarded_completed(
        [this](const std::string& n, const std::string& p) { OnRewardedAdCompleted(n, p); });
    skipped_subscription_ = mediation.subscribe_rewarded_skipped(
        [this](const std::string& n, const std::string& p) { OnRewardedAdSkipped(n, p); });
}

void AdManager::on_disable() {
    // The subscribed handlers capture this, so they have to be dropped while _Instance still
    // points here; once on_destroy has cleared it, this test would skip the unsubscribing.
    if (_Instance != this) {
        return;
    }
    MediationAds& mediation = *sources().mediation;
    mediation.unsubscribe_rewarded_completed(completed_subscription_);
    mediation.unsubscribe_rewarded_skipped(skipped_subscription_);
}

void AdManager::on_destroy() {
    if (_Instance == this) {
        _Instance = nullptr;
    }
}

void AdManager::initialise_network() {
    if (NetworkGameId) {
        sources().network->initialize(*NetworkGameId, NetworkTestAds);
    }
}

void AdManager::set_overlay(bool shown) {
    // The overlay is found by position: it has to stay the first child of the manager's object.
    // Without a child, ads still run, only uncovered by an overlay.
    if (Object* overlay = object().child(0)) {
        overlay->set_active(shown);
    }
}

void AdManager::write_reward(int value) {
    // Without a progress store the outcome is dropped.
    if (auto* store = engine().service<ProgressStore>()) {
        store->write(keys::kReward, value);
    }
}

// --- banners ---------------------------------------------------------------------------------

void AdManager::ShowBanner() {
    if (AutoLoadBanner) {
        invoke("ShowDefaultBanner", 1.0);
    }
    if (AutoLoadNetworkBanner) {
        sources().network->set_banner_position_top_centre();
        start_sequence(ShowBannerWhenInitialized());
    }
}

void AdManager::ShowDefaultBanner() {
    sources().mediation->show_banner_top();
}

Sequence AdManager::ShowBannerWhenInitialized() {
    // Initialisation finishes at some later time, so it is polled every half second. While the
    // network stays uninitialised, the sequence keeps waiting and no banner is requested.
    while (!sources().network->initialized()) {
        co_await wait(0.5f);
    }
    sources().network->show_banner(placementId);
}

// --- interstitials ---------------------------------------------------------------------------

void AdManager::ShowInterstitial() {
    AdSources ads = sources();
    if (ads.mediation->interstitial_ready()) {
        set_overlay(true);
        AddValue = kMediationSource;
        Runtimer = true;
        log("ShowInterstitialAd()");
    } else if (ads.network->ready()) {
        set_overlay(true);
        AddValue = kNetworkSource;
        Runtimer = true;
    } else {
        // With nothing ready, both sources are asked to prepare and a single second try follows.
        // Runtimer is not set here, so this branch starts no countdown of its own.
        initialise_network();
        ads.mediation->load_interstitial();
        AddValue = kNetworkSource;
        log("Ads not available");
        start_sequence(showDelayedInterstitial());
    }
}

Sequence AdManager::showDelayedInterstitial() {
    // Gives the load started by ShowInterstitial two seconds. If neither source is ready by then,
    // the request ends without an overlay or an ad.
    co_await wait(2);
    AdSources ads = sources();
    if (ads.mediation->interstitial_ready()) {
        set_overlay(true);
        Runtimer = true;
        AddValue = kMediationSource;
        log("ShowInterstitialAd()");
    } else if (ads.network->ready()) {
        set_overlay(true);
        Runtimer = true;
        AddValue = kNetworkSource;
    }
    log("showDelayedInterstitial()");
}

void AdManager::on_update() {
    if (!Runtimer) {
        return;
    }
    // Real time: the overlay's delay also runs out while the game is paused.
    Totaltime += engine().clock().real_delta_time();
    // With a delay of 2 and frames of 0.5 seconds, Totaltime reaches 0.5, 1.0, 1.5 and then 2.0,
    // so the ad shows on the fourth frame. Totaltime is also a scene field, and a starting value
    // above 0 shortens the first wait.
    if (Totaltime < GivenDelayAfterCall) {
        return;
    }
    int source = AddValue;
    Totaltime = 0;
    // Cleared before the ad is shown, so that the next frame does not show it again.
    Runtimer = false;
    CalculateTime(source);
    AddValue = kMediationSource;
}

void AdManager::CalculateTime(int n) {
    if (n == kNetworkSource) {
        DisplayNetworkInterstitial();
    } else if (n == kMediationSource) {
        DisplayMediationInterstitial();
    }
}

void AdManager::DisplayMediationInterstitial() {
    // The ad is requested before the overlay goes away, so the game is not uncovered in between.
    sources().mediation->show_interstitial();
    set_overlay(false);
}

void AdManager::DisplayNetworkInterstitial() {
    sources().network->show();
    set_overlay(false);
    // Initialises the network again two seconds later, through the operation of that name.
    invoke("LoadNetworkAd", 2.0);
}

void AdManager::LoadNetworkAd() {
    initialise_network();
}

// --- rewarded videos -------------------------------------------------------------------------

bool AdManager::isRewardedAvailable() const {
    return ad_sources(engine()).mediation->rewarded_ready();
}

void AdManager::showRewardedVideo() {
    log("showRewardedVideo");
    AdSources ads = sources();
    // Nothing is written when a video starts; the reward waits for its outcome. Only when neither
    // source has a video is "not rewarded" written at once, together with a toast and a new
    // mediation load.
    if (ads.mediation->rewarded_ready()) {
        ads.mediation->show_rewarded();
        log("showRewardedVideo()");
        return;
    }
    if (ads.network->ready()) {
        // The result may arrive long after this call, when the manager's object could be gone. The
        // reference is tested first because this alone cannot tell.
        ads.network->show(zoneId, [ref = ObjectRef(&object()), this](NetworkAds::ShowResult r) {
            if (ref) {
                NetworkShowResult(r);
            }
        });
        return;
    }
    ads.mediation->load_rewarded();
    write_reward(kNotRewarded);
    ads.mediation->show_toast_long(kNotAvailableToast);
}

void AdManager::NetworkShowResult(NetworkAds::ShowResult result) {
    if (result == NetworkAds::ShowResult::Finished) {
        write_reward(kRewarded);
    } else if (result == NetworkAds::ShowResult::Failed) {
        write_reward(kNotRewarded);
    }
}

void AdManager::OnRewardedAdCompleted(const std::string& /*network*/,
                                      const std::string& /*placement*/) {
    write_reward(kRewarded);
}

void AdManager::OnRewardedAdSkipped(const std::string& /*network*/,
                                    const std::string& /*placement*/) {
    write_reward(kNotRewarded);
}

// --- registration ----------------------------------------------------------------------------

void register_ad_manager(ComponentRegistry& registry) {
    // Scene files and invoke find members by these texts, so renaming one here also means changing
    // each place that uses the old text.
    registry.add<AdManager>("AdManager")
        .field("AutoLoadBanner", &AdManager::AutoLoadBanner)
        .field("AutoLoadNetworkBanner", &AdManager::AutoLoadNetworkBanner)
        .field("NetworkGameId", &AdManager::NetworkGameId)
        .field("zoneId", &AdManager::zoneId)
        .field("placementId", &AdManager::placementId)
        .field("NetworkTestAds", &AdManager::NetworkTestAds)
        .field("GivenDelayAfterCall", &AdManager::GivenDelayAfterCall)
        .field("Totaltime", &AdManager::Totaltime)
        .operation("ShowInterstitial", &AdManager::ShowInterstitial)
        .operation("showRewardedVideo", &AdManager::showRewardedVideo)
        .operation("ShowBanner", &AdManager::ShowBanner)
        .operation("ShowDefaultBanner", &AdManager::ShowDefaultBanner)
        .operation("LoadNetworkAd", &AdManager::LoadNetworkAd);
}

}  // namespace curbside
