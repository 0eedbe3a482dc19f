// Clips in game time: speed, normalised position and playing backward; the animator's
// parameters choosing its state; switching either off stops it where it stands.
#include <gtest/gtest.h>

#include "engine/anim/animation.h"
#include "engine/engine_setup.h"
#include "support/test_engine.h"

namespace curbside::test {
namespace {

// A door leaf that turns 0 -> 90 degrees over 2 s, and a barrier arm that swings.
constexpr const char* kScene = R"({"format": 1, "objects": [
  {"name": "Door", "components": [{"type": "Animation", "fields": {"clips": [
    {"name": "DoorOpen", "tracks": [{"path": "Leaf", "property": "position",
      "keys": [{"time": 0, "value": [0, 0, 0]}, {"time": 2, "value": [4, 0, 0]}]}]}]}}],
   "children": [{"name": "Leaf"}]},
  {"name": "Walker", "components": [{"type": "Animator", "fields": {
    "parameters": ["Move", "MoveFalse"],
    "conditions": ["", "Move", "MoveFalse"],
    "clips": [
      {"name": "Idle", "wrap": "loop", "tracks": [{"property": "position",
        "keys": [{"time": 0, "value": [0, 0, 0]}, {"time": 1, "value": [0, 0, 0]}]}]},
      {"name": "Walk", "wrap": "loop", "tracks": [{"property": "position",
        "keys": [{"time": 0, "value": [0, 0, 0]}, {"time": 1, "value": [0, 1, 0]}]}]},
      {"name": "Stand", "wrap": "once", "tracks": [{"property": "position",
        "keys": [{"time": 0, "value": [0, 2, 0]}, {"time": 1, "value": [0, 2, 0]}]}]}]}}]},
  {"name": "Gate", "components": [{"type": "Animator", "fields": {"clips": [
    {"name": "Open", "wrap": "once", "tracks": [{"path": "Arm", "property": "rotation",
      "keys": [{"time": 0, "value": [0, 0, 0]}, {"time": 1, "value": [0, 90, 0]}]}]}]}}],
   "children": [{"name": "Arm"}]}
]})";

// Each test starts one frame into kScene, with the door, its leaf and the walker already looked
// up. The pointers are borrowed from the scene that t holds, so they are only good while that
// scene stays loaded.
class AnimationTest : public ::testing::Test {
  protected:
    void SetUp() override {
        t.load_inline(kScene);
        t.frames(1);
        door = t.scene().find_named("Door")->get<Animation>();
        leaf = t.scene().find_named("Leaf");
        walker = t.scene().find_named("Walker")->get<Animator>();
    }
    TestEngine t;
    Animation* door = nullptr;
    Object* leaf = nullptr;
    Animator* walker = nullptr;
};

// Numbers for the door's clip: it lasts 2 s and moves Leaf from x 0 to x 4. At speed 2, half a
// second covers 1 s of clip, so the normalised time is 0.5 and x is 2. Another 0.6 s makes 2.2 s
// of clip, past the end.
TEST_F(AnimationTest, ClipPlaysAtItsSpeedAndRewindsAtTheEnd) {
    AnimationState* s = door->default_state();
    ASSERT_NE(s, nullptr);
    s->speed = 2;
    s->set_normalized_time(0);
    door->play();
    t.seconds(0.5);
    EXPECT_NEAR(s->normalized_time(), 0.5f, 0.01f);
    EXPECT_NEAR(leaf->local_position().x, 2, 0.05f);
    t.seconds(0.6);
    EXPECT_FALSE(door->is_playing());
    EXPECT_EQ(s->normalized_time(), 0) << "a clip played to its end rewinds";
    EXPECT_EQ(leaf->local_position().x, 4) << "and leaves its objects at the end pose";
}

// The position is set before play(), which must go on from there and not rewind. From the end at 2
// s, one second at speed -1 reaches 1 s of clip, normalised 0.5. The next 1.1 s passes the start,
// where the clip stops with the leaf back at x 0.
TEST_F(AnimationTest, NegativeSpeedPlaysBackwardFromWhereItStands) {
    AnimationState* s = door->default_state();
    s->set_normalized_time(1);
    s->speed = -1;
    door->play();
    t.seconds(1);
    EXPECT_NEAR(s->normalized_time(), 0.5f, 0.01f);
    EXPECT_NEAR(leaf->local_position().x, 2, 0.05f);
    t.seconds(1.1);
    EXPECT_FALSE(door->is_playing());
    EXPECT_EQ(leaf->local_position().x, 0);
}

