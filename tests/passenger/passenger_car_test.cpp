// The passenger car: traffic contacts drain the damage bar, stopping on the drop-off
// delivers the passenger aboard (1.0 km/h counts, 1.01 does not), level n completes after n
// deliveries, and a wreck is final.
#include "passenger/passenger_car.h"
#include "engine/physics/physics.h"
#include "engine/physics/vehicle.h"
#include "engine/ui/ui.h"
#include "passenger/fixture_scenes.h"
#include "passenger/passenger_fixture.h"
#include "state/keys.h"

namespace curbside::test {
namespace {

class PassengerCarTest : public PassengerWorld {
  protected:
    void SetUp() override {
        // The spawner's scene names these templates, and the run depends on the level, so both are
        // in place before the load.
        write_segment_templates(t);
        store().write(keys::kLevelno, 3);
        load_run(std::string(kPlayerCar) + "," + kRouteSpawner + "," + kTraffic);
    }
    Object& car() { return *t.scene().find_with_tag("Player"); }
    PlayerContoler& controller() { return *car().get<PlayerContoler>(); }
    float health_fill() { return named("Healthbar")->get<Image>()->fill; }

    // Stops on the drop-off of the passenger that waits now and delivers it.
    void pick_up_and_deliver() {
        // Finding the passenger by tag lets the same helper serve one delivery after another: a
        // passenger who has been delivered no longer carries "Waiting".
        Object* waiting = t.scene().find_with_tag("Waiting");
        ASSERT_NE(waiting, nullptr);
        t.seconds(1.1);
        set_speed(0);
        // Boarding takes both contacts, in this order and at a standstill: the trigger while the
        // car is stopped nearby, then the collision when the passenger reaches it. A collision
        // alone at 5 km/h boards nobody, as a later test shows.
        deliver_contact(*waiting, car(), Hook::TriggerStay);
        deliver_contact(*waiting, car(), Hook::CollisionEnter);
        t.frames(1);
        Object* dropoff = t.scene().find_with_tag("ParkingPos");
        ASSERT_NE(dropoff, nullptr);
        deliver_contact(car(), *dropoff, Hook::TriggerStay);
        // Both contacts fall within one frame, while the drop-off still exists, so a caller that
        // counts deliveries also checks that the pair is paid once.
        deliver_contact(car(), *dropoff, Hook::TriggerStay);  // a second step before the destroy
        t.frames(1);
    }
};

TEST_F(PassengerCarTest, FourTrafficContactsUseUpTheHealthAndShowTheDamageDialog) {
    Object& traffic = *named("TrafficCar0");
    // A contact takes a quarter of the bar: 1, 0.75, 0.5, 0.25, 0. Quarters are exact in binary,
    // so the comparison needs no tolerance.
    const float fills[] = {0.75f, 0.5f, 0.25f};
    for (float fill : fills) {
        deliver_contact(car(), traffic, Hook::CollisionEnter);
        EXPECT_EQ(health_fill(), fill);
        EXPECT_FALSE(shown("GameOverDialog"));
    }
    deliver_contact(car(), traffic, Hook::CollisionEnter);
    EXPECT_EQ(health_fill(), 0);
    EXPECT_TRUE(shown("GameOverDialog"));
    EXPECT_EQ(engine().clock().time_scale(), 1) << "the damage dialog does not stop time";

    // A fresh run starts with a full bar, so a contact that wrongly counted would show as 0.75; on
    // the empty bar it would go unnoticed.
    load_run(std::string(kPlayerCar) + "," + kRouteSpawner + "," + kTraffic);
    Object& kerb = t.scene().create_object("Kerb");
    deliver_contact(car(), kerb, Hook::CollisionEnter);
    EXPECT_EQ(health_fill(), 1) << "only traffic cars count";
}

TEST_F(PassengerCarTest, TheTrafficSpawnerRidesAlongWithTheCar) {
    Object& spawner = *t.scene().find_with_tag("TraficSpawner");
    EXPECT_EQ(spawner.parent(), &car());
    // The spawner stands at (5, 0, 5) and the car at the origin, so with the car at (30, 0, -12)
    // it must be at (35, 0, -7). That the positions are read from the scene shows the parenting
    // has kept the world offset.
    Vec3 offset = spawner.position() - car().position();
    car().set_position({30, 0, -12});
    EXPECT_LT(distance(spawner.position() - car().position(), offset), 1e-4f);
}

TEST_F(PassengerCarTest, OnlyACarStoppedOnTheDropOffDelivers) {
    t.seconds(1.1);
    set_speed(0);
    deliver_contact(*t.scene().find_with_tag("Waiting"), car(), Hook::TriggerStay);
    deliver_contact(*t.scene().find_with_tag("Waiting"), car(), Hook::CollisionEnter);
    t.frames(1);
    Object& dropoff = *t.scene().find_with_tag("ParkingPos");
    // The plain reference must not be used once the drop-off is destroyed. The ObjectRef can still
    // be asked, and turns false when its object is gone.
    ObjectRef spot = &dropoff;
    // Just over the limit the contact changes nothing: no delivery, and the timer goes on. The
    // same contact at exactly 1.0 then delivers and stops the timer.
    set_speed(1.01f);
    deliver_contact(car(), dropoff, Hook::TriggerStay);
    EXPECT_EQ(controller().deliveries(), 0);
    EXPECT_TRUE(UIManager::timercheck);
    set_speed(1.0f);
    deliver_contact(car(), dropoff, Hook::TriggerStay);
    EXPECT_EQ(controller().deliveries(), 1);
    EXPECT_FALSE(UIManager::timercheck);
    t.frames(1);
    EXPECT_EQ(text("Timer"), "");
    EXPECT_FALSE(spot) << "a spot delivers once";
}

TEST_F(PassengerCarTest, LevelThreeNeedsThreeDeliveriesEachEarlierOneAddingASegment) {
    // The run starts with one segment. The first two deliveries bring it to 2 and 3, and the
    // third, the last that level 3 needs, adds none.
    EXPECT_EQ(t.scene().count_with_tag("Segment"), 1u);
    pick_up_and_deliver();
    EXPECT_EQ(controller().deliveries(), 1);
    EXPECT_EQ(t.scene().count_with_tag("Segment"), 2u);
    Object* dropped = t.scene().find_with_tag("Charactor");
    ASSERT_NE(dropped, nullptr);
    // The template of the delivered passenger puts it at z 40, while the drop point is at (2, 0,
    // 0), so being this close means the delivery moved it there.
    EXPECT_LT(distance(dropped->position(), named("DropPoint")->position()), 0.05f)
        << "the delivered passenger leaves at the car's drop point";

    pick_up_and_deliver();
    EXPECT_EQ(controller().deliveries(), 2);
    EXPECT_EQ(t.scene().count_with_tag("Segment"), 3u);
    auto delivered = t.scene().find_all_with_tag("Charactor");
    ASSERT_EQ(delivered.size(), 2u);
    // Relies on the tag search listing the earlier passenger first. If a delivery placed everyone
    // tagged "Charactor", the first passenger would be back at the drop point.
    EXPECT_GT(distance(delivered.front()->position(), named("DropPoint")->position()), 0.5f)
        << "the first delivered passenger walks on; only the new one is placed";

    pick_up_and_deliver();
    EXPECT_EQ(controller().deliveries(), 3);
    // Three deliveries at 50 each.
    EXPECT_EQ(store().read(keys::kScoresss), 150);
    EXPECT_EQ(store().read(keys::kPassengerPic), 3);
    // The dialog is absent after 1.9 s and there after 2.1 s, which pins the delay between the
    // last delivery and completion to about 2 s.
    t.seconds(1.9);
    EXPECT_FALSE(shown("CompleteDialog"));
    t.seconds(0.2);
    EXPECT_TRUE(shown("CompleteDialog"));
    EXPECT_EQ(t.scene().count_with_tag("Segment"), 3u) << "no segment after the last delivery";
    EXPECT_EQ(text("Scorecount"), "150");
    EXPECT_FALSE(shown("ScoreAnimation")) << "the +50 goes with the completion dialog";
    EXPECT_EQ(store().read(keys::kEarning), 150);
    // Completing level 3 unlocks level 4.
    EXPECT_EQ(store().read(keys::kUnlock), 4);
}

TEST_F(PassengerCarTest, ARouteThatRepeatsTheOneJustDeliveredDeliversNothingUnderTheCar) {
    // Every further route is the first one again: its drop-off comes under the standing car.
    std::string same = R"({"template": "seg1"})";
    std::string spawner = R"({"name": "Camera", "tag": "MainCamera", "components": [
        {"type": "VehicleHandler", "fields": {"Levels": [)";
    for (int k = 0; k < 12; ++k) {
        spawner += (k ? "," : "") + same;
    }
    spawner += "]}}]}";
    // With two deliveries needed, the first one is not the last, so the repeated segment is
    // spawned.
    store().write(keys::kLevelno, 2);
    load_run(std::string(kPlayerCar) + "," + spawner + "," + kTraffic);
    pick_up_and_deliver();
    ASSERT_EQ(controller().deliveries(), 1);
    ASSERT_EQ(t.scene().count_with_tag("Segment"), 2u);
    // The newest segment is expected last in the search. Its drop-off is then sought among its own
    // children, so it can't be mistaken for another segment's.
    Object* repeat = t.scene().find_all_with_tag("Segment").back();
    Object* dropoff = nullptr;
    for (Object* part : repeat->children()) {
        dropoff = part->name() == "Dropoff" ? part : dropoff;
    }
    ASSERT_NE(dropoff, nullptr);
    for (int step = 0; step < 90; ++step) {  // the car stands on it for 1.5 s
        // The contacts are sent by hand even though the drop-off is hidden, so the refusal has to
        // come from the game's own rules and not from physics leaving a hidden object out.
        deliver_contact(car(), *dropoff, Hook::TriggerStay);
        t.frames(1);
    }
    EXPECT_EQ(controller().deliveries(), 1);
    EXPECT_EQ(store().read(keys::kScoresss), 50) << "no second +50";
    EXPECT_EQ(t.scene().count_with_tag("Charactor"), 1u) << "no second passenger gets out";
    EXPECT_EQ(t.scene().count_with_tag("Waiting"), 1u) << "the new passenger waits";
    EXPECT_FALSE(dropoff->active()) << "hidden until its passenger boards";

    // The same spot must work once its passenger is aboard, so the refusal above only lasts while
    // the car is empty. This second delivery completes level 2 with 100 points.
    pick_up_and_deliver();
    EXPECT_EQ(controller().deliveries(), 2);
    EXPECT_EQ(t.scene().count_with_tag("Waiting"), 0u);
    t.seconds(2.1);
    EXPECT_TRUE(shown("CompleteDialog"));
    EXPECT_EQ(store().read(keys::kScoresss), 100);
}

TEST_F(PassengerCarTest, AnEmptyCarDeliversNobodyAndAStaleNameIsNotPaid) {
    // On level 1 a single delivery is enough, so one wrongly counted would also complete the level
    // and show up in the dialog and the unlock.
    store().write(keys::kLevelno, 1);
    load_run(std::string(kPlayerCar) + "," + kRouteSpawner + "," + kTraffic);
    t.seconds(1.1);
    // The name is a static member and outlives a scene. It is set after the load, so that loading
    // can't clear it, and it differs from the passenger here, Vorrik of the first segment.
    UIManager::charactorname = "Lurdin";  // left by an earlier ride
    Object& waiting = *t.scene().find_with_tag("Waiting");
    set_speed(5);
    deliver_contact(waiting, car(), Hook::CollisionEnter);  // rolled in, never stopped
    t.frames(1);
    Object* dropoff = nullptr;
    for (Object* part : waiting.parent()->children()) {
        dropoff = part->name() == "Dropoff" ? part : dropoff;
    }
    ASSERT_NE(dropoff, nullptr);
    set_speed(0);
    deliver_contact(car(), *dropoff, Hook::TriggerStay);
    // Longer than the 2 s completion delay, so a completion scheduled by mistake would have been
    // seen by now.
    t.seconds(2.5);
    EXPECT_EQ(controller().deliveries(), 0);
    EXPECT_FALSE(shown("CompleteDialog")) << "no level completed with no passenger";
    EXPECT_EQ(t.scene().count_with_tag("Charactor"), 0u);
    EXPECT_EQ(store().read(keys::kUnlock), 0);
}

TEST_F(PassengerCarTest, AWreckedRideIsFinal) {
    store().write(keys::kLevelno, 1);
    // A known amount, so that a payout after the wreck would show as a change from 40. Level 1
    // makes a single delivery enough to trigger one.
    store().write(keys::kEarning, 40);
    load_run(std::string(kPlayerCar) + "," + kRouteSpawner + "," + kTraffic);
    Object& traffic = *named("TrafficCar0");
    // Four knocks empty the bar; the fifth checks that neither the fill nor the health goes below
    // 0.
    for (int knock = 0; knock < 5; ++knock) {
        deliver_contact(car(), traffic, Hook::CollisionEnter);
    }
    EXPECT_EQ(health_fill(), 0) << "a fifth knock takes nothing below empty";
    EXPECT_EQ(controller().health(), 0);
    EXPECT_TRUE(shown("GameOverDialog"));
    EXPECT_TRUE(shown("Knocks"));
    EXPECT_FALSE(shown("Hit"));
    EXPECT_TRUE(car().get<Rigidbody>()->is_kinematic()) << "the wreck stands where it is";

    // Everything a ride can still meet: a pick-up, a drop-off, the scheduled completion.
    t.seconds(1.1);
    Object& waiting = *t.scene().find_with_tag("Waiting");
    deliver_contact(waiting, car(), Hook::TriggerStay);
    deliver_contact(waiting, car(), Hook::CollisionEnter);
    t.frames(1);
    EXPECT_EQ(controller().aboard(), "");
    // The ordinary pick-up has just been refused, so the passenger is put aboard directly.
    // Otherwise the drop-off contact below would fail for want of a passenger and say nothing
    // about the wreck.
    controller().take_aboard("Vorrik");
    for (Object* part : waiting.parent()->children()) {
        if (part->name() == "Dropoff") {
            deliver_contact(car(), *part, Hook::TriggerStay);
        }
    }
    // The completion is called directly, on the controller and on the HUD, as a timer started
    // before the wreck would do. Neither call may show the dialog, pay or unlock.
    controller().Lcomplete();
    hud().CompletedDia();
    t.frames(1);
    EXPECT_EQ(controller().deliveries(), 0);
    EXPECT_FALSE(shown("CompleteDialog"));
    EXPECT_EQ(store().read(keys::kEarning), 40);
    EXPECT_EQ(store().read(keys::kUnlock), 0);
    // A hit passenger is the other reason the damage dialog can give; coming second, it must not
    // replace the knocks.
    hud().PassengerHit();
    EXPECT_TRUE(shown("Knocks")) << "the first reason stands";
}

}  // namespace
}  // namespace curbside::test

namespace curbside::test {
namespace {

class PassengerCarSettingsTest : public PassengerWorld {
  protected:
    // Loads the car alone, with no route or traffic. The setting under test has to be stored
    // before this call, and the returned reference holds only until the next load.
    CarController& load_car() {
        load_run(kPlayerCar);
        return *t.scene().find_with_tag("Player")->get<CarController>();
    }
};

TEST_F(PassengerCarSettingsTest, SteeringFollowsTheMainMenusChoiceAsInTheParkingRun) {
    struct Case {
        int setting;
        bool tilt, wheel;
    };
    // 0 the wheel, 1 the buttons, 2 tilting; the car's own switches (wheel on, tilt off)
    // stand for any other value.
    const Case cases[] = {{0, false, true}, {1, false, false}, {2, true, false}, {7, false, true}};
    for (const Case& c : cases) {
        // Each case gets a freshly loaded car, so no case inherits the steering of the one before.
        store().write(keys::kVehicleController, c.setting);
        CarController& car = load_car();
        EXPECT_EQ(car.tilt_steering(), c.tilt) << c.setting;
        EXPECT_EQ(car.steering_wheel(), c.wheel) << c.setting;
    }
}

TEST_F(PassengerCarSettingsTest, TheSoundSettingSilencesTheCar) {
    // The setting is inverted: 1 means silent and 0 means sound on.
    store().write(keys::kSound, 1);
    // Kept as a copy, since the car it comes from is replaced by the second load below.
    CarSoundLimits silent = load_car().sound_limits();
    EXPECT_EQ(silent.engine_pitch_max, 0);
    EXPECT_EQ(silent.engine_volume_max, 0);
    EXPECT_EQ(silent.crash_volume_max, 0);
    EXPECT_EQ(silent.brake_volume_max, 0);

    store().write(keys::kSound, 0);
    CarController& car = load_car();
    CarSoundLimits as_built = car.sound_limits();
    EXPECT_EQ(as_built.engine_pitch_max, car.engineSoundPitchMax) << "left as the template has it";
    auto& controller = *car.object().get<PlayerContoler>();
    // Muting and unmuting also work on a car already loaded. carsoundOn sets the limits checked
    // below, among them a lowest pitch of 0.44 and a highest of 1.57.
    controller.carsound();
    EXPECT_EQ(car.sound_limits().engine_volume_max, 0);
    controller.carsoundOn();
    CarSoundLimits on = car.sound_limits();
    EXPECT_FLOAT_EQ(on.engine_pitch_min, 0.44f);
    EXPECT_FLOAT_EQ(on.engine_pitch_max, 1.57f);
    EXPECT_FLOAT_EQ(on.crash_volume_max, 0.59f);
    EXPECT_FLOAT_EQ(on.wind_volume_max, 0.25f);
}

}  // namespace
}  // namespace curbside::test
