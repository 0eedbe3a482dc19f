// Easing curves against Penner's reference values, and moves to markers in game time.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/anim/tween.h"
#include "engine/engine_setup.h"
#include "support/test_engine.h"

namespace curbside::test {
namespace {

// One row of the table: the curve, the time put in, and the value expected out.
struct Reference {
    Ease curve;
    float t;
    float value;
};

// Some rows check each other: InBounce at 0.25 is 1 minus OutBounce at 0.75, or 1 - 0.97265625 =
// 0.02734375. Values above 1, such as OutElastic's 1.25 at 0.1, are intended overshoot, so ease()
// must not clamp its result.
TEST(EaseTest, CurvesMatchTheReferenceValues) {
    const Reference table[] = {
        {Ease::OutBounce, 0.1f, 0.075625f},     {Ease::OutBounce, 0.25f, 0.47265625f},
        {Ease::OutBounce, 0.5f, 0.765625f},     {Ease::OutBounce, 0.75f, 0.97265625f},
        {Ease::InBounce, 0.25f, 0.02734375f},   {Ease::InBounce, 0.5f, 0.234375f},
        {Ease::InBounce, 0.9f, 0.924375f},      {Ease::InCirc, 0.25f, 0.0317542f},
        {Ease::InCirc, 0.5f, 0.1339746f},       {Ease::InCirc, 0.9f, 0.5641101f},
        {Ease::InOutElastic, 0.1f, 0.0003392f}, {Ease::InOutElastic, 0.25f, 0.0119694f},
        {Ease::InOutElastic, 0.5f, 0.5f},       {Ease::InOutElastic, 0.75f, 0.9880306f},
        {Ease::OutElastic, 0.1f, 1.25f},        {Ease::OutElastic, 0.25f, 0.9116117f},
        {Ease::OutBack, 0.5f, 1.0876975f},      {Ease::InOutQuad, 0.25f, 0.125f},
        {Ease::OutCubic, 0.5f, 0.875f},         {Ease::InSine, 0.5f, 0.2928932f},
    };
    for (const Reference& r : table) {
        // The tolerance leaves room for float rounding and for table values written to seven
        // decimals, and for little else.
        EXPECT_NEAR(ease(r.curve, r.t), r.value, 2e-6f) << ease_name(r.curve) << "(" << r.t << ")";
    }
}

// The ends matter because a move built on a curve must begin exactly at its start and finish at
// its marker, even when the curve overshoots in between.
TEST(EaseTest, EveryCurveRunsFromZeroToOneWithoutJumps) {
    for (Ease curve : all_eases()) {
        EXPECT_NEAR(ease(curve, 0), 0, 1e-6f) << ease_name(curve);
        EXPECT_NEAR(ease(curve, 1), 1, 1e-6f) << ease_name(curve);
        // Across the bounce curves' breakpoints and the in-out curves' middle the value
        // moves only as far as its slope allows.
        for (float t : {1 / 2.75f, 2 / 2.75f, 2.5f / 2.75f, 0.5f, 1 - 1 / 2.75f}) {
            // The two samples lie 2e-5 apart, so the 0.01 allowance passes a slope of up to 500
            // and still catches pieces of a curve that do not meet.
            float step = 1e-5f;
            EXPECT_NEAR(ease(curve, t - step), ease(curve, t + step), 0.01f)
                << ease_name(curve) << " at " << t;
        }
    }
}

// The ease prefix is optional and letter case does not matter; an unknown name gives an empty
// result and not some default curve.
TEST(EaseTest, NamesInEitherSpellingFindTheirCurve) {
    EXPECT_EQ(ease_from_name("easeOutBounce"), Ease::OutBounce);
    EXPECT_EQ(ease_from_name("inoutelastic"), Ease::InOutElastic);
    EXPECT_EQ(ease_from_name("InCirc"), Ease::InCirc);
    EXPECT_FALSE(ease_from_name("wobble"));
}

// Button to Marker is a move of (100, 450, 0), and Other to OtherMarker one of 90 in y. The
// expected positions below are fractions of these distances.
class TweenTest : public ::testing::Test {
  protected:
    void SetUp() override {
        t.load_inline(R"({"format": 1, "objects": [
            {"name": "Button", "position": [0, -400, 0]},
            {"name": "Marker", "position": [100, 50, 0]},
            {"name": "Other", "position": [10, 0, 0]},
            {"name": "OtherMarker", "position": [10, 90, 0]}]})");
        button = t.scene().find_named("Button");
        marker = t.scene().find_named("Marker");
    }
    TestEngine t;
    Object* button = nullptr;
    Object* marker = nullptr;
};

