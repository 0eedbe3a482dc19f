// The front end's screens in small scenes: the garage's purchase flag, unreadable prices,
// the level select's overlays and buttons, the main menu's start from a paused run and its
// feedback mail, and the reading of decimal labels.
#include <gtest/gtest.h>

#include "ads/ad_manager.h"
#include "engine/app/app.h"
#include "engine/audio/audio.h"
#include "engine/engine_setup.h"
#include "engine/ui/ui.h"
#include "frontend/front_end_registry.h"
#include "frontend/garage.h"
#include "frontend/level_select.h"
#include "frontend/main_menu.h"
#include "frontend/screen_steps.h"
#include "state/keys.h"
#include "state/progress_store.h"
#include "support/test_engine.h"

namespace curbside::test {
namespace {

using Lines = std::vector<std::string>;

TEST(ParseDecimalTest, ReadsWhatAPriceLabelOrALevelButtonHolds) {
    // Blanks around the number and a single sign are accepted, but the rest of the text must be
    // digits to the end, so "3a" and "1.5" give no value instead of 3 or 1. "99999999999" is above
    // the 32-bit limit of 2147483647 and gives no value either, not a clamped one.
    const std::pair<const char*, std::optional<int32_t>> cases[] = {
        {"350", 350},
        {" 350 ", 350},
        {"-5", -5},
        {"+7", 7},
        {"0", 0},
        {"", std::nullopt},
        {"3a", std::nullopt},
        {"1.5", std::nullopt},
        {"+-1", std::nullopt},
        {"99999999999", std::nullopt},
        {"Free", std::nullopt},
    };
    for (const auto& [text, expected] : cases) {
        EXPECT_EQ(front_end::parse_decimal(text), expected) << '"' << text << '"';
    }
}

class FrontEndTest : public ::testing::Test {
  protected:
    // The front end's component types have to be registered before a test loads a scene that names
    // them. The engine gets a plain pointer to the store, which the fixture goes on owning.
    FrontEndTest() : store_(ProgressStore::in_memory()) {
        register_front_end_and_ads(t.engine().components());
        t.engine().provide<ProgressStore>(store_.get());
    }

    // find_named passes over inactive objects, so a null result stands for hidden. A misspelled
    // name would look hidden too.
    bool shown(const char* name) { return t.scene().find_named(name) != nullptr; }
    int read(std::string_view key) { return store_->read(key); }

    // Declared before the engine on purpose: members are destroyed in reverse order, so the store
    // outlives the engine that points to it.
    std::unique_ptr<ProgressStore> store_;
    TestEngine t;
};

// Three cars: 0 (free), 1 for 100 coins, 2 for 500; the price of car 2 can be replaced.
std::string garage_scene(const std::string& price2 = "500") {
    // The cars, details and prices are matched by index: c1, d1 and p1 belong to the same car. The
    // price is pasted into the JSON as it is, so it must not contain quotes or backslashes.
    return R"({"format": 1, "objects": [
      {"name": "Garage", "components": [{"type": "vehicleSelections", "fields": {
        "VehicleList": [{"ref": "c0"}, {"ref": "c1"}, {"ref": "c2"}],
        "VehicleDetails": [{"ref": "d0"}, {"ref": "d1"}, {"ref": "d2"}],
        "vehiclePrice": [{"ref": "p0"}, {"ref": "p1"}, {"ref": "p2"}],
        "RighBtn": {"ref": "right"}, "LeftBtn": {"ref": "left"},
        "vehicleLock": {"ref": "lock"}, "vehicleUnlock": {"ref": "unlock"},
        "lockpic": {"ref": "lockpic"}, "totalEarning": {"ref": "balance"}}}]},
      {"id": "c0", "name": "VehicleList0"}, {"id": "c1", "name": "VehicleList1", "active": false},
      {"id": "c2", "name": "VehicleList2", "active": false},
      {"id": "d0", "name": "VehicleDetails0"}, {"id": "d1", "name": "VehicleDetails1", "active": false},
      {"id": "d2", "name": "VehicleDetails2", "active": false},
      {"id": "p0", "name": "vehiclePrice0", "components": [{"type": "Text", "fields": {"text": "0"}}]},
      {"id": "p1", "name": "vehiclePrice1", "components": [{"type": "Text", "fields": {"text": "100"}}]},
      {"id": "p2", "name": "vehiclePrice2", "components": [{"type": "Text", "fields": {"text": ")" +
           price2 + R"("}}]},
      {"id": "right", "name": "RighBtn"}, {"id": "left", "name": "LeftBtn"},
      {"id": "lock", "name": "vehicleLock", "active": false},
      {"id": "unlock", "name": "vehicleUnlock", "active": false},
      {"id": "lockpic", "name": "lockpic", "active": false},
      {"id": "balance", "name": "totalEarning", "components": [{"type": "Text"}]}
    ]})";
}

