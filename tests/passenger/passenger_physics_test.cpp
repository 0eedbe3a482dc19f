// The passenger run's contacts through the real physics world: a walking passenger (a
// kinematic body) reaching its destination trigger, and a rival and the player's car
// crossing the finish line, both seen by the race.
#include "engine/physics/physics.h"
#include "passenger/passenger_fixture.h"
#include "passenger/race_director.h"
#include "state/keys.h"

namespace curbside::test {
namespace {

using PassengerPhysicsTest = PassengerWorld;

TEST_F(PassengerPhysicsTest, AWalkingPassengerArrivesAtItsDestinationTrigger) {
    load_run(R"({"name": "Destination", "tag": "DestionTarget", "position": [0, 0.9, 6],
                 "components": [{"type": "BoxCollider", "fields": {"isTrigger": true,
                   "size": [1.5, 2, 1.5]}}]},
      {"name": "Walker", "tag": "Charactor", "position": [0, 0.9, 0], "components": [
        {"type": "Rigidbody", "fields": {"isKinematic": true, "useGravity": false}},
        {"type": "CapsuleCollider", "fields": {"radius": 0.3, "height": 1.8}},
        {"type": "CharactorDrop", "fields": {"speed": 2}}]})");
    t.seconds(1);
    EXPECT_TRUE(shown("Walker"));
    t.seconds(3);
    EXPECT_FALSE(shown("Walker"));
    // Arrival removes the destination along with the passenger.
    EXPECT_FALSE(shown("Destination"));
}

// Rival and car keep to x = 4 and x = -4, both within the 20 wide trigger. The second rival stays
// at z = -30 and never crosses, so the player can come second without every rival having finished.
// A countdown of 0 lets crossings count from the start.
TEST_F(PassengerPhysicsTest, TheFinishLineSeesARivalAndThePlayerCrossThroughThePhysics) {
    store().write(keys::kLevelno, 1);
    load_run(R"(
      {"name": "Ground", "position": [0, -0.5, 0], "components": [
         {"type": "BoxCollider", "fields": {"size": [40, 1, 200]}}]},
      {"name": "FinishLine", "position": [0, 1, 20], "components": [
         {"type": "BoxCollider", "fields": {"isTrigger": true, "size": [20, 2, 1]}},
         {"type": "FinishLine", "fields": {"race": {"ref": "race"}}}]},
      {"id": "race", "name": "Race", "components": [{"type": "RaceDirector", "fields": {
         "rivals": [{"ref": "rival"}, {"ref": "slow"}], "countdownSeconds": 0,
         "resultDialog": {"ref": "Result"}}}]},
      {"id": "Result", "name": "Result", "active": false},
      {"id": "slow", "name": "SlowRival", "tag": "EnemyVehicle", "position": [12, 0.6, -30]},
      {"id": "rival", "name": "Rival", "tag": "EnemyVehicle", "position": [4, 0.6, 0], "components": [
         {"type": "Rigidbody", "fields": {"isKinematic": true}},
         {"type": "BoxCollider", "fields": {"size": [2, 1.2, 4]}}]},
      {"name": "Car", "tag": "Player", "position": [-4, 0.6, 0], "components": [
         {"type": "Rigidbody", "fields": {"mass": 1200}},
         {"type": "BoxCollider", "fields": {"size": [2, 1.2, 4]}}]})");
    Object& rival = *named("Rival");
    // 120 steps of 0.4 carry the rival 48 units, well past the line at z = 20. Each step is
    // shorter than the trigger's depth of 1, so the body cannot jump over it.
    for (int i = 0; i < 120; ++i) {
        rival.translate({0, 0, 0.4f});
        t.frames(1);
    }
    // Longer than the one second a result waits after the deciding crossing, so a result wrongly
    // decided by the rival would be on screen by now.
    t.seconds(2);
    EXPECT_FALSE(shown("Result")) << "the rival crossed; the player's place is still open";

    named("Car")->get<Rigidbody>()->set_velocity({0, 0, 15});
    double crossed = -1;
    for (int i = 0; i < 240 && !shown("Result"); ++i) {
        t.frames(1);
        // The car's nose is 2 ahead of its centre and meets the trigger's near face at z = 17.5.
        // The time is taken just after that, at about 15 units a second, which the 0.1 s tolerance
        // below covers.
        if (crossed < 0 && named("Car")->position().z > 18) {
            crossed = engine().clock().game_time();
        }
    }
    ASSERT_TRUE(shown("Result"));
    EXPECT_NEAR(engine().clock().game_time() - crossed, 1.0, 0.1);
    EXPECT_EQ(named("Race")->get<RaceDirector>()->player_place(), 2) << "behind the rival";
    EXPECT_EQ(store().read(keys::kUnlock), 0) << "a race unlocks nothing";
}

}  // namespace
}  // namespace curbside::test
