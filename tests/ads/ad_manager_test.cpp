// The ad manager over the test ad sources: the interstitial decision table, the real-time
// delay, the single retry, the rewarded outcomes, banners and the class-wide instance.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "ads/ad_manager.h"
#include "ads/test_ad_source.h"
#include "engine/audio/audio.h"
#include "engine/core/object.h"
#include "state/keys.h"
#include "state/progress_store.h"
#include "support/test_engine.h"

namespace curbside::test {
namespace {

// Both sources have both kinds of ad ready from the start, so a test only switches off what it
// wants missing. The load times are how long a source stays without a new ad after showing one.
constexpr const char* kAllReadyFast = R"({"format": 1, "video_seconds": 5,
    "mediation": {"interstitial": {"ready": true, "load_seconds": 3},
                  "rewarded": {"ready": true, "load_seconds": 5}},
    "network": {"initialise_seconds": 0,
                "interstitial": {"ready": true, "load_seconds": 3},
                "rewarded": {"ready": true, "load_seconds": 5}}})";

// `fields` is pasted between the braces as it is, so it must be JSON members without braces of
// their own; an empty string gives a manager with no fields set. The overlay starts inactive,
// which is what overlay_shown() reports as hidden.
std::string manager_scene(const std::string& fields) {
    return R"({"format": 1, "objects": [{"name": "AdManager",
        "components": [{"type": "AdManager", "fields": {)" +
           fields + R"(}}],
        "children": [{"name": "Overlay", "active": false}]}]})";
}

// The tests run 60 frames to a second, so this delay of 0.5 s is 30 frames; the frame counts below
// stay a frame or two clear of that edge.
const std::string kDefaultFields =
    R"("NetworkGameId": "1234", "NetworkTestAds": true, "GivenDelayAfterCall": 0.5)";

// Runs one manager in a test engine with an in-memory store. A test calls start() first, since
// manager() and overlay_shown() look into the loaded scene, and then moves time on with frames().
// The log and the list of shown ads are emptied by reading them, so each check sees just what
// happened since the one before.
class AdManagerTest : public ::testing::Test {
  protected:
    AdManagerTest() { fresh(); }

    // A new engine and store, for each case of a table.
    void fresh() {
        // The old engine goes before its store is replaced below, because it was handed a plain
        // pointer to that store. Resetting first also keeps two engines from existing side by
        // side.
        t_.reset();
        t_ = std::make_unique<TestEngine>();
        store_ = ProgressStore::in_memory();
        register_test_ad_components(t().engine().components());
        register_ad_manager(t().engine().components());
        t().engine().provide<ProgressStore>(store_.get());
        // The copy below creates the "ads" folder itself but not its parent, so the parent has to
        // exist first.
        std::filesystem::create_directories(t().assets() / "templates");
        std::filesystem::copy(std::filesystem::path(CURBSIDE_ASSETS_DIR) / "templates" / "ads",
                              t().assets() / "templates" / "ads");
    }
    TestEngine& t() { return *t_; }

    void start(const std::string& fields = kDefaultFields, const char* ads_json = kAllReadyFast) {
        // The stream is a temporary, so the file is closed and complete by the end of this
        // statement, before the scene load that needs it.
        std::ofstream(t().assets() / "ads.json") << ads_json;
        t().load_inline(manager_scene(fields));
        t().frames(1);  // the network finishes initialising
        // Drops what loading and the first frame left in the log and the shown list, so a test
        // compares only its own lines.
        t().engine().log().take_new();
        ads().take_shown();
    }

    AdManager& manager() { return *t().scene().find_named("AdManager")->get<AdManager>(); }
    bool overlay_shown() { return t().scene().find_named("Overlay") != nullptr; }
    TestAdSources& ads() { return test_ad_sources(t().engine()); }
    std::vector<std::string> log() { return t().engine().log().take_new(); }
    int reward() { return store_->read(keys::kReward); }