// The reference is good only until the next scene is loaded, so a test that loads again has to
// fetch it again.
vehicleSelections& garage(TestEngine& t) {
    return *t.scene().find_named("Garage")->get<vehicleSelections>();
}

TEST_F(FrontEndTest, AYesWhileADearerCarIsShownKeepsTheFlagAndTheNextSelectBuysAtOnce) {
    // 200 coins are enough for car 1 at 100 but not for car 2 at 500, which is what sends the Yes
    // below to the lock notice.
    store_->write(keys::kEarning, 200);
    t.load_inline(garage_scene());
    t.frames(1);
    vehicleSelections& g = garage(t);
    g.RightButton();
    g.SelectVehicle();  // car 1: the confirmation
    EXPECT_TRUE(shown("vehicleUnlock"));
    g.RightButton();
    g.unlockVehicleYes();  // answered on car 2, which costs more than the balance
    EXPECT_TRUE(shown("vehicleLock"));
    EXPECT_FALSE(shown("vehicleUnlock"));
    EXPECT_EQ(read(keys::kEarning), 200);
    g.vehicleLockOk();
    g.LeftButton();
    g.SelectVehicle();  // the flag is still set: car 1 is bought without asking again
    EXPECT_EQ(read("UnlockVehicleNo1"), 1);
    // 200 - 100 = 100: the balance is charged once, for car 1, and not for the refused car 2.
    EXPECT_EQ(read(keys::kEarning), 100);
    // The confirmation is shown again although the purchase has already gone through.
    EXPECT_TRUE(shown("vehicleUnlock"));
    EXPECT_FALSE(shown("lockpic"));
    // The balance label is brought up to date while a frame runs, so it is read only after one.
    t.frames(1);
    EXPECT_EQ(t.scene().find_named("totalEarning")->get<Text>()->text, "100 coins");
}

TEST_F(FrontEndTest, AnUnreadablePriceEndsTheSelectAndKeepsTheConfirmationUp) {
    // No number, and a number below zero, which would pay the buyer.
    for (const char* label : {"five hundred", "-100"}) {
        SCOPED_TRACE(label);
        // With 1000 coins the balance cannot be the reason for a refusal, so only the label can
        // stop the purchase. It is written again on each pass, as the store is shared by both
        // labels.
        store_->write(keys::kEarning, 1000);
        t.load_inline(garage_scene(label));
        t.frames(1);
        vehicleSelections& g = garage(t);
        g.RightButton();
        g.SelectVehicle();  // car 1: the confirmation
        g.RightButton();
        // Emptying the log here leaves only the line caused by the Yes for the comparison below.
        t.engine().log().take_new();
        g.unlockVehicleYes();  // answered on car 2, whose label holds no price
        EXPECT_TRUE(shown("vehicleUnlock"));
        EXPECT_FALSE(shown("vehicleLock"));
        EXPECT_EQ(t.engine().log().take_new(), Lines{"car 2: no price to read"});
        g.RightButton();  // no car 3: nothing is shown, nothing breaks
        EXPECT_FALSE(shown("VehicleList2"));
        EXPECT_EQ(t.engine().log().take_new(), Lines{"no car 3 in the garage"});
        EXPECT_EQ(read(keys::kEarning), 1000);
        EXPECT_EQ(read("UnlockVehicleNo2"), 0);
    }
}

