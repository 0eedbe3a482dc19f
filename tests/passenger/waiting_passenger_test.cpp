// The waiting passenger: called by a car stopped in its zone (1.0 km/h counts, 1.01 does
// not), the countdown held at 100 s while the car waits, the walk, and boarding, which
// reveals the drop-off and shows the damage dialog for a hit at 10 km/h or more.
#include "passenger/waiting_passenger.h"
#include "passenger/fixture_scenes.h"
#include "passenger/passenger_fixture.h"

namespace curbside::test {
namespace {

class WaitingPassengerTest : public PassengerWorld {
  protected:
    void SetUp() override {
        load_run(std::string(kPlayerCar) + "," + kOneSegment);
        t.seconds(1.1);  // the passenger has hidden the drop-off by now
    }
    Object& car() { return *t.scene().find_with_tag("Player"); }
    Object& passenger() { return *named("Vorrik"); }
    Charactorcon& waiting() { return *passenger().get<Charactorcon>(); }
};

TEST_F(WaitingPassengerTest, TheDropOffIsHiddenOneSecondAfterStartUntilBoarding) {
    EXPECT_FALSE(shown("Dropoff"));
    EXPECT_EQ(t.scene().find_with_tag("ParkingPos"), nullptr);
    deliver_contact(passenger(), car(), Hook::CollisionEnter);
    t.frames(1);
    EXPECT_TRUE(shown("Dropoff"));
    EXPECT_FALSE(shown("Vorrik"));
    EXPECT_FALSE(shown("SpotPoint"));
    EXPECT_FALSE(shown("GameOverDialog"));
}

TEST_F(WaitingPassengerTest, OnlyACarAtOrBelowOneKmhCallsThePassenger) {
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
    for (int step = 0; step < 120; ++step) {
        deliver_contact(passenger(), car(), Hook::TriggerStay);
        t.frames(1);
    }
    EXPECT_EQ(text("Timer"), "100 s");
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
    car().set_position({walked.x, 0, walked.z - 3});
    deliver_contact(passenger(), car(), Hook::TriggerStay);
    EXPECT_EQ(moves("Vorrik"), "Move=1 MoveFalse=1") << "calling leaves MoveFalse as it was";
    t.seconds(5);
    EXPECT_LT(distance(passenger().position(), car().position()), 1e-3f);
}

TEST_F(WaitingPassengerTest, ABoardingTouchAtTenKmhOrMoreShowsTheDamageDialog) {
    const std::pair<float, bool> cases[] = {{9.99f, false}, {10.0f, true}, {-12.0f, true}};
    for (auto [kmh, hit] : cases) {
        SetUp();
        set_speed(kmh);
        deliver_contact(passenger(), car(), Hook::CollisionEnter);
        t.frames(1);
        EXPECT_EQ(shown("GameOverDialog"), hit) << kmh;
        EXPECT_FALSE(shown("Vorrik")) << "it boards all the same";
        EXPECT_TRUE(shown("Dropoff"));
    }
}

TEST_F(WaitingPassengerTest, TouchesOfAnythingButTheCarAreIgnored) {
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