TEST_F(TweenTest, MoveWaitsItsDelayThenFollowsTheCurveAndStaysAtTheMarker) {
    TweenToMarker(button, marker, Ease::InOutElastic, 0.9f, 0.5);
    // Thirty frames make up the 0.5 s delay. The button must not have moved after 29, and the
    // curve's own time counts from the thirtieth.
    t.frames(29);
    EXPECT_EQ(button->position(), Vec3(0, -400, 0)) << "still waiting its delay";
    t.frames(1);
    t.seconds(0.45);  // half the way through the curve
    // InOutElastic gives 0.5 at its middle, so y is -400 + 225 = -175. The curve is steep there,
    // hence the wide tolerance.
    EXPECT_NEAR(button->position().y, -400 + 450 * 0.5f, 1.0f);
    t.seconds(0.45);
    EXPECT_NEAR(distance(button->position(), {100, 50, 0}), 0, 0.05f) << "arrived at 1.4 s";
    t.seconds(1);
    EXPECT_EQ(button->position(), Vec3(100, 50, 0));
    // A finished move leaves the system's list, while the button keeps the marker's position
    // without anything holding it there.
    EXPECT_EQ(t.engine().subsystem<TweenSystem>().running(), 0u);
}

TEST_F(TweenTest, TheMarkerIsTakenWhereItStandsAtTheCall) {
    ObjectRef button_field = button, marker_field = marker;  // as a component holds them
    TweenToMarker(button_field, marker_field, Ease::Linear, 0.5f, 0);
    // The marker moves before any frame has run, so a tween that read its target on the first step
    // would already go to the wrong place.
    marker->set_position({-500, 0, 0});
    t.seconds(1);
    EXPECT_EQ(button->position(), Vec3(100, 50, 0));
}

TEST_F(TweenTest, DelayAndMotionStandStillAtTimeScaleZero) {
    // The delay in whatever number type the caller has: int, float, double.
    TweenToMarker(button, marker, Ease::Linear, 1.0f, 1);
    // This move ends at 0.5 + 1 = 1.5 s, while the button, with its 1 s delay, is then half way at
    // x 50. One run of 1.5 s thus checks a running move and a finished one side by side.
    TweenToMarker(t.scene().find_named("Other"), t.scene().find_named("OtherMarker"), Ease::Linear,
                  1.0f, 0.5f);
    t.engine().clock().set_time_scale(0);
    // Five seconds would outlast both delays and both moves if either counted real time.
    t.seconds(5);
    EXPECT_EQ(button->position(), Vec3(0, -400, 0));
    EXPECT_EQ(t.scene().find_named("Other")->position(), Vec3(10, 0, 0));
    t.engine().clock().set_time_scale(1);
    t.seconds(1.5);
    EXPECT_NEAR(button->position().x, 50, 1.0f) << "half way through after its 1 s delay";
    EXPECT_NEAR(t.scene().find_named("Other")->position().y, 90, 1e-3f) << "both ran at once";
}

// A leg takes the full 0.5 s, so there and back takes 1 s.
TEST_F(TweenTest, PingPongSwingsBetweenTheStartAndTheMarkerOneLegPerDuration) {
    TweenToMarker(button, marker, Ease::InCirc, 0.5f, 0, TweenLoop::PingPong);
    t.seconds(0.5);
    EXPECT_NEAR(button->position().x, 100, 0.1f);
    t.seconds(0.5);
    EXPECT_NEAR(button->position().x, 0, 0.1f) << "back at the start after two legs";
    t.seconds(0.25);
    // A quarter second into the third leg is half its time, and InCirc gives about 0.134 there, so
    // x is about 13.4. The new leg follows the curve from the start again.
    EXPECT_NEAR(button->position().x, 100 * ease(Ease::InCirc, 0.5f), 0.5f);
    t.engine().clock().set_time_scale(0);
    Vec3 held = button->position();
    t.seconds(3);
    EXPECT_EQ(button->position(), held);
    EXPECT_EQ(t.engine().subsystem<TweenSystem>().running(), 1u) << "a ping-pong never ends";
}

TEST_F(TweenTest, ADestroyedObjectEndsItsMoveAndMissingObjectsAreLogged) {
    TweenToMarker(button, marker, Ease::Linear, 1.0f, 0);
    // Destruction is deferred, so frames have to run before the object is gone and its move
    // dropped. After that only the count is checked, as button no longer points to a live object.
    t.scene().destroy_deferred(button);
    t.frames(2);
    EXPECT_EQ(t.engine().subsystem<TweenSystem>().running(), 0u);
    // The log is emptied so that the single line counted below is the one about the missing
    // object.
    t.engine().log().take_new();
    TweenToMarker(nullptr, marker, Ease::Linear, 1.0f, 0);
    EXPECT_EQ(t.engine().log().take_new().size(), 1u);
}

}  // namespace
}  // namespace curbside::test