    void set_interstitials(bool mediation, bool network) {
        ads().set_ready(AdSourceKind::Mediation, AdKind::Interstitial, mediation);
        ads().set_ready(AdSourceKind::Network, AdKind::Interstitial, network);
    }

    // Declared before the engine so that it is destroyed after it; the engine holds a plain
    // pointer to the store.
    std::unique_ptr<ProgressStore> store_;
    std::unique_ptr<TestEngine> t_;
};

using Lines = std::vector<std::string>;

// One row of the decision table: which sources have an interstitial, and what the request leads
// to. `source` is 0 for mediation and 1 for the network, and it is 1 as well when nothing is
// ready, so `pending` is what tells those two cases apart.
struct InterstitialCase {
    bool mediation_ready;
    bool network_ready;
    bool pending;
    int source;
    Lines log;
    Lines shown_after_delay;
};

// Mediation wins whenever it is ready, and the network is used only when mediation is not. The log
// differs by path: mediation writes "ShowInterstitialAd()", the network writes nothing, and a
// request that finds no ad writes "Ads not available".
TEST_F(AdManagerTest, TheFirstReadySourceInTheTableIsChosenAtTheRequest) {
    const InterstitialCase cases[] = {
        {true, true, true, 0, {"ShowInterstitialAd()"}, {"ad mediation interstitial shown"}},
        {true, false, true, 0, {"ShowInterstitialAd()"}, {"ad mediation interstitial shown"}},
        {false, true, true, 1, {}, {"ad network interstitial shown"}},
        {false, false, false, 1, {"Ads not available"}, {}},
    };
    for (const InterstitialCase& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.mediation_ready << c.network_ready);
        fresh();
        start();
        set_interstitials(c.mediation_ready, c.network_ready);
        manager().ShowInterstitial();
        EXPECT_EQ(manager().interstitial_pending(), c.pending);
        EXPECT_EQ(manager().pending_source(), c.source);
        EXPECT_EQ(overlay_shown(), c.pending);
        EXPECT_EQ(log(), c.log);
        EXPECT_EQ(ads().take_shown(), Lines{});  // never at the moment of the request
        // 30 frames of delay and two to spare, still far from the retry at two seconds, so the row
        // without an ad shows nothing here.
        t().frames(32);
        EXPECT_EQ(ads().take_shown(), c.shown_after_delay);
        EXPECT_FALSE(overlay_shown());
        // Showing the ad puts the source back to 0; with nothing shown it stays at the 1 the
        // request left.
        EXPECT_EQ(manager().pending_source(), c.pending ? 0 : 1);
    }
}

TEST_F(AdManagerTest, TheDelayCountsRealTimeAlsoWhileTheGameIsPaused) {
    start();
    // Game time stands still from here, so only a delay counted in real time can run out.
    t().engine().clock().set_time_scale(0);
    manager().ShowInterstitial();
    // 29 frames are just short of the half second, and the two after them pass it.
    t().frames(29);
    EXPECT_EQ(ads().take_shown(), Lines{});
    EXPECT_TRUE(overlay_shown());
    t().frames(2);
    EXPECT_EQ(ads().take_shown(), Lines{"ad mediation interstitial shown"});
    EXPECT_FALSE(overlay_shown());
}

TEST_F(AdManagerTest, ANoDelayInterstitialShowsInTheFirstFrameAfterTheRequest) {
    start(R"("GivenDelayAfterCall": 0)");
    manager().ShowInterstitial();
    t().frames(1);
    EXPECT_EQ(ads().take_shown(), Lines{"ad mediation interstitial shown"});
}

