// The passenger HUD: the countdown and its rounding, the timeout, the completion dialog's
// payment and unlock rule, the next-level wrap and the pause.
#include "engine/audio/audio.h"
#include "passenger/passenger_fixture.h"
#include "passenger/passenger_keys.h"
#include "state/keys.h"

namespace curbside::test {
namespace {

// Each test loads a fresh run, then drives the UIManager by calling its button methods or by
// setting its static leveltime and timercheck and stepping frames. Results are read back from the
// dialogs shown, the label texts, the progress store and the clock's time scale. Loading resets
// the score, the passenger count, the countdown switch and the time scale, so a test sets such
// values after load_run, and tests that loop over cases load again for each one.
class PassengerHudTest : public PassengerWorld {
  protected:
    void SetUp() override { load_run(""); }
};

// Leaves the traces of an earlier run behind (a score, a count, a running countdown and stopped
// time) and loads again, to show that the new HUD inherits none of them.
TEST_F(PassengerHudTest, StartZeroesTheRunAndTurnsTheCountdownOff) {
    store().write(keys::kScoresss, 150);
    store().write(keys::kPassengerPic, 3);
    UIManager::timercheck = true;
    UIManager::leveltime = 0.2f;  // a run that timed out before
    engine().clock().set_time_scale(0);
    load_run("");
    EXPECT_EQ(store().read(keys::kScoresss), 0);
    EXPECT_EQ(store().read(keys::kPassengerPic), 0);
    EXPECT_FALSE(UIManager::timercheck);
    EXPECT_EQ(engine().clock().time_scale(), 1);
    EXPECT_FALSE(audio_paused());
    // Five seconds outlast the 0.2 s set above, so a countdown still running from the old run
    // would have opened GameOver by now.
    t.seconds(5);
    EXPECT_EQ(text("Timer"), "");
    EXPECT_FALSE(shown("GameOver"));
}

TEST_F(PassengerHudTest, EscapePausesAndResumesUnlessAResultIsShown) {
    named("DrivingCanvas")->add<PassengerKeys>();
    // The frame after the release matters: without it the next tap would look like one long hold
    // instead of a second press.
    auto tap = [&](const char* key) {
        engine().input().key_down(key);
        t.frames(1);
        engine().input().key_up(key);
        t.frames(1);
    };
    tap("escape");
    EXPECT_TRUE(shown("PauseDialog"));
    EXPECT_EQ(engine().clock().time_scale(), 0);
    tap("escape");
    EXPECT_FALSE(shown("PauseDialog"));
    EXPECT_EQ(engine().clock().time_scale(), 1);

    // Time is running again here, so it is the result on screen, not a leftover pause, that has to
    // stop the next escape.
    hud().GameOverDialogss();
    tap("escape");
    EXPECT_FALSE(shown("PauseDialog")) << "no pause over the damage screen";
}

TEST_F(PassengerHudTest, TheMusicSettingMutesTheScenesMusic) {
    // The setting works as a mute switch, 1 for silent and 0 for audible, and is written before
    // the load so that the scene starts with it.
    for (int music : {0, 1}) {
        store().write(keys::kMusic, music);
        load_run("");
        EXPECT_EQ(named("DrivingCanvas")->get<AudioSource>()->mute, music == 1);
    }
}

struct RoundingCase {
    float left;  // seconds left once the frame's time is taken off
    const char* shows;
    bool times_out;
};

// Halves go to the even neighbour: 1.5 and 2.5 both show 2, while 3.5 shows 4. The timeout goes
// with the rounded value, so 0.5 shows 0 and ends the run with half a second left, and 0.51 shows
// 1 and goes on. A negative rest is not clamped: -0.7 shows -1.
TEST_F(PassengerHudTest, CountdownShowsTheNearestWholeSecondHalvesToEven) {
    const RoundingCase cases[] = {
        {0.5f, "0 s", true},  {0.51f, "1 s", false},   {1.5f, "2 s", false},  {2.5f, "2 s", false},
        {3.5f, "4 s", false}, {99.5f, "100 s", false}, {-0.7f, "-1 s", true}, {0.49f, "0 s", true},
    };
    for (const RoundingCase& c : cases) {
        SCOPED_TRACE(c.left);
        load_run("");
        // Frozen time: the frame takes nothing off, so the HUD sees exactly `left`.
        engine().clock().set_time_scale(0);
        // Set only after load_run, because a starting HUD switches the countdown off.
        UIManager::leveltime = c.left;
        UIManager::timercheck = true;
        t.frames(1);
        EXPECT_EQ(text("Timer"), c.shows);
        EXPECT_EQ(shown("GameOver"), c.times_out);
    }
}

TEST_F(PassengerHudTest, CountdownRunsInGameTimeAndTimesOutStoppingTime) {
    UIManager::leveltime = 100;
    UIManager::timercheck = true;
    t.seconds(10);
    EXPECT_EQ(text("Timer"), "90 s");
    hud().pause();
    EXPECT_TRUE(shown("PauseDialog"));
    EXPECT_TRUE(audio_paused());
    // These seconds are stepped as frames while the time scale is 0, so no game time passes and
    // the label must not move.
    t.seconds(30);
    EXPECT_EQ(text("Timer"), "90 s") << "the pause freezes the countdown";
    hud().Resume();
    EXPECT_FALSE(shown("PauseDialog"));
    EXPECT_FALSE(audio_paused());
    EXPECT_EQ(engine().clock().time_scale(), 1);
    // 90 less 89 leaves 1. Rounding to whole seconds gives almost half a second of slack, so small
    // errors summed over many frames cannot change the text.
    t.seconds(89);
    EXPECT_EQ(text("Timer"), "1 s");
    EXPECT_FALSE(shown("GameOver"));
    t.seconds(1);
    EXPECT_EQ(text("Timer"), "0 s");
    EXPECT_TRUE(shown("GameOver"));
    EXPECT_EQ(engine().clock().time_scale(), 0);
    t.seconds(5);
    EXPECT_EQ(text("Timer"), "0 s") << "time stands still after the timeout";
}

// In each case unlock_after is the larger of unlock_before and levelno + 1: level 3 raises 2 or 3
// to 4, but leaves 5 alone.
struct CompletionCase {
    int levelno, unlock_before, unlock_after;
};

TEST_F(PassengerHudTest, CompletionPaysTheScoreAndAppliesTheUnlockRule) {
    const CompletionCase cases[] = {{3, 3, 4}, {3, 5, 5}, {3, 2, 4}, {12, 0, 13}};
    for (const CompletionCase& c : cases) {
        // Packs both inputs into one number for the failure message: level 3 with unlock 5 reads
        // 305.
        SCOPED_TRACE(c.levelno * 100 + c.unlock_before);
        load_run("");
        store().write(keys::kLevelno, c.levelno);
        store().write(keys::kUnlock, c.unlock_before);
        // Rewritten for each case so that payments do not add up across the loop: 200 + 150 must
        // give 350 every time.
        store().write(keys::kEarning, 200);
        store().write(keys::kScoresss, 150);
        store().write(keys::kPassengerPic, 3);
        hud().CompletedDia();
        EXPECT_EQ(store().read(keys::kEarning), 350);
        EXPECT_EQ(store().read(keys::kUnlock), c.unlock_after);
        EXPECT_TRUE(shown("CompleteDialog"));
        EXPECT_EQ(text("Scorecount"), "150");
        EXPECT_EQ(text("CompletedTime"), "3");
        EXPECT_EQ(engine().clock().time_scale(), 0);
        EXPECT_TRUE(audio_paused());
    }
}

// Ends a ride in each of the four ways, then fires all four events again, the first one included.
// The outcome, the dialog on screen, the earnings and the unlock must stay as the first event left
// them.
TEST_F(PassengerHudTest, TheFirstOutcomeOfARideIsFinal) {
    using Outcome = UIManager::Outcome;
    struct Case {
        const char* first;
        Outcome outcome;
        const char* shown;
    };
    // Completion stays last because it is the one case that pays and unlocks, and the loop does
    // not reset those two keys between cases.
    const Case cases[] = {{"timeout", Outcome::TimedOut, "GameOver"},
                          {"knocks", Outcome::Wrecked, "GameOverDialog"},
                          {"hit", Outcome::Wrecked, "GameOverDialog"},
                          {"complete", Outcome::Completed, "CompleteDialog"}};
    auto happen = [&](std::string_view what) {
        if (what == "timeout") {
            // 0.4 already rounds to 0, so one frame is enough for a timeout, even when an earlier
            // result has stopped time.
            UIManager::leveltime = 0.4f;
            UIManager::timercheck = true;
            t.frames(1);
        } else if (what == "knocks") {
            hud().GameOverDialogss();
        } else if (what == "hit") {
            hud().PassengerHit();
        } else {
            hud().CompletedDia();
        }
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.first);
        load_run("");
        store().write(keys::kLevelno, 3);
        store().write(keys::kScoresss, 50);
        hud().scoreanimationOn();
        happen(c.first);
        EXPECT_EQ(hud().outcome(), c.outcome);
        EXPECT_FALSE(shown("ScoreAnimation")) << "no +50 over a result";
        // Repeating "complete" after a completion is what would show a double payment, 100 instead
        // of 50.
        for (const char* then : {"timeout", "knocks", "hit", "complete"}) {
            happen(then);
        }
        EXPECT_EQ(hud().outcome(), c.outcome);
        for (const char* dialog : {"GameOver", "GameOverDialog", "CompleteDialog"}) {
            EXPECT_EQ(shown(dialog), std::string_view(dialog) == c.shown) << dialog;
        }
        bool completed = c.outcome == Outcome::Completed;
        EXPECT_EQ(store().read(keys::kEarning), completed ? 50 : 0) << "paid once, or never";
        EXPECT_EQ(store().read(keys::kUnlock), completed ? 4 : 0);
    }
}

// Levels from 12 up go to 1 and lower ones go up by one, which also covers stored values outside
// the range: 13 gives 1, 0 gives 1 and -3 gives -2.
TEST_F(PassengerHudTest, NextWrapsAfterTwelveAndReloadsTheRun) {
    t.write_scene("GamePlayss", R"({"format": 1, "objects": [{"name": "Reloaded"}]})");
    const std::pair<int, int> cases[] = {{12, 1}, {11, 12}, {1, 2}, {13, 1}, {0, 1}, {-3, -2}};
    for (auto [before, after] : cases) {
        load_run("");
        store().write(keys::kLevelno, before);
        hud().Next();
        EXPECT_FALSE(shown("Loading")) << "Next shows no loading overlay";
        t.frames(1);
        EXPECT_EQ(store().read(keys::kLevelno), after) << before;
        EXPECT_EQ(engine().scene_name(), "GamePlayss");
    }
}

TEST_F(PassengerHudTest, LeavingButtonsShowTheLoadingOverlayAndLoadTheirScene) {
    t.write_scene("GamePlayss", R"({"format": 1, "objects": []})");
    t.write_scene("MainMenu", R"({"format": 1, "objects": []})");
    t.write_scene("Vehicle Selection", R"({"format": 1, "objects": []})");
    // Member pointers let one loop call every leaving button on the HUD of its own fresh run.
    const std::pair<void (UIManager::*)(), const char*> cases[] = {
        {&UIManager::Restart, "GamePlayss"},
        {&UIManager::Reply, "GamePlayss"},
        {&UIManager::MainMenu, "MainMenu"},
        {&UIManager::Gerage, "Vehicle Selection"}};
    for (auto [operation, scene] : cases) {
        load_run("");
        (hud().*operation)();
        // Checked before the frame that switches scenes, since the overlay belongs to the scene
        // being left.
        EXPECT_TRUE(shown("Loading")) << scene;
        t.frames(1);
        EXPECT_EQ(engine().scene_name(), scene);
    }
}

TEST_F(PassengerHudTest, DeliveredPassengerIsCreatedByTheRecordedName) {
    const std::pair<const char*, const char*> cases[] = {{"Vorrik", "Dropped1"},
                                                         {"Tamsel", "Dropped2"},
                                                         {"Quenbo", "Dropped3"},
                                                         {"Lurdin", "Dropped4"}};
    for (auto [passenger, dropped] : cases) {
        load_run("");
        UIManager::charactorname = passenger;
        hud().ChacterDrop();
        EXPECT_TRUE(shown(dropped)) << passenger;
        // Counting by tag shows that exactly one passenger was created, which checking the
        // expected name alone would not.
        EXPECT_EQ(t.scene().count_with_tag("Charactor"), 1u);
    }
    // The name must match exactly: an empty name, a different case or a trailing space creates
    // nobody.
    for (const char* other : {"", "vorrik", "Vorrik "}) {
        load_run("");
        UIManager::charactorname = other;
        hud().ChacterDrop();
        EXPECT_EQ(t.scene().count_with_tag("Charactor"), 0u) << "'" << other << "'";
    }
}

}  // namespace
}  // namespace curbside::test
