// The door that reverses from where it stands, lightning at its intervals, the spinner that
// turns per frame and the completion marker that the chassis alone shows.
#include <gtest/gtest.h>

#include "engine/anim/animation.h"
#include "engine/audio/audio.h"
#include "parking/parking_fixture.h"
#include "props/lightning.h"

namespace curbside::test {
namespace {

// Props are driven by hand-delivered contacts and whole frames, and their effect is read back from
// the scene. Each test loads a small inline JSON scene, steps the engine at 60 frames per second
// of game time, then checks a height, an angle or whether an object is active. Setting the time
// scale to zero separates the door and the lightning, which wait, from the spinner, which keeps
// turning with each frame.
class DoorTest : public ::testing::Test {
  protected:
    void SetUp() override {
        t.load_inline(R"({"format": 1, "objects": [
            {"name": "Door", "components": [
              {"type": "Animation", "fields": {"clip": "Open", "clips": [
                {"name": "Open", "wrap": "once", "tracks": [{"path": "Leaf", "property": "position",
                  "keys": [{"time": 0, "value": [0, 0, 0]}, {"time": 1, "value": [0, 3, 0]}]}]}]}},
              {"type": "Door", "fields": {"AnimSpeed": 1}}],
             "children": [{"name": "Leaf"}]},
            {"name": "Car", "tag": "Player"},
            {"name": "Cone"}]})");
        t.frames(1);
    }
    // The clip lifts the leaf by 3 in one second, so a frame is worth 0.05 and 30 frames of
    // opening give 1.5. The 0.06 tolerances allow about one frame of slip.
    float leaf() { return t.scene().find_named("Leaf")->position().y; }
    void enter(const char* who) {
        deliver_contact(t.named("Door"), t.named(who), Hook::TriggerEnter);
    }
    void leave(const char* who) {
        deliver_contact(t.named("Door"), t.named(who), Hook::TriggerExit);
    }
    ParkingEngine t;
};

TEST_F(DoorTest, OpensForThePlayerAndClosesFromFullyOpen) {
    enter("Cone");
    t.frames(30);
    EXPECT_FLOAT_EQ(leaf(), 0) << "only the player opens it";
    enter("Car");
    t.frames(30);
    EXPECT_NEAR(leaf(), 1.5f, 0.06f);
    // With the 30 frames before, this is 1.5 s for a 1 s clip, so the leaf must also hold its last
    // pose after the clip ends.
    t.frames(60);
    EXPECT_NEAR(leaf(), 3, 1e-4) << "open, and it stays open";
    leave("Car");
    t.frames(30);
    EXPECT_NEAR(leaf(), 1.5f, 0.06f) << "closing from fully open";
    t.frames(60);
    EXPECT_NEAR(leaf(), 0, 1e-4);
}

TEST_F(DoorTest, AnExitDuringTheOpeningReversesFromWhereItStands) {
    enter("Car");
    t.frames(24);  // 0.4 s: 40 % open
    float part = leaf();
    EXPECT_NEAR(part, 1.2f, 0.06f);
    leave("Car");
    t.frames(12);
    EXPECT_NEAR(leaf(), part - 0.6f, 0.06f) << "back down from 40 %, not from the top";
    // An enter during the closing starts the opening again from closed.
    enter("Car");
    // The leaf stood near 0.6 here. Resuming from there would give about 0.65 after one frame,
    // while a restart from closed gives 0.05.
    t.frames(1);
    EXPECT_NEAR(leaf(), 3.0f / 60, 0.01f);
}

TEST_F(DoorTest, StandsStillWhileGameTimeDoes) {
    enter("Car");
    t.frames(15);
    float h = leaf();
    t.engine().clock().set_time_scale(0);
    t.frames(60);
    EXPECT_FLOAT_EQ(leaf(), h);
}

class LightningTest : public ::testing::Test {
  protected:
    // The same text fills both dark bounds, which takes chance out of the dark interval. It goes
    // into the JSON unquoted, so it must read as a number.
    void load(const std::string& off) {
        t.load_inline(R"({"format": 1, "objects": [
            {"name": "Storm", "components": [{"type": "AudioSource", "fields": {"playOnAwake": false}},
              {"type": "Lightning", "fields": {"offMin": )" +
                      off + R"(, "offMax": )" + off + R"(, "onMin": 0.05, "onMax": 0.1,
               "lightning": {"ref": "bolt"}, "Thunder": ["thunder1", "thunder2", "thunder3"]}}],
             "children": [{"id": "bolt", "name": "lightning", "active": false}]}]})");
    }
    // The bolt is reached through its parent because it starts inactive, and the marker test below
    // relies on find_named giving null for an inactive object.
    bool lit() {
        Object* bolt = t.scene().find_named("Storm")->child(0);
        return bolt->active_self();
    }
    ParkingEngine t;
};