TEST_F(AdManagerTest, ARequestWhilePendingGivesOneInterstitialAtTheFirstRequestsDelay) {
    start();
    manager().ShowInterstitial();
    t().frames(20);
    manager().ShowInterstitial();
    // 31 frames after the first request but 11 after the second, so a delay begun anew by the
    // second would not be over yet.
    t().frames(11);
    EXPECT_EQ(ads().take_shown(), Lines{"ad mediation interstitial shown"});
    // A second ad queued by the second request would turn up within this further second.
    t().frames(60);
    EXPECT_EQ(ads().take_shown(), Lines{});
}

TEST_F(AdManagerTest, ARequestFindingNothingReadyWhilePendingSwitchesToTheNetwork) {
    start();
    manager().ShowInterstitial();
    t().frames(10);
    // With no ad anywhere, the second request keeps the pending interstitial but moves it from
    // mediation to the network. The network is made ready only afterwards, in time for the show.
    set_interstitials(false, false);
    manager().ShowInterstitial();
    EXPECT_TRUE(manager().interstitial_pending());
    EXPECT_EQ(manager().pending_source(), 1);
    ads().set_ready(AdSourceKind::Network, AdKind::Interstitial, true);
    // 10 and 21 frames make 31 since the first request, so its delay still decides the moment.
    t().frames(21);
    EXPECT_EQ(ads().take_shown(), Lines{"ad network interstitial shown"});
}

TEST_F(AdManagerTest, TheSingleRetryWaitsTwoSecondsOfGameTime) {
    start();
    set_interstitials(false, false);
    manager().ShowInterstitial();
    // Throws away the "Ads not available" line of the request, leaving the log to the retry.
    log();
    ads().set_ready(AdSourceKind::Mediation, AdKind::Interstitial, true);
    t().engine().clock().set_time_scale(0);
    t().frames(300);
    EXPECT_EQ(log(), Lines{});  // the retry waits in game time
    t().engine().clock().set_time_scale(1);
    // One frame short of the two seconds; the next two frames cross it. The 300 paused frames
    // before count for nothing.
    t().frames(119);
    EXPECT_EQ(log(), Lines{});
    t().frames(2);
    EXPECT_EQ(log(), (Lines{"ShowInterstitialAd()", "showDelayedInterstitial()"}));
    EXPECT_TRUE(overlay_shown());
    // The retry makes a request of its own, so the half second of delay starts again from there.
    t().frames(31);
    EXPECT_EQ(ads().take_shown(), Lines{"ad mediation interstitial shown"});
}

TEST_F(AdManagerTest, ARetryThatFindsNothingShowsNothing) {
    start();
    set_interstitials(false, false);
    manager().ShowInterstitial();
    // 200 frames cover the retry at 120 and the 30 of delay that would follow it. The retry logs
    // its own line but not a second "Ads not available".
    t().frames(200);
    EXPECT_EQ(log(), (Lines{"Ads not available", "showDelayedInterstitial()"}));
    EXPECT_FALSE(overlay_shown());
    EXPECT_EQ(ads().take_shown(), Lines{});
}

TEST_F(AdManagerTest, ANetworkInterstitialInitialisesTheNetworkAgainTwoSecondsLater) {
    start();
    set_interstitials(false, true);
    manager().ShowInterstitial();
    t().frames(32);
    EXPECT_EQ(ads().take_shown(), Lines{"ad network interstitial shown"});
    // The test network has no new ad until its load time has passed.
    EXPECT_FALSE(ads().ready(AdSourceKind::Network, AdKind::Interstitial));
    // 180 frames are the 3 s load time set in kAllReadyFast, after which the network has an ad
    // again.
    t().frames(3 * 60);
    EXPECT_TRUE(ads().ready(AdSourceKind::Network, AdKind::Interstitial));
}

struct RewardedCase {
    const char* name;
    bool mediation_ready;
    bool network_ready;
    RewardedOutcome outcome;
    int reward;  // 5: left as it was
    Lines shown;
};

