// The hurdle judge and the HUD together: what a contact does to the car, the progress keys,
// the blinking hurdle and the dialogs, on the fixed clock.
#include <gtest/gtest.h>

#include <algorithm>

#include "engine/anim/animation.h"
#include "engine/audio/audio.h"
#include "engine/physics/physics.h"
#include "engine/physics/vehicle.h"
#include "engine/ui/ui.h"
#include "parking/hud_fixture.h"
#include "parking/shipped_course.h"
#include "props/up_down_barrier.h"

namespace curbside::test {
namespace {

// Checks the rules of one attempt by handing the judge contacts and counting frames, sixty to the
// second. The judge freezes the car and settles the outcome at the contact; the result dialog
// follows after 120 frames for a completion and 240 for a hurdle, so many tests look one frame
// before and again when it is due. Tests with several cases call SetUp for a new judge and write
// the store keys again. The last test leaves the small level and drives a real car on a shipped
// course.
TEST_F(HudTest, NotHurdleIsIgnoredAndAnUntaggedObjectIsAHurdle) {
    touch("Ground");
    // Five seconds is longer than the four a hurdle takes to fail, so a delayed failure would show
    // here too.
    t.frames(300);
    EXPECT_FALSE(t.named("Car").get<Rigidbody>()->is_kinematic());
    EXPECT_FALSE(shown("faileddialog"));
    touch("Cone");
    EXPECT_TRUE(t.named("Car").get<Rigidbody>()->is_kinematic()) << "frozen at once";
    // The whole list is compared, so this also proves that touching Ground logged nothing. A
    // hurdle contact logs the name of the object touched.
    EXPECT_EQ(t.engine().log().take_new(), std::vector<std::string>{"Cone"});
}

TEST_F(HudTest, FirstCompletionOfLevelOneUnlocksTwoAndPaysTwoHundred) {
    // Only the level number is set; "unlock" and "earning" stay as a new engine has them.
    t.store().write("Levelno", 1);
    touch("Target");
    EXPECT_EQ(t.store().read("unlock"), 2) << "recorded at the contact";
    // This is the first half of the pay, for finishing the newest unlocked level. The other 100
    // comes when the dialog opens.
    EXPECT_EQ(t.store().read("earning"), 100);
    EXPECT_TRUE(t.named("Car").get<Rigidbody>()->is_kinematic());
    // 119 frames is just under 2 s, and the next frame completes it.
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
        // At sixty frames a second, 84, 114 and 144 are the three arrival times given above. Each
        // flight lasts 54 frames, or 0.9 s.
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
    // Only a level equal to "unlock" raises it and earns the extra 100. Level 5 with 9 unlocked
    // stays at 9 and gets 100, while level 9 with 9 unlocked moves it to 10 and gets 200.
    for (const Case& c : {Case{1, 2, 2, 100}, Case{5, 9, 9, 100}, Case{9, 9, 10, 200}}) {
        // A judge keeps its first outcome, so each case needs a newly loaded car.
        SetUp();
        t.store().write("Levelno", c.level);
        t.store().write("unlock", c.unlock);
        t.store().write("earning", 0);
        touch("Target");
        // One frame more than the 120 the dialog needs, so its hundred has been paid.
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
    // The colour changes every 30 frames. The samples fall at frames 46, 76 and so on up to 226,
    // about the middle of each step, with white on the odd ones.
    for (int half = 1; half <= 7; ++half) {
        t.frames(30);
        EXPECT_EQ(colour("Cone"), half % 2 ? Color::white() : Color::red()) << half * 0.5 << " s";
        EXPECT_FALSE(shown("faileddialog"));
    }
    // 226 and 13 make 239 frames, one short of the 240 that are 4 s.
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
    // The clip name comes from the buzzerSound field of the car in the level.
    EXPECT_EQ(played.front().clip, "buzzer");
    // It goes on blinking behind the dialog.
    Color before = colour("Cone");
    // Half a second is one step of the blinking, so whichever colour it had, it must now have the
    // other.
    t.frames(30);
    EXPECT_NE(colour("Cone"), before);
}

// RedPost has exactly the colour of Color::red(), so a first step to red would leave the contact
// invisible for half a second.
TEST_F(HudTest, AHurdleThatIsRedAlreadyTurnsWhiteFirst) {
    touch("RedPost");
    t.frames(1);
    EXPECT_EQ(colour("RedPost"), Color::white());
}

TEST_F(HudTest, APauseDuringTheWaitDelaysTheFailureByThePause) {
    touch("Cone");
    // One second of the four is used up before the pause.
    t.frames(60);
    hud().pause();
    EXPECT_EQ(t.engine().clock().time_scale(), 0);
    EXPECT_TRUE(shown("pausedialog"));
    Color held = colour("Cone");
    // Frames go on running here, but at time scale 0 they add no game time to the wait.
    t.frames(300);  // five seconds of pause
    EXPECT_EQ(colour("Cone"), held) << "the blinking halts";
    EXPECT_FALSE(shown("faileddialog"));
    hud().resume();
    EXPECT_EQ(t.engine().clock().time_scale(), 1);
    EXPECT_FALSE(shown("pausedialog"));
    // With the 60 frames before the pause this makes 239. The 300 paused frames don't count.
    t.frames(179);
    EXPECT_FALSE(shown("faileddialog"));
    t.frames(2);
    EXPECT_TRUE(shown("faileddialog")) << "4 s of game time in all";
}

// The first outcome of an attempt holds: a second hurdle, the completion object after a
// hurdle, or a hurdle (a sweeping arm) after the car parked changes nothing: one dialog,
// one interstitial, no second buzzer, the blinking stays where it began.
TEST_F(HudTest, TheFirstOutcomeHoldsWhateverTouchesTheCarAfterIt) {
    Object& ads = t.scene().create_object("Ads");
    // SetUp reloads the scene for each case. Without this mark the object would go with the old
    // scene and the manager reference below would dangle.
    ads.mark_survives_loads();
    auto& manager = ads.add<FakeAdManager>();
    struct Case {
        const char* first;
        const char* then;
        const char* dialog;
        const char* other;
        int earning;  // from 0, level 3 with "unlock" 3
    };
    // The second contacts cover a hurdle, the completion object and a barrier arm. Level 3 equals
    // "unlock", so the cases that begin with Target earn the full 200.
    for (const Case& c : {Case{"Cone", "OtherCone", "faileddialog", "comdialog", 0},
                          Case{"Cone", "Target", "faileddialog", "comdialog", 0},
                          Case{"Target", "Boom", "comdialog", "faileddialog", 200},
                          Case{"Target", "Cone", "comdialog", "faileddialog", 200}}) {
        SetUp();
        manager.interstitials = 0;
        t.store().write("Levelno", 3);
        t.store().write("unlock", 3);
        t.store().write("earning", 0);
        // SetUp empties the log but not the list of played clips, so sounds of the previous case
        // would be counted in this one.
        t.engine().subsystem<AudioSystem>().take_played();
        touch(c.first);
        // One second lies inside both waits, so the second contact arrives while the first result
        // is still pending.
        t.frames(60);
        touch(c.then);
        EXPECT_TRUE(t.named("Sweeper").get<Animator>()->enabled()) << c.then << " stops nothing";
        t.frames(31);
        EXPECT_NE(colour("OtherCone"), Color::red()) << c.then << " does not blink";
        // Ten more seconds outlast either wait, which gives a wrong second dialog time to open.
        t.frames(600);
        EXPECT_TRUE(shown(c.dialog)) << c.first << " then " << c.then;
        EXPECT_FALSE(shown(c.other)) << c.first << " then " << c.then;
        auto log = t.engine().log().take_new();
        // The sum counts both kinds of result, so it is 1 only if one outcome was announced, once.
        EXPECT_EQ(count_log(log, "Failed") + count_log(log, "level completed"), 1)
            << c.first << " then " << c.then;
        EXPECT_EQ(count_log(log, c.then), 0) << "the second contact is not even logged";
        EXPECT_EQ(manager.interstitials, 1) << c.first << " then " << c.then;
        EXPECT_EQ(t.store().read("earning"), c.earning) << c.first << " then " << c.then;
        // Earnings are above zero only in the completion cases, and those are the ones that move
        // "unlock" from 3 to 4.
        EXPECT_EQ(t.store().read("unlock"), c.earning ? 4 : 3) << c.first << " then " << c.then;
        EXPECT_LE(t.engine().subsystem<AudioSystem>().take_played().size(), 1u) << "one buzzer";
    }
}

TEST_F(HudTest, BarriersStopWhenTouched) {
    t.frames(30);
    // Boom carries the Barrier tag but the Animator sits on its parent, Sweeper, so the stop has
    // to reach up the hierarchy.
    touch("Boom");
    EXPECT_FALSE(t.named("Sweeper").get<Animator>()->enabled());
    float before = t.named("Sweeper").rotation().yaw_degrees();
    // The clip turns 90 degrees in 4 s, so an arm still running would be far from its old yaw
    // after this second.
    t.frames(60);
    EXPECT_FLOAT_EQ(t.named("Sweeper").rotation().yaw_degrees(), before);

    // The contact with Boom has already decided this attempt, and the judge would ignore Blocker
    // without a reload.
    SetUp();
    touch("Blocker");
    EXPECT_FALSE(t.named("Blocker").get<UpDownBarrier>()->enabled());
    EXPECT_FALSE(t.named("Blocker2").get<UpDownBarrier>()->enabled()) << "every one of them";
}

// Off the edge of the course the car would fall for ever: with no ground under it, or far
// below its start, it freezes and the level fails at once, saying why.
TEST_F(HudTest, ACarThatLeavesTheCourseFailsAtOnceWithItsOwnReason) {
    Object& ads = t.scene().create_object("Ads");
    ads.mark_survives_loads();
    auto& manager = ads.add<FakeAdManager>();
    // Each place breaks one rule. The ground reaches 100 to either side, so x 150 has nothing
    // beneath it. At y -20 the ground is still below, its top at -49.5, but the car is 21 under
    // its start.
    for (Vec3 away : {Vec3{150, 1, 0}, Vec3{0, -20, 0}}) {
        SetUp();
        manager.interstitials = 0;
        t.frames(30);
        EXPECT_FALSE(shown("faileddialog")) << "over the ground nothing happens";
        t.named("Car").set_position(away);
        // A single frame is enough, because this failure has no wait like the hurdle's four
        // seconds.
        t.frames(1);
        EXPECT_TRUE(t.named("Car").get<Rigidbody>()->is_kinematic()) << away.x << " " << away.y;
        EXPECT_TRUE(shown("faileddialog")) << "at once";
        EXPECT_EQ(t.named("failReason").get<Text>()->text, "Off the course");
        // The car stays off the course all this time, so a judge that reported it again would show
        // up in the counts below.
        t.frames(600);
        auto log = t.engine().log().take_new();
        EXPECT_EQ(count_log(log, "off the course"), 1);
        EXPECT_EQ(count_log(log, "Failed"), 1);
        EXPECT_EQ(manager.interstitials, 1);
    }
    SetUp();
    touch("Cone");
    // One frame past the hurdle's 4 s, so the dialog is open and its text can be judged.
    t.frames(241);
    EXPECT_EQ(t.named("failReason").get<Text>()->text, "") << "a hurdle needs no reason";
}

// "Show me": the autopilot's parking pays nothing and unlocks nothing, opens no dialog and
// asks for no ad; 2 s later the player gets the course back from its start.
TEST_F(HudTest, ACourseParkedByTheAutopilotPaysNothingAndComesBackToThePlayer) {
    Object& ads = t.scene().create_object("Ads");
    ads.mark_survives_loads();
    auto& manager = ads.add<FakeAdManager>();
    t.store().write("Levelno", 3);
    t.store().write("unlock", 3);
    t.store().write("earning", 50);
    // This has to come before the contact, since the contact is where a player's completion would
    // be recorded and paid.
    judge().drivenByAutopilot();
    touch("Target");
    EXPECT_TRUE(t.named("Car").get<Rigidbody>()->is_kinematic());
    t.frames(119);
    EXPECT_EQ(t.engine().scene_name(), "gameplay");
    t.frames(2);
    // The 2 s are over and the level has been loaded again. This frame lets the new HUD start,
    // which brings back pauseButton.
    t.frames(1);
    // Level 3 equals "unlock" here, so the same parking by a player would have raised it to 4 and
    // added 200.
    EXPECT_EQ(t.store().read("unlock"), 3);
    EXPECT_EQ(t.store().read("earning"), 50);
    EXPECT_EQ(manager.interstitials, 0);
    auto log = t.engine().log().take_new();
    EXPECT_EQ(count_log(log, "your turn"), 1);
    EXPECT_EQ(count_log(log, "level completed"), 0);
    EXPECT_FALSE(shown("comdialog"));
    // judge() finds the car of the reloaded scene, not the one marked above.
    EXPECT_FALSE(judge().driven_by_autopilot()) << "a fresh car, the player's to drive";
    EXPECT_FALSE(t.named("Car").get<Rigidbody>()->is_kinematic());
    EXPECT_TRUE(shown("pauseButton"));
}

TEST_F(HudTest, NextAdvancesTheLevelAndWrapsAfterThirty) {
    for (auto [from, to] : {std::pair{29, 30}, std::pair{30, 1}, std::pair{1, 2}}) {
        t.store().write("Levelno", from);
        // The HUD is looked up in every round because next() loads the scene again and the
        // previous one is gone.
        hud().next();
        t.frames(1);
        EXPECT_EQ(t.store().read("Levelno"), to);
        EXPECT_EQ(t.engine().scene_name(), "gameplay");
        // Gives the newly loaded HUD its start before the next round uses it.
        t.frames(1);
    }
}

TEST_F(HudTest, RestartFromThePauseComesBackAtTimeScaleOne) {
    hud().pause();
    // Time still stands at this point, so the reload can't depend on game time passing.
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
    t.frames(241);
    EXPECT_EQ(manager.interstitials, 1);
    SetUp();
    t.store().write("Levelno", 2);
    touch("Target");
    t.frames(121);
    // The count is not reset between the halves, so 2 means one request for the failure and one
    // for the completion.
    EXPECT_EQ(manager.interstitials, 2);
}

// The component type is registered but no object carries it, so the HUD's request finds nobody and
// must not hold up the dialog.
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
    // A listener is registered together with a component that owns it. The AudioSource serves only
    // as that owner and plays no part in the result.
    judge().on_result(ear.add<AudioSource>(), [&](ParkingResult r) { heard.push_back(r); });
    Object& gone = t.scene().create_object("Gone");
    int heard_by_gone = 0;
    judge().on_result(gone.add<AudioSource>(), [&](ParkingResult) { ++heard_by_gone; });
    t.scene().destroy_deferred(&gone);
    // The destruction is deferred, so a frame must pass before the contact for the object to be
    // really gone.
    t.frames(1);

    t.store().write("Levelno", 1);
    touch("Target");
    t.frames(120);
    EXPECT_TRUE(shown("comdialog"));
    EXPECT_EQ(heard, std::vector<ParkingResult>{ParkingResult::Completed});
    // Five further seconds, in which a repeated announcement would pay or log a second time.
    t.frames(300);
    EXPECT_EQ(t.store().read("earning"), 200) << "paid once, 100 of it at the contact";
    EXPECT_EQ(count_log(t.engine().log().take_new(), "level completed"), 1);
    EXPECT_EQ(heard_by_gone, 0) << "a destroyed listener hears nothing";

    // Ear was not marked to survive loads and the judge is new, so the second half observes the
    // HUD alone.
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
    // The load happens in the frame after the request, not inside mainMenu().
    t.frames(1);
    EXPECT_EQ(t.engine().scene_name(), "MainMenu");
}

// A real car driven off the ground of a shipped course (the land around it taken away) fails
// on the very frame that its middle has no ground under it: while it still stands on its
// wheels the judge does not look, and that must never make it late, whichever way it goes.
TEST(OffTheCourseTest, TheCarFailsOnTheFrameItsMiddleLeavesTheGround) {
    struct Way {
        const char* name;
        // Every way leads towards the edge on the positive x side. At -90 the car faces away from
        // it and reverses over.
        float yaw;  // degrees from the course's forward
        float throttle, steer;
        bool corner;
    };
    const Way ways[] = {
        {"straight over the edge", 90, 1, 0, false},
        {"at an angle, turning", 60, 1, 0.1f, false},
        {"backing over the edge", -90, -1, 0, false},
        {"over a corner", 45, 1, 0, true},
    };
    for (const Way& way : ways) {
        ShippedCourse course(30);
        ASSERT_EQ(course.error, "");
        Object* car = course.car();
        Object* ground = course.named("Ground");
        // Leaves the car and the ground, each with its children, as the only active colliders, so
        // beyond the edge a downward ray has nothing else to hit.
        for (Object* o : course.engine->scene().objects()) {
            bool keep = false;
            // Walks up through the parents, because a wheel or other part belongs to the car
            // through an ancestor.
            for (Object* a = o; a; a = a->parent()) {
                keep = keep || a == car || a == ground;
            }
            if (!keep && o->active() && o->get<Collider>()) {
                o->set_active(false);
            }
        }
        // The ground's scale is taken as its size, which holds for a mesh one unit wide that is
        // not rotated.
        Vec3 middle = ground->position(), size = ground->lossy_scale();
        float edge = middle.x + size.x / 2;
        // Starts 5 units inside the x edge. For the corner it is also 5 inside the z edge, so a
        // heading of 45 degrees meets both together.
        car->set_position({edge - 5, 0.05f, way.corner ? middle.z + size.z / 2 - 5 : middle.z});
        car->set_rotation(Quat::from_euler_degrees({0, way.yaw, 0}));
        // Lets the car settle on its wheels, and the check below makes sure that this alone
        // decides nothing.
        course.app->run_frames(30);
        auto& judge = *car->get<DetectCarCollusion>();
        auto& controller = *car->get<CarController>();
        auto& world = course.engine->subsystem<PhysicsWorld>();
        ASSERT_FALSE(judge.decided()) << way.name;
        for (int frame = 0; frame < 600 && !judge.decided(); ++frame) {
            // The input is set again before every frame, so the throttle and steering hold for the
            // whole run.
            controller.set_input({way.throttle, 0, way.steer, false});
            course.app->run_frame();
            // Starts a little above the car's position, so that a position level with the surface
            // still finds the ground. It uses the judge's own search depth, so both look equally
            // far down.
            bool ground_under = world
                                    .raycast(car->position() + Vec3{0, 0.1f, 0}, {0, -1, 0},
                                             DetectCarCollusion::kGroundSearch)
                                    .has_value();
            // Compared in both directions on every frame: deciding while ground is still under the
            // middle fails here, and so does deciding one frame late.
            ASSERT_EQ(judge.decided(), !ground_under) << way.name << ", frame " << frame;
        }
        // The loop also ends after 600 frames, so this rules out a car that never reached the
        // edge.
        EXPECT_TRUE(judge.decided()) << way.name;
        const auto& log = course.engine->log().lines();
        EXPECT_EQ(std::count(log.begin(), log.end(), "off the course"), 1) << way.name;
    }
}

}  // namespace
}  // namespace curbside::test
