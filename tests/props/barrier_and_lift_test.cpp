// The timed barrier's fixed timetable and the lift that stops at the platform's height and
// comes back down once nothing is on it.
#include <gtest/gtest.h>

#include "parking/parking_fixture.h"
#include "props/lift.h"
#include "props/up_down_barrier.h"

namespace curbside::test {
namespace {

class BarrierTest : public ::testing::Test {
  protected:
    void SetUp() override {
        t.load_inline(R"({"format": 1, "objects": [
            {"name": "Gate", "tag": "UpDownBarrier", "position": [0, 2, 0],
             "components": [{"type": "UpDownBarrier", "fields": {"speed": 0.5}}]}]})");
        barrier = t.named("Gate").get<UpDownBarrier>();
    }
    ParkingEngine t;
    UpDownBarrier* barrier = nullptr;
};

TEST_F(BarrierTest, GoesDownRestsFourSecondsAndComesBackUp) {
    EXPECT_EQ(barrier->isMovingDown, 0) << "phase 0 until the first frame";
    // The start hook and the first move both come in frame 1, and a phase change takes
    // effect after that frame's move: 100 frames down, 240 at rest, 99 up, then down again.
    const float step = 0.5f / 60;
    struct Step {
        long frames;
        int phase;
        float height;
    };
    const Step steps[] = {
        {1, 1, 2.0f - step},         {99, 2, 2.0f - 100 * step},  // about 1.65 s at 0.5 per second
        {239, 2, 2.0f - 100 * step}, {1, 3, 2.0f - 100 * step},   // 4 s of rest at the bottom
        {99, 1, 2.0f - step},  // up for 1.65 s, then straight down again
        {1, 1, 2.0f - 2 * step},
    };
    long frame = 0;
    for (const Step& s : steps) {
        t.frames(s.frames);
        frame += s.frames;
        EXPECT_EQ(barrier->isMovingDown, s.phase) << "frame " << frame;
        EXPECT_NEAR(t.height("Gate"), s.height, 1e-3) << "frame " << frame;
    }
}

TEST_F(BarrierTest, StandsStillAtTimeScaleZeroAndWhenSwitchedOff) {
    t.frames(30);
    float h = t.height("Gate");
    t.engine().clock().set_time_scale(0);
    t.frames(600);
    EXPECT_EQ(barrier->isMovingDown, 1);
    EXPECT_FLOAT_EQ(t.height("Gate"), h);
    t.engine().clock().set_time_scale(1);

    // Switched off it freezes where it stands, but its timetable runs on.
    barrier->set_enabled(false);
    t.frames(100);
    EXPECT_FLOAT_EQ(t.height("Gate"), h);
    EXPECT_EQ(barrier->isMovingDown, 2);
}

class LiftTest : public ::testing::Test {
  protected:
    void load(float lift_height) {
        t.load_inline(R"({"format": 1, "objects": [
            {"name": "LiftTrigger", "components": [{"type": "LiftPlateform"}]},
            {"name": "Deck", "tag": "Lift", "position": [0, )" +
                      std::to_string(lift_height) + R"(, 0]},
            {"name": "Top", "tag": "Plateform", "position": [0, 3, 0]},
            {"name": "Car", "tag": "Player"}]})");
        t.frames(1);
        t.engine().log().take_new();
    }
    void enter() { deliver_contact(t.named("LiftTrigger"), t.named("Car"), Hook::TriggerEnter); }
    ParkingEngine t;
};

TEST_F(LiftTest, RisesAtOneAndAHalfPerSecondAndStopsWithinAStepAboveThePlatform) {
    load(0);
    enter();
    EXPECT_EQ(t.engine().log().take_new(), std::vector<std::string>{"Car on the board"});
    t.frames(60);
    EXPECT_NEAR(t.height("Deck"), 1.5f, 1e-3);
    t.frames(300);
    float top = t.height("Deck");
    EXPECT_GE(top, 3.0f);
    EXPECT_LT(top, 3.0f + 1.5f / 60 + 1e-4);
    EXPECT_FALSE(t.named("LiftTrigger").get<LiftPlateform>()->lift_moving_up());
}

TEST_F(LiftTest, AnEnterAboveThePlatformRaisesOneStepAndStops) {
    load(5);
    enter();
    t.frames(120);
    t.engine().log().take_new();
    EXPECT_NEAR(t.height("Deck"), 5.0f + 1.5f / 60, 1e-4);
    enter();
    EXPECT_EQ(t.engine().log().take_new(), std::vector<std::string>{"Car on the board"})
        << "every enter is logged";
}

TEST_F(LiftTest, AnEmptyLiftRestsAtTheTopThenComesBackDownToWhereItStarted) {
    load(0);
    enter();
    t.frames(150);  // up at 2 s, with the car still on board
    t.frames(600);
    EXPECT_GE(t.height("Deck"), 3.0f) << "an occupied lift stays up";
    deliver_contact(t.named("LiftTrigger"), t.named("Car"), Hook::TriggerExit);
    t.seconds(LiftPlateform::kReturnDelay - 0.1);
    EXPECT_GE(t.height("Deck"), 3.0f) << "it rests before it goes down";
    t.seconds(1.0);
    EXPECT_LT(t.height("Deck"), 3.0f - 0.5f * 1.5f);
    EXPECT_TRUE(t.named("LiftTrigger").get<LiftPlateform>()->lift_moving_down());
    t.seconds(3);
    EXPECT_FLOAT_EQ(t.height("Deck"), 0) << "it stops exactly where it started";
    EXPECT_FALSE(t.named("LiftTrigger").get<LiftPlateform>()->lift_moving_down());

    // Called again on the way down, it turns and rises.
    enter();
    deliver_contact(t.named("LiftTrigger"), t.named("Car"), Hook::TriggerExit);
    t.seconds(2.1);
    t.seconds(LiftPlateform::kReturnDelay + 1);
    float going_down = t.height("Deck");
    ASSERT_LT(going_down, 3.0f);
    enter();
    t.frames(10);
    EXPECT_GT(t.height("Deck"), going_down);
    EXPECT_TRUE(t.named("LiftTrigger").get<LiftPlateform>()->lift_moving_up());
}

TEST_F(LiftTest, ALiftLeftOnTheWayUpStillReachesThePlatformBeforeItReturns) {
    load(0);
    enter();
    t.frames(30);
    deliver_contact(t.named("LiftTrigger"), t.named("Car"), Hook::TriggerExit);
    t.seconds(1.6);
    EXPECT_GE(t.height("Deck"), 3.0f);
    t.seconds(LiftPlateform::kReturnDelay + 2.5);
    EXPECT_FLOAT_EQ(t.height("Deck"), 0);
}

TEST_F(LiftTest, HaltsAtTimeScaleZero) {
    load(0);
    enter();
    t.frames(30);
    float h = t.height("Deck");
    t.engine().clock().set_time_scale(0);
    t.frames(120);
    EXPECT_FLOAT_EQ(t.height("Deck"), h);
}

}  // namespace
}  // namespace curbside::test
