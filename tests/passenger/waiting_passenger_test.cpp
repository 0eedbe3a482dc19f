// The waiting passenger: called by a car stopped in its zone (1.0 km/h counts, 1.01 does
// not), the countdown held at 100 s while the car waits, the walk, and boarding, only into a
// car that stopped in the zone, which reveals the drop-off; a touch at 10 km/h or more (the
// car's speed before the passenger stopped it) is a hit that ends the ride.
#include "passenger/waiting_passenger.h"
#include "engine/physics/physics.h"
#include "passenger/fixture_scenes.h"
#include "passenger/passenger_car.h"
#include "passenger/passenger_fixture.h"

namespace curbside::test {
namespace {

// Plays the car's visit to the passenger by hand. A test sets the car's speed, delivers trigger or
// collision hooks to the passenger, and lets frames run. It then checks what is shown, who is
// aboard, and the static values in UIManager. The order of hooks and speed changes is the
// substance of each case, since the same touch can board, hit or do nothing depending on what came
// before. Tests that try several cases call SetUp again to reload the scene between them.
class WaitingPassengerTest : public PassengerWorld {
  protected:
    void SetUp() override {
        load_run(std::string(kPlayerCar) + "," + kOneSegment);
        t.seconds(1.1);  // the passenger has hidden the drop-off by now
    }
    // These helpers look the object up on every call, so they still give the right one after a
    // test reloads the scene.
    Object& car() { return *t.scene().find_with_tag("Player"); }
    Object& passenger() { return *named("Vorrik"); }
    Charactorcon& waiting() { return *passenger().get<Charactorcon>(); }
};

TEST_F(WaitingPassengerTest, TheDropOffIsHiddenFromTheStartUntilBoarding) {
    // Loads again because SetUp has already let 1.1 s pass, and the first checks are about the
    // state before any time has run.
    load_run(std::string(kPlayerCar) + "," + kOneSegment);
    EXPECT_FALSE(shown("Dropoff")) << "hidden from the first frame on";
    EXPECT_EQ(t.scene().find_with_tag("ParkingPos"), nullptr);
    set_speed(0);
    // The stay at zero speed has to come first: it calls the passenger, and the touch that follows
    // then counts as boarding.
    deliver_contact(passenger(), car(), Hook::TriggerStay);
    deliver_contact(passenger(), car(), Hook::CollisionEnter);
    t.frames(1);
    EXPECT_TRUE(shown("Dropoff"));
    EXPECT_FALSE(shown("Vorrik"));
    EXPECT_FALSE(shown("SpotPoint"));
    EXPECT_FALSE(shown("GameOverDialog"));
    EXPECT_EQ(car().get<PlayerContoler>()->aboard(), "Vorrik");
}

TEST_F(WaitingPassengerTest, OnlyACarAtOrBelowOneKmhCallsThePassenger) {
    // The sign is the direction of travel and the limit applies to the size of the speed: -1.0
    // still calls, -1.5 does not.
    const std::pair<float, bool> cases[] = {
        {1.01f, false}, {1.0f, true}, {0.0f, true}, {-1.0f, true}, {-1.5f, false}};
    for (auto [kmh, calls] : cases) {
        SetUp();
        UIManager::charactorname.clear();  // class-wide: it outlives the reload
        set_speed(kmh);
        deliver_contact(passenger(), car(), Hook::TriggerStay);
        EXPECT_EQ(waiting().walking(), calls) << kmh;
        EXPECT_EQ(UIManager::timercheck, calls) << kmh;
        EXPECT_EQ(UIManager::charactorname, calls ? "Vorrik" : "") << kmh;
    }
}

TEST_F(WaitingPassengerTest, TheCountdownHoldsAtOneHundredWhileTheCarWaitsInTheZone) {
    set_speed(0);
    // 120 frames are two seconds, so without the hold the timer would have fallen to about 98.
    for (int step = 0; step < 120; ++step) {
        deliver_contact(passenger(), car(), Hook::TriggerStay);
        t.frames(1);
    }
    EXPECT_EQ(text("Timer"), "100 s");
    // Each stay puts the time back to 100 and the frame after it takes off 1/60 s, leaving about
    // 99.983, which is still displayed as "100 s".
    EXPECT_NEAR(UIManager::leveltime, 100 - 1 / 60.0, 1e-4);
    deliver_contact(passenger(), car(), Hook::TriggerExit);
    t.seconds(3);
    EXPECT_EQ(text("Timer"), "97 s") << "runs once the car has left";
}

TEST_F(WaitingPassengerTest, TheWalkStopsWhenTheCarLeavesAndResumesTowardsItsNewPlace) {
    set_speed(0);
    Vec3 start = passenger().position();
    EXPECT_EQ(moves("Vorrik"), "Move=0 MoveFalse=0");
    deliver_contact(passenger(), car(), Hook::TriggerStay);
    EXPECT_EQ(moves("Vorrik"), "Move=1 MoveFalse=0");
    t.seconds(1);
    Vec3 walked = passenger().position();
    EXPECT_NEAR(distance(start, walked), 2.0f, 0.05f) << "2 units a second";
    deliver_contact(passenger(), car(), Hook::TriggerExit);
    EXPECT_EQ(moves("Vorrik"), "Move=0 MoveFalse=1");
    t.seconds(1);
    EXPECT_EQ(passenger().position(), walked) << "it stands where it was";
    // Three units away along z at 2 units a second takes about 1.5 s, so the 5 s below are ample.
    // The passenger must head for where the car is now, not where it stood at the first call.
    car().set_position({walked.x, 0, walked.z - 3});
    deliver_contact(passenger(), car(), Hook::TriggerStay);
    EXPECT_EQ(moves("Vorrik"), "Move=1 MoveFalse=1") << "calling leaves MoveFalse as it was";
    t.seconds(5);
    EXPECT_LT(distance(passenger().position(), car().position()), 1e-3f);
}

TEST_F(WaitingPassengerTest, ItBoardsOnlyACarThatStoppedInTheZoneAndATouchAtTenKmhIsAHit) {
    enum class Before { Called, CalledAndLeft, NotCalled };
    struct Case {
        Before before;
        float kmh;
        bool boards, hit;
    };
    // The first three cases pin the hit limit: 9.99 boards, exactly 10 hits, and -12 hits because
    // direction does not matter. Without a call, 5 km/h does nothing but 36 still hits. Leaving
    // the zone cancels the call, so a touch at 3 km/h no longer boards.
    const Case cases[] = {
        {Before::Called, 9.99f, true, false},    {Before::Called, 10.0f, false, true},
        {Before::Called, -12.0f, false, true},   {Before::NotCalled, 5.0f, false, false},
        {Before::NotCalled, 36.0f, false, true}, {Before::CalledAndLeft, 3.0f, false, false}};
    for (const Case& c : cases) {
        SetUp();
        // A leftover name must neither let an uncalled passenger board nor end up as the one
        // aboard.
        UIManager::charactorname = "Lurdin";  // from an earlier ride
        // Standing still makes the stay below count as a call; the speed of the case itself is set
        // only just before the touch.
        set_speed(0);
        if (c.before != Before::NotCalled) {
            deliver_contact(passenger(), car(), Hook::TriggerStay);
        }
        if (c.before == Before::CalledAndLeft) {
            deliver_contact(passenger(), car(), Hook::TriggerExit);
        }
        set_speed(c.kmh);
        deliver_contact(passenger(), car(), Hook::CollisionEnter);
        t.frames(1);
        // The loop variable is a reference into the array, so subtracting the array's start gives
        // the index of the case.
        SCOPED_TRACE(testing::Message() << "case " << (&c - cases));
        EXPECT_EQ(shown("GameOverDialog"), c.hit);
        EXPECT_EQ(shown("Hit"), c.hit) << "the dialog names the passenger hit";
        EXPECT_EQ(car().get<Rigidbody>()->is_kinematic(), c.hit) << "a hit stops the car";
        EXPECT_EQ(shown("Dropoff"), c.boards);
        EXPECT_EQ(car().get<PlayerContoler>()->aboard(), c.boards ? "Vorrik" : "");
        // The passenger stays in view only when the touch did nothing, as in the uncalled 5 km/h
        // case.
        EXPECT_EQ(shown("Vorrik"), !c.boards && !c.hit) << "a passenger run over is gone";
    }
}

TEST_F(WaitingPassengerTest, ACarThatRolledUpAgainstThePassengerTakesItOnceItStands) {
    // 4 km/h lies between the two limits: too fast to call the passenger, too slow to be a hit.
    set_speed(4);
    deliver_contact(passenger(), car(), Hook::CollisionEnter);
    t.frames(1);
    EXPECT_TRUE(shown("Vorrik")) << "not stopped yet: nobody boards";
    EXPECT_FALSE(UIManager::timercheck);
    set_speed(0);
    // No second collision is delivered, so the earlier touch has to be remembered for this stay to
    // complete the boarding.
    deliver_contact(passenger(), car(), Hook::TriggerStay);
    t.frames(1);
    EXPECT_FALSE(shown("Vorrik"));
    EXPECT_EQ(car().get<PlayerContoler>()->aboard(), "Vorrik");
    EXPECT_TRUE(UIManager::timercheck);
}

TEST_F(WaitingPassengerTest, TheSpeedThatCountsIsTheCarsBeforeThePassengerStoppedIt) {
    set_speed(40);
    // These frames must run before the speed is cleared; they are what lets the passenger know of
    // the 40 km/h once the car reads zero.
    t.frames(2);   // physics steps at speed, as the car closes in
    set_speed(0);  // what the contact leaves of it
    deliver_contact(passenger(), car(), Hook::CollisionEnter);
    t.frames(1);
    EXPECT_TRUE(shown("GameOverDialog"));
    EXPECT_TRUE(shown("Hit"));
    // The dialog has to give the passenger as the reason, not knocks.
    EXPECT_FALSE(shown("Knocks"));

    SetUp();
    set_speed(0);
    // Gives the car a spell at rest, so the speed from before the touch is zero as well.
    t.seconds(0.25);  // stood still a while
    deliver_contact(passenger(), car(), Hook::TriggerStay);
    deliver_contact(passenger(), car(), Hook::CollisionEnter);
    t.frames(1);
    EXPECT_FALSE(shown("GameOverDialog")) << "a car that stood is no hit";
    EXPECT_FALSE(shown("Vorrik"));
}

TEST_F(WaitingPassengerTest, TouchesOfAnythingButTheCarAreIgnored) {
    // The speed is zero and the hooks are the ones that board the real car, so only the identity
    // of the other object can make the difference.
    Object& stranger = t.scene().create_object("Stranger");
    set_speed(0);
    deliver_contact(passenger(), stranger, Hook::TriggerStay);
    deliver_contact(passenger(), stranger, Hook::CollisionEnter);
    t.frames(1);
    EXPECT_FALSE(waiting().walking());
    EXPECT_TRUE(shown("Vorrik"));
    EXPECT_FALSE(UIManager::timercheck);
}

}  // namespace
}  // namespace curbside::test
