// What a parking run gives back: the completion dialog's stars, coins counted up to what was
// paid and the balance, the stars kept per course; and on a hurdle contact the notice that
// names the kind of hurdle.
#include <gtest/gtest.h>

#include "engine/ui/ui.h"
#include "parking/course_rewards.h"
#include "parking/hit_feedback.h"
#include "parking/hud_fixture.h"
#include "state/keys.h"

namespace curbside::test {
namespace {

// The HUD canvas with the rewards and the hit notice, a car, a course with a par of 10 s, a
// cone and a parked car placed by the layout, and the completion object.
constexpr const char* kRewardsLevel = R"({"format": 1, "objects": [
  {"id": "hud", "name": "DrivingCanvas", "components": [{"type": "Canvas"},
    {"type": "UIManage", "fields": {"comdialog": {"ref": "comdialog"},
      "faileddialog": {"ref": "faileddialog"}, "pauseButton": {"ref": "pauseButton"}}},
    {"type": "ParkingRewards", "fields": {"starsText": {"ref": "stars"},
      "coinsText": {"ref": "coins"}, "balanceText": {"ref": "balance"},
      "parText": {"ref": "time"}, "allDoneText": {"ref": "allDone"}}},
    {"type": "HitFeedback", "fields": {"hitText": {"ref": "hitText"},
      "sparks": [{"ref": "spark"}]}}],
   "children": [
    {"id": "pauseButton", "name": "pauseButton"},
    {"id": "hitText", "name": "hitText", "active": false, "components": [{"type": "Text"}]},
    {"id": "comdialog", "name": "comdialog", "active": false, "children": [
      {"id": "stars", "name": "stars", "components": [{"type": "Text"}]},
      {"id": "coins", "name": "coins", "components": [{"type": "Text"}]},
      {"id": "balance", "name": "balance", "components": [{"type": "Text"}]},
      {"id": "time", "name": "time", "components": [{"type": "Text"}]},
      {"id": "allDone", "name": "allDone", "active": false, "components": [{"type": "Text"}]}]},
    {"id": "faileddialog", "name": "faileddialog", "active": false}]},
  {"id": "spark", "name": "spark", "active": false},
  {"name": "Car", "tag": "Player", "position": [0, 1, 0], "components": [
    {"type": "Rigidbody", "fields": {"useGravity": false}},
    {"type": "DetectCarCollusion"}]},
  {"name": "Ground", "tag": "NotHurdle", "position": [0, -50, 0],
   "components": [{"type": "BoxCollider", "fields": {"size": [200, 1, 200]}}]},
  {"name": "levelPrefabs0", "children": [
    {"name": "CoursePar", "components": [{"type": "CoursePar", "fields": {"seconds": 10}}]},
    {"name": "Cone7", "position": [3, 0, 0]},
    {"name": "ParkedCar3", "position": [-3, 0, 5], "children": [{"name": "Body"}]},
    {"name": "UpDownBarrier1", "position": [0, 0, 9]},
    {"name": "Target", "tag": "LevelComplete", "position": [0, 0, 20]}]}
]})";

class RewardsTest : public ::testing::Test {
  protected:
    void SetUp() override {
        t.engine().components().add<FakeAdManager>("AdManager");
        t.write_scene("gameplay", kRewardsLevel);
        load();
    }
    void load() {
        ASSERT_FALSE(t.engine().load_scene_now("gameplay"));
        t.frames(1);
    }
    std::string text(const char* name) { return t.named(name).get<Text>()->text; }
    void touch(const char* name) {
        deliver_contact(t.named("Car"), t.named(name), Hook::CollisionEnter, 1);
    }
    // Drives for `seconds` of game time, parks, and waits for the dialog to open.
    void park_after(double seconds) {
        t.frames(static_cast<long>(seconds * 60));
        touch("Target");
        t.frames(static_cast<long>(DetectCarCollusion::kCompleteDelay * 60) + 2);
        ASSERT_NE(t.scene().find_named("comdialog"), nullptr);
    }
    ParkingRewards& rewards() { return *t.named("DrivingCanvas").get<ParkingRewards>(); }

    ParkingEngine t;
};

TEST_F(RewardsTest, TheCoinsCountUpToWhatTheRunPaidAndTheBalanceEndsOnTheStoredOne) {
    t.store().write(keys::kLevelno, 3);
    t.store().write(keys::kUnlock, 3);
    t.store().write(keys::kEarning, 450);
    load();
    park_after(8);
    // A first completion of the furthest course pays the unlock bonus and the completion.
    EXPECT_EQ(rewards().coins_earned(), 200);
    EXPECT_LT(rewards().coins_shown(), 200);
    t.frames(30);
    int halfway = rewards().coins_shown();
    EXPECT_GT(halfway, 0);
    EXPECT_LT(halfway, 200);
    EXPECT_EQ(text("coins"), "+" + std::to_string(halfway) + " coins");
    t.frames(static_cast<long>(ParkingRewards::kCountUpSeconds * 60));
    EXPECT_EQ(text("coins"), "+200 coins");
    EXPECT_EQ(text("balance"), "Balance: 650 coins");
    EXPECT_EQ(t.store().read(keys::kEarning), 650);
    EXPECT_EQ(text("stars"), "\u2605\u2605\u2605");
    EXPECT_EQ(t.scene().find_named("allDone"), nullptr) << "course 3 is not the last";
}

TEST_F(RewardsTest, StarsGoByTheTimeToTheTouchAndTheBestIsKept) {
    struct Run {
        double seconds;
        int stars, best;
    };
    // Par 10 s: 3 stars up to 10 s, 2 up to 15 s, then 1.
    const Run runs[] = {{14, 2, 2}, {30, 1, 2}, {9, 3, 3}, {12, 2, 3}};
    t.store().write(keys::kLevelno, 5);
    for (const Run& run : runs) {
        load();
        park_after(run.seconds);
        EXPECT_EQ(rewards().stars(), run.stars) << run.seconds << " s";
        EXPECT_EQ(t.store().read("Stars5"), run.best) << run.seconds << " s";
    }
}

TEST_F(RewardsTest, TheLastCourseSaysAllAreDone) {
    t.store().write(keys::kLevelno, 30);
    t.store().write(keys::kUnlock, 30);
    load();
    park_after(5);
    EXPECT_TRUE(t.named("allDone").active());
}

TEST_F(RewardsTest, AHurdleContactNamesTheKindAtOnce) {
    touch("Cone7");
    t.frames(1);
    EXPECT_EQ(text("hitText"), "Hit: cone");
    EXPECT_TRUE(t.named("spark").active());
    t.frames(static_cast<long>(HitFeedback::kSparkSeconds * 60) + 2);
    EXPECT_EQ(t.scene().find_named("spark"), nullptr) << "the sparks are gone";
}

TEST_F(RewardsTest, TheKindComesFromTheObjectTheLayoutPlaced) {
    const std::pair<const char*, const char*> cases[] = {
        {"Cone7", "cone"},
        {"Body", "parked car"},
        {"ParkedCar3", "parked car"},
        {"UpDownBarrier1", "road blocker"},
        {"Car", "car"},
    };
    for (auto [name, kind] : cases) {
        EXPECT_EQ(hurdle_kind(t.named(name)), kind) << name;
    }
}

}  // namespace
}  // namespace curbside::test