TEST_F(LightningTest, EqualDarkBoundsGiveExactlyThatDarkIntervalBetweenFlashes) {
    load("3");
    std::vector<long> on_frames, off_frames;
    // Starting from unlit makes the first recorded change a flash's start, so on_frames[i] and
    // off_frames[i] belong to the same flash.
    bool was = false;
    for (long f = 1; f <= 60 * 20; ++f) {
        t.frames(1);
        bool now = lit();
        if (now && !was) {
            on_frames.push_back(f);
        } else if (!now && was) {
            off_frames.push_back(f);
        }
        was = now;
    }
    // A cycle takes at most about 180 + 127 = 307 frames, so the third flash starts by about frame
    // 180 + 2 * 307 = 794 of the 1200.
    ASSERT_GE(on_frames.size(), 3u);
    EXPECT_NEAR(on_frames[0], 180, 1) << "the first flash after 3 s of dark";
    for (size_t i = 0; i + 1 < on_frames.size() && i < off_frames.size(); ++i) {
        long flash = off_frames[i] - on_frames[i];
        EXPECT_GE(flash, 18) << "0.3 s at least";
        EXPECT_LE(flash, 127) << "2.1 s at most";
        EXPECT_NEAR(on_frames[i + 1] - off_frames[i], 180, 1) << "dark for exactly 3 s";
    }
    // One thunder clap per flash, from the list.
    auto played = t.engine().subsystem<AudioSystem>().take_played();
    // A flash still lit at the last frame may have had its clap but has no off frame, hence a
    // lower bound.
    EXPECT_GE(played.size(), off_frames.size());
    for (const auto& p : played) {
        EXPECT_TRUE(p.clip.rfind("thunder", 0) == 0) << p.clip;
        EXPECT_EQ(p.object, "Storm");
    }
}

TEST_F(LightningTest, WaitsOutAPause) {
    load("2");
    t.frames(60);
    t.engine().clock().set_time_scale(0);
    t.frames(600);
    EXPECT_FALSE(lit());
    t.engine().clock().set_time_scale(1);
    // 60 frames before the pause and 61 after it pass the 120 of a 2 s interval by one; the 600
    // paused frames must not count.
    t.frames(61);
    EXPECT_TRUE(lit());
}

TEST(SpinnerTest, TurnsOneDegreePerFrameEvenWhileGameTimeStandsStill) {
    ParkingEngine t;
    t.load_inline(R"({"format": 1, "objects": [
        {"name": "Sign", "rotation": [0, 10, 0], "components": [{"type": "NosRotate"}]}]})");
    t.frames(30);
    EXPECT_NEAR(t.named("Sign").rotation().yaw_degrees(), 40, 1e-2);
    t.engine().clock().set_time_scale(0);
    t.frames(20);
    EXPECT_NEAR(t.named("Sign").rotation().yaw_degrees(), 60, 1e-2);
}

TEST(CompletionMarkerTest, ShownForGoodByTheChassisOnly) {
    ParkingEngine t;
    t.load_inline(R"({"format": 1, "objects": [
        {"name": "Arrival", "components": [
          {"type": "level_complete", "fields": {"complete_level": {"ref": "marker"}}}]},
        {"id": "marker", "name": "complete_level", "active": false},
        {"name": "Car", "tag": "Player"},
        {"name": "Chassis", "tag": "Chassis"}]})");
    t.frames(1);
    deliver_contact(t.named("Arrival"), t.named("Car"), Hook::TriggerEnter);
    EXPECT_EQ(t.scene().find_named("complete_level"), nullptr) << "the car's body is not enough";
    deliver_contact(t.named("Arrival"), t.named("Chassis"), Hook::TriggerEnter);
    EXPECT_NE(t.scene().find_named("complete_level"), nullptr);
    deliver_contact(t.named("Arrival"), t.named("Chassis"), Hook::TriggerExit);
    // A second enter must leave the marker shown, not toggle it off.
    deliver_contact(t.named("Arrival"), t.named("Chassis"), Hook::TriggerEnter);
    EXPECT_NE(t.scene().find_named("complete_level"), nullptr);
}

}  // namespace
}  // namespace curbside::test
