// The hurdle judge and the HUD together: what a contact does to the car, the progress keys,
// the blinking hurdle and the dialogs, on the fixed clock.
#include <gtest/gtest.h>

#include <algorithm>

#include "engine/anim/animation.h"
#include "engine/audio/audio.h"
#include "parking/hud_fixture.h"
#include "props/up_down_barrier.h"

namespace curbside::test {
namespace {

TEST_F(HudTest, NotHurdleIsIgnoredAndAnUntaggedObjectIsAHurdle) {
    touch("Ground");
    t.frames(300);
    EXPECT_FALSE(t.named("Car").get<Rigidbody>()->is_kinematic());
    EXPECT_FALSE(shown("faileddialog"));
    touch("Cone");
    EXPECT_TRUE(t.named("Car").get<Rigidbody>()->is_kinematic()) << "frozen at once";
    EXPECT_EQ(t.engine().log().take_new(), std::vector<std::string>{"Cone"});
}

TEST_F(HudTest, FirstCompletionOfLevelOneUnlocksTwoAndPaysTwoHundred) {
    t.store().write("Levelno", 1);
    touch("Target");
    EXPECT_EQ(t.store().read("unlock"), 2) << "recorded at the contact";
    EXPECT_EQ(t.store().read("earning"), 100);
    EXPECT_TRUE(t.named("Car").get<Rigidbody>()->is_kinematic());
    t.frames(119);
    EXPECT_FALSE(shown("comdialog")) << "not before 2 s";
    t.frames(1);
    ASSERT_TRUE(shown("comdialog"));
    EXPECT_EQ(t.store().read("earning"), 200);
    auto log = t.engine().log().take_new();
    EXPECT_EQ(count_log(log, "level completed"), 1);
    EXPECT_EQ(count_log(log, "unlock: 2"), 1);

    // The buttons fly in one after another, each starting after its delay: they stand at
    // their markers at 1.4 s, 1.9 s and 2.4 s.
    struct Arrival {
        const char* button;
        const char* marker;
        long starts, arrives;  // frames after the dialog opened
    };
    long elapsed = 0;
    for (const Arrival& a : {Arrival{"next_button", "next_buttonpos", 30, 84},
                             Arrival{"restart_button", "restart_buttonpos", 60, 114},
                             Arrival{"home_button", "home_buttonpos", 90, 144}}) {
        Vec3 start = t.named(a.button).position();
        t.frames(a.starts - 1 - elapsed);
        EXPECT_EQ(t.named(a.button).position(), start) << a.button << " waits for its delay";
        t.frames(a.arrives - a.starts + 1);
        elapsed = a.arrives;
        EXPECT_LT(distance(t.named(a.button).position(), t.named(a.marker).position()), 1e-3f)
            << a.button << " at its marker";
    }
}

TEST_F(HudTest, ACompletionBelowUnlockPaysOnlyTheDialogsHundred) {
    struct Case {
        int level, unlock, unlock_after, earning_after;
    };
    for (const Case& c : {Case{1, 2, 2, 100}, Case{5, 9, 9, 100}, Case{9, 9, 10, 200}}) {
        SetUp();
        t.store().write("Levelno", c.level);
        t.store().write("unlock", c.unlock);
        t.store().write("earning", 0);
        touch("Target");
        t.frames(121);
        EXPECT_EQ(t.store().read("unlock"), c.unlock_after) << "level " << c.level;
        EXPECT_EQ(t.store().read("earning"), c.earning_after) << "level " << c.level;
    }
}

TEST_F(HudTest, AHurdleBlinksRedAndWhiteAndFailsAfterFourSeconds) {
    touch("Cone");
    t.frames(1);
    EXPECT_EQ(colour("Cone"), Color::red());
    EXPECT_NE(colour("OtherCone"), Color::red()) << "the touched cone has its own material";
    // Sampled between the steps, so a frame's rounding never decides.
    t.frames(15);
    EXPECT_EQ(colour("Cone"), Color::red());
    for (int half = 1; half <= 7; ++half) {
        t.frames(30);
        EXPECT_EQ(colour("Cone"), half % 2 ? Color::white() : Color::red()) << half * 0.5 << " s";
        EXPECT_FALSE(shown("faileddialog"));
    }
    t.frames(13);
    EXPECT_FALSE(shown("faileddialog")) << "not before 4 s";
    t.frames(1);
    EXPECT_TRUE(shown("faileddialog"));
    EXPECT_FALSE(shown("pauseButton"));
    auto log = t.engine().log().take_new();
    EXPECT_EQ(count_log(log, "level-failed"), 1);
    EXPECT_EQ(count_log(log, "Failed"), 1);
    auto played = t.engine().subsystem<AudioSystem>().take_played();
    ASSERT_FALSE(played.empty());
    EXPECT_EQ(played.front().clip, "buzzer");
    // It goes on blinking behind the dialog.
    Color before = colour("Cone");
    t.frames(30);
    EXPECT_NE(colour("Cone"), before);
}

TEST_F(HudTest, AHurdleThatIsRedAlreadyTurnsWhiteFirst) {
    touch("RedPost");
    t.frames(1);
    EXPECT_EQ(colour("RedPost"), Color::white());
}

TEST_F(HudTest, APauseDuringTheWaitDelaysTheFailureByThePause) {
    touch("Cone");
    t.frames(60);
    hud().pause();
    EXPECT_EQ(t.engine().clock().time_scale(), 0);
    EXPECT_TRUE(shown("pausedialog"));
    Color held = colour("Cone");
    t.frames(300);  // five seconds of pause
    EXPECT_EQ(colour("Cone"), held) << "the blinking halts";
    EXPECT_FALSE(shown("faileddialog"));
    hud().resume();
    EXPECT_EQ(t.engine().clock().time_scale(), 1);
    EXPECT_FALSE(shown("pausedialog"));
    t.frames(179);
    EXPECT_FALSE(shown("faileddialog"));
    t.frames(2);
    EXPECT_TRUE(shown("faileddialog")) << "4 s of game time in all";
}

TEST_F(HudTest, TwoHurdleContactsASecondApartFailTwice) {
    touch("Cone");
    t.frames(60);
    touch("OtherCone");
    t.frames(31);
    EXPECT_EQ(colour("OtherCone"), Color::red()) << "the next blink step is the new hurdle's";
    Color kept = colour("Cone");
    t.frames(150);
    EXPECT_EQ(count_log(t.engine().log().take_new(), "Failed"), 1);
    EXPECT_EQ(colour("Cone"), kept) << "the first keeps its colour";
    t.frames(60);
    EXPECT_EQ(count_log(t.engine().log().take_new(), "Failed"), 1)
        << "the second 4 s after its own";
}

TEST_F(HudTest, TheCompletionObjectStopsTheBlinkingOfAnEarlierHurdle) {
    t.store().write("Levelno", 3);
    touch("Cone");
    t.frames(10);
    touch("Target");
    Color kept = colour("Cone");
    t.frames(121);
    EXPECT_TRUE(shown("comdialog"));
    EXPECT_EQ(colour("Cone"), kept);
    t.frames(120);
    EXPECT_TRUE(shown("faileddialog")) << "the pending failure still comes";
}

TEST_F(HudTest, BarriersStopWhenTouched) {
    t.frames(30);
    touch("Boom");
    EXPECT_FALSE(t.named("Sweeper").get<Animator>()->enabled());
    float before = t.named("Sweeper").rotation().yaw_degrees();
    t.frames(60);
    EXPECT_FLOAT_EQ(t.named("Sweeper").rotation().yaw_degrees(), before);

    touch("Blocker");
    EXPECT_FALSE(t.named("Blocker").get<UpDownBarrier>()->enabled());
    EXPECT_FALSE(t.named("Blocker2").get<UpDownBarrier>()->enabled()) << "every one of them";
}

TEST_F(HudTest, NextAdvancesTheLevelAndWrapsAfterThirty) {
    for (auto [from, to] : {std::pair{29, 30}, std::pair{30, 1}, std::pair{1, 2}}) {
        t.store().write("Levelno", from);
        hud().next();
        t.frames(1);
        EXPECT_EQ(t.store().read("Levelno"), to);
        EXPECT_EQ(t.engine().scene_name(), "gameplay");
        t.frames(1);
    }
}

TEST_F(HudTest, RestartFromThePauseComesBackAtTimeScaleOne) {
    hud().pause();
    hud().restart();
    t.frames(1);
    EXPECT_EQ(t.engine().clock().time_scale(), 1) << "every scene load starts with time running";
    t.frames(1);
    EXPECT_EQ(t.engine().clock().time_scale(), 1) << "the new HUD's start";
    EXPECT_TRUE(shown("pauseButton"));
    EXPECT_FALSE(shown("pausedialog"));
}

TEST_F(HudTest, EachResultDialogAsksTheAdManagerForAnInterstitial) {
    Object& ads = t.scene().create_object("Ads");
    ads.mark_survives_loads();
    auto& manager = ads.add<FakeAdManager>();
    touch("Cone");
    t.frames(60);
    touch("OtherCone");
    t.frames(240);
    EXPECT_EQ(manager.interstitials, 2) << "two failures ask twice";
    SetUp();
    t.store().write("Levelno", 2);
    touch("Target");
    t.frames(121);
    EXPECT_EQ(manager.interstitials, 3);
}

TEST_F(HudTest, WithoutAnAdManagerTheDialogsOpenAllTheSame) {
    touch("Cone");
    t.frames(241);
    EXPECT_TRUE(shown("faileddialog"));
}

// The judge announces, the HUD and any other listener hear it; each result opens its dialog
// once and a completion pays once, whoever else listens.
TEST_F(HudTest, TheJudgeAnnouncesEachResultOnceToWhoeverListens) {
    Object& ear = t.scene().create_object("Ear");
    std::vector<ParkingResult> heard;
    judge().on_result(ear.add<AudioSource>(), [&](ParkingResult r) { heard.push_back(r); });
    Object& gone = t.scene().create_object("Gone");
    int heard_by_gone = 0;
    judge().on_result(gone.add<AudioSource>(), [&](ParkingResult) { ++heard_by_gone; });
    t.scene().destroy_deferred(&gone);
    t.frames(1);

    t.store().write("Levelno", 1);
    touch("Target");
    t.frames(120);
    EXPECT_TRUE(shown("comdialog"));
    EXPECT_EQ(heard, std::vector<ParkingResult>{ParkingResult::Completed});
    t.frames(300);
    EXPECT_EQ(t.store().read("earning"), 200) << "paid once, 100 of it at the contact";
    EXPECT_EQ(count_log(t.engine().log().take_new(), "level completed"), 1);
    EXPECT_EQ(heard_by_gone, 0) << "a destroyed listener hears nothing";

    SetUp();
    t.store().write("earning", 0);
    touch("Cone");
    t.frames(240);
    EXPECT_TRUE(shown("faileddialog"));
    EXPECT_FALSE(shown("comdialog"));
    t.frames(300);
    auto log = t.engine().log().take_new();
    EXPECT_EQ(count_log(log, "Failed"), 1);
    EXPECT_EQ(count_log(log, "level completed"), 0);
    EXPECT_EQ(t.store().read("earning"), 0) << "a failure pays nothing";
}

TEST_F(HudTest, HomeLoadsTheMainMenu) {
    hud().mainMenu();
    t.frames(1);
    EXPECT_EQ(t.engine().scene_name(), "MainMenu");
}

}  // namespace
}  // namespace curbside::test
