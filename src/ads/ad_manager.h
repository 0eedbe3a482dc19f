// The ad manager: banners at start-up, interstitials after a loading overlay and a delay in
// real time, and rewarded videos whose outcome it records in "reward". The first manager
// made is the class-wide `_Instance` that every caller goes through; its object survives
// scene loads.
#pragma once

#include <optional>
#include <string>

#include "engine/app/ads.h"
#include "engine/core/component.h"
#include "engine/core/component_registry.h"

namespace curbside {

class ProgressStore;

class AdManager : public Component {
  public:
    // The manager callers reach; null until the first one is made or once it is gone.
    static AdManager* _Instance;

    bool AutoLoadBanner = false;
    bool AutoLoadNetworkBanner = false;
    // Absent (not set in the scene): the network is never initialised. An empty text counts
    // as present and is passed on.
    std::optional<std::string> NetworkGameId;
    std::string zoneId = "rewardedVideo";
    std::string placementId = "bannerad";
    bool NetworkTestAds = false;
    float GivenDelayAfterCall = 0;
    float Totaltime = 0;

    void ShowInterstitial();
    void showRewardedVideo();
    bool isRewardedAvailable() const;
    void ShowBanner();
    void OnRewardedAdCompleted(const std::string& network, const std::string& placement);
    void OnRewardedAdSkipped(const std::string& network, const std::string& placement);

    // For tests and tools: what the pending interstitial stands at.
    bool interstitial_pending() const { return Runtimer; }
    int pending_source() const { return AddValue; }

    // Delayed calls reach these by name.
    void ShowDefaultBanner();
    void LoadNetworkAd();

  protected:
    void on_create() override;
    void on_start() override;
    void on_enable() override;
    void on_disable() override;
    void on_update() override;
    void on_destroy() override;

  private:
    void CalculateTime(int n);
    void DisplayMediationInterstitial();
    void DisplayNetworkInterstitial();
    void NetworkShowResult(NetworkAds::ShowResult result);
    Sequence ShowBannerWhenInitialized();
    Sequence showDelayedInterstitial();

    void initialise_network();
    void set_overlay(bool shown);
    void write_reward(int value);
    AdSources sources();

    bool Runtimer = false;
    int AddValue = 0;
    MediationAds::Subscription completed_subscription_ = 0;
    MediationAds::Subscription skipped_subscription_ = 0;
};

void register_ad_manager(ComponentRegistry& registry);

}  // namespace curbside