// The two sources differ when a video is not finished: mediation writes 2 for a skipped one and
// nothing for a failed one, while the network writes nothing for a skipped one and 2 for a failed
// one. A finished video writes 1 for both.
TEST_F(AdManagerTest, TheRewardedOutcomeIsWrittenAsTheSourceReportsIt) {
    const RewardedCase cases[] = {
        {"mediation finished",
         true,
         true,
         RewardedOutcome::Finished,
         1,
         {"ad mediation rewarded shown"}},
        {"mediation skipped",
         true,
         true,
         RewardedOutcome::Skipped,
         2,
         {"ad mediation rewarded shown"}},
        {"mediation failed",
         true,
         true,
         RewardedOutcome::Failed,
         5,
         {"ad mediation rewarded shown"}},
        {"network finished",
         false,
         true,
         RewardedOutcome::Finished,
         1,
         {"ad network rewarded shown"}},
        {"network skipped",
         false,
         true,
         RewardedOutcome::Skipped,
         5,
         {"ad network rewarded shown"}},
        {"network failed", false, true, RewardedOutcome::Failed, 2, {"ad network rewarded shown"}},
    };
    for (const RewardedCase& c : cases) {
        SCOPED_TRACE(c.name);
        fresh();
        start();
        // 5 is none of the outcomes written, nor the 0 of a key never written, so an untouched
        // value can be recognised.
        store_->write(keys::kReward, 5);
        ads().set_ready(AdSourceKind::Mediation, AdKind::Rewarded, c.mediation_ready);
        // With no mediation video, the manager goes by the network's interstitial being ready when
        // it picks the network for a rewarded one, so that is the switch the rows set.
        set_interstitials(true, c.network_ready);
        manager().showRewardedVideo();
        EXPECT_EQ(ads().take_shown(), c.shown);
        EXPECT_EQ(reward(), 5);  // nothing until the video ends
        ASSERT_TRUE(ads().end_rewarded(c.outcome));
        EXPECT_EQ(reward(), c.reward);
    }
}

TEST_F(AdManagerTest, NoRewardedAdRecordsNotRewardedAndShowsTheToast) {
    start();
    ads().set_ready(AdSourceKind::Mediation, AdKind::Rewarded, false);
    // The network's rewarded ad is still ready here; its missing interstitial is what leads to the
    // toast.
    set_interstitials(true, false);
    manager().showRewardedVideo();
    EXPECT_EQ(reward(), 2);
    EXPECT_EQ(ads().take_shown(), Lines{"ad toast Rewarded Ad Not Available, Try Later."});
    EXPECT_EQ(log(), Lines{"showRewardedVideo"});
}

TEST_F(AdManagerTest, ANetworkRewardedShowWithoutAnAdFailsAtOnce) {
    start();
    ads().set_ready(AdSourceKind::Mediation, AdKind::Rewarded, false);
    ads().set_ready(AdSourceKind::Network, AdKind::Rewarded, false);
    // The ready interstitial sends the request to the network, which has no rewarded ad to show.
    // That counts as a failed network video, so 2 is written without waiting for end_rewarded().
    set_interstitials(false, true);
    manager().showRewardedVideo();
    EXPECT_EQ(reward(), 2);
    EXPECT_FALSE(ads().rewarded_on_screen());
}

TEST_F(AdManagerTest, TheBannersWaitForGameTimeAndTheNetworkBannerForInitialisation) {
    start(R"("AutoLoadBanner": true, "AutoLoadNetworkBanner": true, "NetworkGameId": "1234")");
    t().engine().clock().set_time_scale(0);
    t().frames(200);
    EXPECT_EQ(ads().take_shown(), Lines{});
    t().engine().clock().set_time_scale(1);
    // start() already ran one frame, so these 17 complete the 18 frames of 0.3 s.
    t().frames(17);  // 0.3 s after creation: ShowBanner; the network is up, its banner goes up
    EXPECT_EQ(ads().take_shown(), Lines{"ad banner network shown"});
    // 76 frames of game time so far, two short of the 78 at which the mediation banner is due.
    t().frames(58);
    EXPECT_EQ(ads().take_shown(), Lines{});
    t().frames(4);  // 1 s later the mediation banner
    EXPECT_EQ(ads().take_shown(), Lines{"ad banner mediation shown"});
}

