// The delivered passenger: books 50 points and one passenger on its start, shows the score
// animation for 2 s, stands while the car pushes against it, is run over at 20 km/h or
// more, and leaves with its destination marker when it arrives.
#include "passenger/dropped_passenger.h"
#include "passenger/fixture_scenes.h"
#include "passenger/passenger_fixture.h"
#include "state/keys.h"

namespace curbside::test {
namespace {

// Drops a passenger into a small run and checks how it starts, walks, is held, is hit and arrives.
// SetUp loads a car without gravity and a destination, names the character, has the HUD drop it
// and runs the frame on which it starts; the name must be set before the drop. Contacts are
// delivered by hand and the car's speed is set directly, so no test depends on real collisions.
// The results are read from the store, from which objects are shown and from the two movement
// flags.
class DroppedPassengerTest : public PassengerWorld {
  protected:
    void SetUp() override {
        load_run(
            R"({"name": "Car", "tag": "Player", "components": [{"type": "Rigidbody", "fields": {"useGravity": false}}, {"type": "BoxCollider", "fields": {"size": [1.8, 1, 4]}}, {"type": "CarController"}]},
                    {"name": "Destination", "tag": "DestionTarget", "position": [0, 0, 10]})");
        UIManager::charactorname = "Tamsel";
        hud().ChacterDrop();
        t.frames(1);
    }
    Object& car() { return *t.scene().find_with_tag("Player"); }
    // Call this only while the passenger is in the scene, since the lookup is dereferenced. Once
    // it may have left, the tests ask shown() instead.
    Object& dropped() { return *named("Dropped2"); }
};

TEST_F(DroppedPassengerTest, EachDeliveryBooksFiftyPointsAndOnePassenger) {
    EXPECT_EQ(store().read(keys::kScoresss), 50);
    EXPECT_EQ(store().read(keys::kPassengerPic), 1);
    // Two drops before a single frame must both count: 50 + 2 * 50 = 150 points and 3 passengers.
    hud().ChacterDrop();
    hud().ChacterDrop();
    t.frames(1);
    EXPECT_EQ(store().read(keys::kScoresss), 150);
    EXPECT_EQ(store().read(keys::kPassengerPic), 3);
}

TEST_F(DroppedPassengerTest, TheScoreAnimationShowsForTwoSeconds) {
    EXPECT_TRUE(shown("ScoreAnimation"));
    // The two waits, 1.9 s and then 0.2 s more, fall on either side of the 2 s limit.
    t.seconds(1.9);
    EXPECT_TRUE(shown("ScoreAnimation"));
    t.seconds(0.2);
    EXPECT_FALSE(shown("ScoreAnimation"));
}

TEST_F(DroppedPassengerTest, ItWalksToItsDestinationAndLeavesWithTheMarker) {
    Vec3 start = dropped().position();
    EXPECT_EQ(moves("Dropped2"), "Move=1 MoveFalse=0");
    t.seconds(1);
    EXPECT_NEAR(distance(start, dropped().position()), 2.0f, 0.05f);
    // A second's walk covers about 2 units. Arrival is the trigger contact itself, so the test
    // delivers it without waiting for the passenger to get there.
    deliver_contact(dropped(), *named("Destination"), Hook::TriggerEnter);
    t.frames(1);
    EXPECT_FALSE(shown("Dropped2"));
    EXPECT_FALSE(shown("Destination"));
    EXPECT_FALSE(shown("ScoreAnimation")) << "gone within 2 s, the animation goes too";
}

TEST_F(DroppedPassengerTest, ACarPushingAgainstItHoldsItUntilItBacksOff) {
    // Just under the limit of 20, so the contact holds the passenger and doesn't kill it.
    set_speed(19.99f);
    deliver_contact(dropped(), car(), Hook::CollisionEnter);
    Vec3 held = dropped().position();
    EXPECT_EQ(moves("Dropped2"), "Move=0 MoveFalse=1");
    t.seconds(1);
    EXPECT_EQ(dropped().position(), held);
    EXPECT_FALSE(shown("GameOverDialog"));
    deliver_contact(dropped(), car(), Hook::CollisionExit);
    // No frame runs between the contact and this check: the flags must change as the contact is
    // delivered.
    EXPECT_EQ(moves("Dropped2"), "Move=1 MoveFalse=0");
    t.seconds(1);
    EXPECT_NEAR(distance(held, dropped().position()), 2.0f, 0.05f) << "it walks on from there";
}

TEST_F(DroppedPassengerTest, AHitAtTwentyKmhOrMoreIsFatalButTheScoreStays) {
    // Exactly 20 already counts as fatal.
    set_speed(20.0f);
    deliver_contact(dropped(), car(), Hook::CollisionEnter);
    t.frames(1);
    EXPECT_TRUE(shown("GameOverDialog"));
    EXPECT_FALSE(shown("Dropped2"));
    EXPECT_TRUE(shown("Destination")) << "the marker stays after a fatal hit";
    // The points were booked when the passenger started, so being run over doesn't take them back.
    EXPECT_EQ(store().read(keys::kScoresss), 50);
}

TEST_F(DroppedPassengerTest, TheSpeedThatCountsIsTheCarsBeforeThePassengerStoppedIt) {
    // Loading again replaces the scene from SetUp, passenger included, so a new one has to be
    // dropped and started.
    load_run(std::string(kPlayerCar) + R"(,
        {"name": "Destination", "tag": "DestionTarget", "position": [0, 0, 10]})");
    UIManager::charactorname = "Tamsel";
    hud().ChacterDrop();
    t.frames(1);
    set_speed(54);
    t.frames(2);   // closing in at 54 km/h
    set_speed(0);  // stopped dead by the passenger's body before the contact is heard
    // Judged by the present speed of 0, this contact would only hold the passenger. It is fatal
    // because the 54 km/h of the frames before is what counts.
    deliver_contact(dropped(), car(), Hook::CollisionEnter);
    t.frames(1);
    EXPECT_TRUE(shown("GameOverDialog"));
    EXPECT_TRUE(shown("Hit")) << "the dialog names the passenger hit";
    EXPECT_FALSE(shown("Dropped2"));
}

}  // namespace
}  // namespace curbside::test