// A level button carries its level number in its object name: "1" can be read, "x2" cannot. There
// are two Unlock overlays, fewer than the unlock value one of the tests stores.
constexpr const char* kLevelSelect = R"({"format": 1, "objects": [
  {"name": "Levels", "components": [{"type": "LevelSelection", "fields": {
    "Unlock": [{"ref": "u0"}, {"ref": "u1"}], "p1": {"ref": "p1"}, "p2": {"ref": "p2"},
    "nextButton": {"ref": "next"}, "previousButton": {"ref": "previous"}}}]},
  {"id": "p1", "name": "p1", "children": [
    {"name": "1", "components": [{"type": "GetButtonName", "fields": {"Loading": {"ref": "loading"}}}]},
    {"name": "x2", "components": [{"type": "GetButtonName", "fields": {"Loading": {"ref": "loading"}}}]}]},
  {"id": "p2", "name": "p2", "active": false},
  {"id": "u0", "name": "Unlock0"}, {"id": "u1", "name": "Unlock1"},
  {"id": "next", "name": "nextButton"}, {"id": "previous", "name": "previousButton"},
  {"id": "loading", "name": "Loading", "active": false}
]})";

TEST_F(FrontEndTest, AnUnlockBeyondTheOverlaysHidesThemAllAndTheCounterStartsAtZero) {
    store_->write(keys::kUnlock, 9);
    // The counter is static and so outlives scenes and tests. The odd starting value shows that
    // the screen's start sets it to 0 instead of relying on what was left.
    LevelSelection::panelCounter = -3;
    // Unlock 9 reaches far past the two overlays, so hiding them has to stop at the end of the
    // list.
    t.load_inline(kLevelSelect);
    t.frames(1);
    EXPECT_FALSE(shown("Unlock0"));
    EXPECT_FALSE(shown("Unlock1"));
    EXPECT_EQ(LevelSelection::panelCounter, 0);
    EXPECT_FALSE(shown("previousButton"));
    EXPECT_EQ(t.engine().log().take_new(), (Lines{"no ad manager", "unlock: 9"}));
}

TEST_F(FrontEndTest, ALevelButtonWhoseNameIsNoNumberDoesNothing) {
    t.load_inline(kLevelSelect);
    t.frames(1);
    t.engine().log().take_new();
    t.scene().find_named("x2")->get<GetButtonName>()->GetName();
    EXPECT_EQ(t.engine().log().take_new(),
              Lines{"level button 'x2': its name is not a level number"});
    EXPECT_FALSE(shown("Loading"));
    // The refused press must leave no trace: no loading overlay, no waiting scene load and no
    // stored level number, which reads as 0 when it was never written.
    EXPECT_FALSE(t.engine().load_pending());
    EXPECT_EQ(read(keys::kLevelno), 0);
}

// Each moving element has a marker object that gives its target: settings travels in x from -900
// to -420, and the play button moves in y between -10 and -30.
constexpr const char* kMenu = R"({"format": 1, "objects": [
  {"name": "Menu", "components": [{"type": "MainMenus", "fields": {
    "settings": {"ref": "settings"}, "settingspos": {"ref": "settingspos"},
    "playbutton": {"ref": "play"}, "playbuttonpos": {"ref": "playpos"}}}]},
  {"id": "settings", "name": "settings", "position": [-900, -250, 0]},
  {"id": "settingspos", "name": "settingspos", "position": [-420, -250, 0]},
  {"id": "play", "name": "playbutton", "position": [0, -10, 0]},
  {"id": "playpos", "name": "playbuttonpos", "position": [0, -30, 0]}
]})";