TEST_F(AdManagerTest, WithoutAGameIdTheNetworkIsNeverInitialisedAndItsBannerWaits) {
    start(R"("AutoLoadNetworkBanner": true)");
    // Ten seconds, long past the banner delays, so a banner still missing is waiting for the
    // network and not for time.
    t().frames(600);
    EXPECT_EQ(ads().take_shown(), Lines{});
    EXPECT_FALSE(ad_sources(t().engine()).network->initialized());
}

TEST_F(AdManagerTest, AnEmptyGameIdIsPassedOnToTheNetwork) {
    // Written out instead of calling start(), which would empty the log of the very line checked
    // here.
    std::ofstream(t().assets() / "ads.json") << kAllReadyFast;
    t().load_inline(manager_scene(R"("NetworkGameId": "")"));
    EXPECT_EQ(t().engine().log().take_new(),
              Lines{"network ads: no game id, initialisation fails"});
}

TEST_F(AdManagerTest, TheFirstManagerStaysTheOnlyOneAcrossLoads) {
    start();
    AdManager* first = &manager();
    EXPECT_EQ(AdManager::_Instance, first);
    t().write_scene("again", manager_scene(kDefaultFields));
    t().engine().load_scene("again");
    // Gives the load and the removal of the second manager time to take place before the count.
    t().frames(2);
    size_t managers = 0;
    for (Object* o : t().scene().objects()) {
        managers += o->get<AdManager>() != nullptr;
    }
    EXPECT_EQ(managers, 1u) << "a later manager takes itself away";
    EXPECT_EQ(AdManager::_Instance, first);
    // Cleared first, so the 1 read at the end can only come from this video. It shows that the
    // first manager still works after the load, not just that its pointer is unchanged.
    store_->write(keys::kReward, 0);
    ads().set_ready(AdSourceKind::Mediation, AdKind::Rewarded, true);
    AdManager::_Instance->showRewardedVideo();
    ads().end_rewarded(RewardedOutcome::Finished);
    EXPECT_EQ(reward(), 1);
}

TEST_F(AdManagerTest, AMalformedSettingsFileIsNamedWithItsFieldAndNoAdIsReady) {
    // "yes" is a string where a boolean belongs, and the log is expected to name the field by its
    // full dotted path.
    std::ofstream(t().assets() / "ads.json")
        << R"({"format": 1, "mediation": {"interstitial": {"ready": "yes"}}})";
    t().load_inline(manager_scene(""));
    Lines lines = t().engine().log().take_new();
    // Stops the test here when nothing was logged, since lines[0] below needs an element.
    ASSERT_FALSE(lines.empty());
    EXPECT_NE(lines[0].find("ads.json: field 'mediation.interstitial.ready'"), std::string::npos)
        << lines[0];
    EXPECT_FALSE(ads().ready(AdSourceKind::Mediation, AdKind::Interstitial));
}

// Mediation has its next ad at once and the network never has one, so the 30 s interval alone can
// hold an interstitial back.
constexpr const char* kThirtySecondsApart = R"({"format": 1, "interstitial_interval_seconds": 30,
    "mediation": {"interstitial": {"ready": true, "load_seconds": 0}},
    "network": {"initialise_seconds": 0, "interstitial": {"ready": false}}})";

// Closes the interstitial on screen as its close button does.
void close_interstitial(TestEngine& t) {
    Object* screen = t.scene().find_named("TestInterstitial");
    // A failure here ends this helper but not the test that called it.
    ASSERT_NE(screen, nullptr);
    screen->get<TestAdScreen>()->Close();
    t.frames(1);
}