TEST_F(AnimationTest, ClipStandsStillAtTimeScaleZeroAndWhenSwitchedOff) {
    door->play();
    t.seconds(0.5);
    // Half a second of a 2 s clip has brought the leaf to x 1. Frames still run at scale 0, but no
    // game time passes, so two more seconds must leave it there.
    t.engine().clock().set_time_scale(0);
    t.seconds(2);
    EXPECT_NEAR(leaf->local_position().x, 1, 0.05f);
    t.engine().clock().set_time_scale(1);
    // The time scale is back at 1 by now, so only the disabled component can be holding the leaf
    // still.
    door->set_enabled(false);
    t.seconds(1);
    EXPECT_NEAR(leaf->local_position().x, 1, 0.05f);
}

// Conditions pair with clips by index: the empty one with Idle, Move with Walk, MoveFalse with
// Stand. Walk lifts the object from y 0 to 1 in a second, hence y 0.5 after half of one.
TEST_F(AnimationTest, AnimatorParametersChooseTheState) {
    EXPECT_EQ(walker->current_state(), "Idle") << "the first clip is the entry state";
    walker->set_bool("Move", true);
    t.seconds(0.5);
    EXPECT_EQ(walker->current_state(), "Walk");
    EXPECT_NEAR(walker->object().local_position().y, 0.5f, 0.05f);
    walker->set_bool("Move", false);
    walker->set_bool("MoveFalse", true);
    t.frames(1);
    EXPECT_EQ(walker->current_state(), "Stand");
    // Walking again with MoveFalse still set: the earlier condition wins.
    walker->set_bool("Move", true);
    t.frames(1);
    // Both parameters are true here, and Walk comes before Stand in the list, so swapping the
    // clips in kScene would change this result.
    EXPECT_EQ(walker->current_state(), "Walk");
}

TEST_F(AnimationTest, AnimatorSwitchedOffStopsWhereItStands) {
    walker->set_bool("Move", true);
    t.seconds(0.25);
    // The height is read just before the switch-off and compared exactly afterwards, since even
    // one more animated frame would raise it.
    float y = walker->object().local_position().y;
    walker->set_enabled(false);
    t.seconds(0.5);
    EXPECT_EQ(walker->object().local_position().y, y);
    // Emptying the log first makes the count below cover the one set_bool call alone. The animator
    // is still disabled at that point, and the unknown name is reported all the same.
    t.engine().log().take_new();
    walker->set_bool("Jump", true);
    EXPECT_EQ(t.engine().log().take_new().size(), 1u) << "an unknown parameter is logged";
}

// A clip at its end holds its angle: the arm is not moved again frame after frame, but one
// turned by hand meanwhile is put back where the clip holds it.
TEST_F(AnimationTest, AHeldAngleMovesNothingUntilTheObjectIsTurnedByHand) {
    // Gate has no parameters, so its only clip starts by itself as the entry state. The clip lasts
    // 1 s, and 1.5 s puts the arm well into the hold.
    Object* arm = t.scene().find_named("Arm");
    t.seconds(1.5);
    Quat held = arm->local_rotation();
    EXPECT_NEAR(held.to_euler_degrees().y, 90, 0.01f);
    // The revision would show a write even if it stored an equal rotation, which comparing angles
    // could not.
    uint64_t revision = arm->transform_revision();
    t.frames(5);
    EXPECT_EQ(arm->transform_revision(), revision) << "a held angle is no move";
    // Turning the arm from outside makes its rotation differ from the held one, which is what the
    // animator has to notice on the next frame.
    arm->set_local_rotation(Quat::identity());
    t.frames(1);
    EXPECT_TRUE(arm->local_rotation() == held) << "put back, bit for bit";
}

}  // namespace
}  // namespace curbside::test
