// The two ad sources the game's ad manager talks to: an ad mediation package (banner,
// interstitial, rewarded video with completed and skipped events, a native toast) and an ad
// network SDK (initialisation, readiness, show with a result callback, banner).
//
// This build serves both with test sources (platform/ads_test_source.cpp): real on-screen
// test ads whose readiness and loading times come from assets/ads.json. An adapter for a
// real SDK implements the same two interfaces and is handed to the engine with
// engine.provide<AdSources>(&sources).
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace curbside {

class Engine;
class ComponentRegistry;

class MediationAds {
  public:
    // Handlers of the rewarded-completed and rewarded-skipped events: (ad network, placement).
    using RewardedHandler = std::function<void(const std::string&, const std::string&)>;
    using Subscription = uint64_t;

    virtual ~MediationAds() = default;

    virtual bool runtime_initialized() const = 0;
    virtual void initialize_runtime() = 0;

    // A banner at the top of the screen in the package's standard size.
    virtual void show_banner_top() = 0;

    virtual bool interstitial_ready() const = 0;
    virtual void load_interstitial() = 0;
    virtual void show_interstitial() = 0;

    virtual bool rewarded_ready() const = 0;
    virtual void load_rewarded() = 0;
    // The outcome arrives later through the rewarded-completed or rewarded-skipped event.
    virtual void show_rewarded() = 0;

    virtual Subscription subscribe_rewarded_completed(RewardedHandler handler) = 0;
    virtual void unsubscribe_rewarded_completed(Subscription subscription) = 0;
    virtual Subscription subscribe_rewarded_skipped(RewardedHandler handler) = 0;
    virtual void unsubscribe_rewarded_skipped(Subscription subscription) = 0;

    // A short notice over the game, for the long toast duration.
    virtual void show_toast_long(std::string_view message) = 0;
};

class NetworkAds {
  public:
    enum class ShowResult { Failed = 0, Skipped = 1, Finished = 2 };
    using ResultCallback = std::function<void(ShowResult)>;

    virtual ~NetworkAds() = default;

    // May be called again at any time; initialisation finishes later.
    virtual void initialize(std::string_view game_id, bool test_mode) = 0;
    virtual bool initialized() const = 0;

    // The default placement (the full-screen video).
    virtual bool ready() const = 0;
    virtual void show() = 0;
    // Shows the ad of `placement`; `on_result` is called once it has ended.
    virtual void show(std::string_view placement, ResultCallback on_result) = 0;

    // Later banners appear at the top centre of the screen.
    virtual void set_banner_position_top_centre() = 0;
    virtual void show_banner(std::string_view placement) = 0;
};

struct AdSources {
    MediationAds* mediation = nullptr;
    NetworkAds* network = nullptr;
};

// The ad sources of this engine: those provided as a service, else the engine's test sources.
AdSources ad_sources(Engine& engine);

// The component of the test ads' on-screen pieces (close, skip and watch buttons).
void register_test_ad_components(ComponentRegistry& registry);

}  // namespace curbside