TEST_F(AdManagerTest, NoInterstitialFollowsWithinTheIntervalAfterTheLastOneClosed) {
    start(R"("GivenDelayAfterCall": 0)", kThirtySecondsApart);
    manager().ShowInterstitial();
    t().frames(1);
    EXPECT_EQ(ads().take_shown(), Lines{"ad mediation interstitial shown"});
    t().frames(600);  // left up for 10 s: the interval counts from its close
    close_interstitial(t());
    // 27 s after the close is already 37 s after the show, so an interval counted from the show
    // would let the next request through.
    t().frames(27 * 60);
    manager().ShowInterstitial();
    // The request at 27 s and its retry at 29 s both fall inside the interval; the request after
    // this wait comes 30 s after the close and is shown.
    t().frames(3 * 60);  // past the one retry, 29 s after the close
    EXPECT_EQ(ads().take_shown(), Lines{}) << "40 s after the show, 30 s after the close";
    manager().ShowInterstitial();
    t().frames(1);
    EXPECT_EQ(ads().take_shown(), Lines{"ad mediation interstitial shown"});
}

TEST_F(AdManagerTest, AFullScreenAdStopsGameTimeAndSoundUntilItCloses) {
    struct Case {
        float time_scale;  // the game's before the ad
        bool audio_paused;
        bool resumed_under_the_ad;  // a scene starts running while the ad is up
        float time_scale_after;
    };
    const Case cases[] = {
        {1, false, false, 1},
        {0, false, false, 0},  // a paused level stays paused
        {0, true, true, 1},    // what a screen set meanwhile is what the player comes back to
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.time_scale << c.audio_paused);
        fresh();
        start(R"("GivenDelayAfterCall": 0)");
        AudioSystem& audio = t().engine().subsystem<AudioSystem>();
        t().engine().clock().set_time_scale(c.time_scale);
        audio.set_paused(c.audio_paused);
        // With no delay the ad is up after one frame, even in the rows where game time is already
        // stopped.
        manager().ShowInterstitial();
        t().frames(1);
        ASSERT_NE(t().scene().find_named("TestInterstitial"), nullptr);
        EXPECT_EQ(t().engine().clock().time_scale(), 0);
        EXPECT_TRUE(audio.paused());
        if (c.resumed_under_the_ad) {
            // A scene load under the ad (the level restarted): the new scene starts running,
            // and its start un-pauses the sound.
            t().load_inline(R"({"format": 1, "objects": []})");
            // Taken note of but not heard yet: the sound stays paused while the ad is up, and this
            // setting counts once it closes.
            audio.set_paused(false);
        }
        double before = t().engine().clock().game_time();
        t().frames(60);
        // An exact comparison is right for these doubles, because at a time scale of 0 nothing is
        // added.
        EXPECT_EQ(t().engine().clock().game_time(), before) << "nothing moves under the ad";
        EXPECT_TRUE(audio.paused());
        close_interstitial(t());
        EXPECT_EQ(t().engine().clock().time_scale(), c.time_scale_after);
        // A pause from before the ad comes back only if no scene lifted it meanwhile; in the last
        // row the new scene did, so the sound plays.
        EXPECT_EQ(audio.paused(), c.audio_paused && !c.resumed_under_the_ad);
    }
}

TEST_F(AdManagerTest, ANegativeIntervalIsRefusedByName) {
    // -1 is a valid number in JSON, so it is the range that is refused here, not the type as with
    // the "yes" above.
    std::ofstream(t().assets() / "ads.json")
        << R"({"format": 1, "interstitial_interval_seconds": -1})";
    t().load_inline(manager_scene(""));
    Lines lines = t().engine().log().take_new();
    ASSERT_FALSE(lines.empty());
    EXPECT_NE(lines[0].find("field 'interstitial_interval_seconds'"), std::string::npos)
        << lines[0];
}

}  // namespace
}  // namespace curbside::test