TEST_F(FrontEndTest, TheMenuOpenedFromAPausedRunStillMovesItsElements) {
    // The scale is set to 0 before the load, as a paused run would leave it. If the menu did not
    // set it back to 1, its delay and moves would stand still.
    t.engine().clock().set_time_scale(0);
    t.load_inline(kMenu);
    // At 60 frames a second, 67 frames are about 1.117 s, just past the 1.1 s that delay and move
    // take together.
    t.frames(67);  // 0.3 s delay and 0.8 s move
    EXPECT_EQ(t.engine().clock().time_scale(), 1);
    Vec3 at = t.scene().find_named("settings")->position();
    EXPECT_NEAR(at.x, -420, 0.01);
    // The play button swings on between its place and its marker.
    float y0 = t.scene().find_named("playbutton")->position().y;
    t.frames(15);
    EXPECT_NE(t.scene().find_named("playbutton")->position().y, y0);
}

// The model and system strings are fixed and hold blanks, a slash, brackets and a plus, so the
// mail test covers the characters that need escaping. open_url does nothing because the test asks
// App which addresses were opened.
class Phone : public AppBackend {
  public:
    void open_url(const std::string&) override {}
    bool capture(const std::string&, int) override { return true; }
    std::string device_model() const override { return "Pixel 7 Pro"; }
    std::string operating_system() const override { return "Android OS 14 / API-34 (UQ1A+)"; }
};

TEST_F(FrontEndTest, TheFeedbackMailCarriesTheDeviceWithEveryBlankAsPercentTwenty) {
    // The backend has to be in place before EmailUs runs, since the device model and system in the
    // mail come from it.
    t.engine().subsystem<App>().attach_backend(std::make_unique<Phone>());
    t.load_inline(kMenu);
    t.frames(1);
    t.scene().find_named("Menu")->get<MainMenus>()->EmailUs();
    // Blanks become %20, line breaks %0A, the slash %2F, the brackets %28 and %29 and the plus
    // %2B, while hyphens and underscores stay as they are.
    EXPECT_EQ(t.engine().subsystem<App>().take_opened_urls(),
              Lines{"mailto:feedback@curbside.example?subject=FEEDBACK%2FSUGGESTION&body="
                    "Please%20Enter%20your%20message%20here%0A%0A%0A%0A________%0A%0A"
                    "Please%20Do%20Not%20Modify%20This%0A%0AModel%3A%20Pixel%207%20Pro%0A%0A"
                    "OS%3A%20Android%20OS%2014%20%2F%20API-34%20%28UQ1A%2B%29%0A%0A________"});
}

TEST_F(FrontEndTest, TheRewardedCoinsArePaidAlsoWithoutAnAdManager) {
    t.load_inline(kMenu);
    t.frames(1);
    MainMenus& menu = *t.scene().find_named("Menu")->get<MainMenus>();
    menu.Rewarded_ads();
    menu.Rewarded_ads();
    // The store starts empty, so 100 is the sum of both calls, and each one has to pay. FBPage
    // below must add nothing.
    EXPECT_EQ(read(keys::kEarning), 100);
    menu.FBPage();
    EXPECT_EQ(read(keys::kEarning), 100);
}

TEST_F(FrontEndTest, EachScreenMutesItsOwnMusicOnStartWhenMusicIsOff) {
    for (const char* type : {"MainMenus", "vehicleSelections", "LevelSelection"}) {
        SCOPED_TRACE(type);
        // A stored 1 means that music is off. Both values are tried, so a screen that muted its
        // source regardless would fail on 0.
        for (int music : {0, 1}) {
            // The setting is written before the load because the screen reads it when it starts.
            store_->write(keys::kMusic, music);
            // The screen component comes without any of its references, so its start also has to
            // cope with unset ones before the mute can be checked.
            t.load_inline(std::string(R"({"format": 1, "objects": [{"name": "Screen",
                "components": [{"type": ")") +
                          type + R"("},
                {"type": "AudioSource", "fields": {"clip": "music", "loop": true}}]}]})");
            t.frames(1);
            EXPECT_EQ(t.scene().find_named("Screen")->get<AudioSource>()->mute, music == 1);
        }
    }
}

}  // namespace
}  // namespace curbside::test
