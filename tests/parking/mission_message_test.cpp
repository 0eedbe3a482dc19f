// The mission typed one character per 0.2 s of game time, appending at the index it reached.
#include <gtest/gtest.h>

#include "engine/ui/ui.h"
#include "parking/mission_message.h"
#include "parking/parking_fixture.h"

namespace curbside::test {
namespace {

// Follows the typing by counting frames, at 60 to a second of game time, so one wait of 0.2 s is
// 12 frames. start() stores the level, loads this scene and runs the one frame on which typing
// begins; the tests count their frames from there. They compare the label's text with what should
// have been typed and read is_mission_typing(), which turns true when the typing has ended, not
// while it runs.
constexpr const char* kScene = R"({"format": 1, "objects": [
    {"id": "label", "name": "MissionLabel", "components": [{"type": "Text"}]},
    {"name": "Mission", "components": [
        {"type": "LevelText", "fields": {"missionText": {"ref": "label"}}}]}]})";

class MissionTest : public ::testing::Test {
  protected:
    void start(int level) {
        t.store().write("Levelno", level);
        t.load_inline(kScene);
        t.frames(1);  // on start the typing begins
        mission = t.named("Mission").get<LevelText>();
    }
    std::string shown() { return t.named("MissionLabel").get<Text>()->text; }
    ParkingEngine t;
    LevelText* mission = nullptr;
};

TEST_F(MissionTest, TypesOneCharacterEveryFifthOfASecondAndEndsAfterTheLast) {
    start(1);
    const std::string full = "Take it to Drug shop";
    ASSERT_EQ(full.size(), 20u);
    t.frames(11);
    EXPECT_EQ(shown(), "");
    t.frames(1);
    EXPECT_EQ(shown(), "T") << "the first character after 0.2 s";
    // One character is already shown, so 18 more waits make 19 and leave one to type.
    t.frames(12 * 18);
    EXPECT_EQ(shown(), full.substr(0, 19));
    t.frames(12);
    EXPECT_EQ(shown(), full) << "the last at 4 s";
    EXPECT_FALSE(mission->is_mission_typing());
    t.frames(12);
    EXPECT_TRUE(mission->is_mission_typing()) << "typing ends at 4.2 s";
    EXPECT_EQ(t.engine().scheduler().running_sequences(), 0u);
}

TEST_F(MissionTest, HaltsWhileGameTimeStandsStill) {
    start(30);
    t.frames(24);
    EXPECT_EQ(shown(), "Ta");
    t.engine().clock().set_time_scale(0);
    // Ten seconds' worth of frames would type 50 characters if the wait ran on real time.
    t.frames(600);
    EXPECT_EQ(shown(), "Ta");
    t.engine().clock().set_time_scale(1);
    t.frames(12);
    EXPECT_EQ(shown(), "Tak");
}

TEST_F(MissionTest, TypesNothingOutsideLevelsOneToThirty) {
    // 0 and 31 are the values next to the valid range on either side. No sequence may be left
    // running for them either.
    for (int level : {0, 31, -1}) {
        start(level);
        t.frames(600);
        EXPECT_EQ(shown(), "") << "level " << level;
        EXPECT_EQ(t.engine().scheduler().running_sequences(), 0u);
    }
}

TEST_F(MissionTest, ASecondMessageAppendsFromTheOldIndex) {
    start(1);
    // 264 frames are 4.4 s, past the end of typing at 4.2 s, so the index rests at 20.
    t.frames(12 * 22);
    ASSERT_TRUE(mission->is_mission_typing());
    // This text has 25 characters, so indexes 20 to 24 are still to come, and the digit at 20 is a
    // 0.
    mission->StartMissionMessage(0.5f, "0123456789012345678901234");
    t.frames(30);
    EXPECT_EQ(shown(), "Take it to Drug shop0") << "index 20 of the new text";

    // A text no longer than the index types nothing and ends after one wait.
    mission->StartMissionMessage(0.5f, "short");
    EXPECT_FALSE(mission->is_mission_typing());
    t.frames(30);
    EXPECT_TRUE(mission->is_mission_typing());
    // The longer text still had characters left, and its next one would have been due by now. The
    // unchanged label shows that a new message stops the one before it.
    EXPECT_EQ(shown(), "Take it to Drug shop0");

    // An empty message sets the flag after one wait.
    mission->StartMissionMessage(0.2f, "");
    t.frames(11);
    EXPECT_FALSE(mission->is_mission_typing());
    t.frames(1);
    EXPECT_TRUE(mission->is_mission_typing());
}

}  // namespace
}  // namespace curbside::test
