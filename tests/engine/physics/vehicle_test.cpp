// The player's car on the shipped hatchback template: speed and dashboard, brakes and hill
// hold, reverse, steering, the kinematic freeze, walls and trigger slabs.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>

#include "engine/engine_setup.h"
#include "engine/physics/physics_fixture.h"
#include "engine/physics/vehicle.h"
#include "engine/ui/dashboard.h"

namespace curbside::test {
namespace {

std::string shipped(const char* path) {
    std::ifstream in(std::string(CURBSIDE_ASSETS_DIR) + "/" + path);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

class VehicleTest : public PhysicsTest {
  protected:
    VehicleTest() { t.write_template("cars/hatchback", shipped("templates/cars/hatchback.json")); }

    // A flat road (top at y = 0, tilted by `slope` degrees about X: uphill towards +Z),
    // the car at the origin facing +Z, a HUD canvas with the dashboard, and `extra` objects.
    void load(const std::string& extra = "", float slope = 0) {
        std::string objects = R"(
            {"name": "Road", "rotation": [)" +
                              std::to_string(-slope) + R"(, 0, 0],
             "children": [{"name": "Surface", "position": [0, -0.5, 0],
                 "components": [{"type": "BoxCollider", "fields": {"size": [400, 1, 6000]}}]}]},
            {"template": "cars/hatchback", "name": "Car", "position": [0, 0.05, 0],
             "components": [{"type": "ContactLog", "fields": {"label": "car"}}]},
            {"name": "Canvas", "tag": "CanvasUI", "components": [{"type": "Dashboard"}]})";
        t.load_inline(R"({"format": 1, "objects": [)" + objects + extra + "]}");
        t.seconds(1);  // settle on the springs
        t.journal().take();
    }
    CarController& car() { return *named("Car").get<CarController>(); }
    float dashboard() { return named("Canvas").get<Dashboard>()->speed_kmh(); }
    void drive(float throttle, float steer = 0, float brake = 0, bool handbrake = false) {
        car().set_input({throttle, brake, steer, handbrake});
    }
    // Frames until the dashboard reads at least `kmh`, or -1.
    long frames_to(float kmh, long limit = 3600) {
        for (long f = 1; f <= limit; ++f) {
            t.frames(1);
            if (dashboard() >= kmh) {
                return f;
            }
        }
        return -1;
    }
};

TEST_F(VehicleTest, TheCarStandsOnItsWheelsAndTheDashboardFindsIt) {
    load();
    Object& c = named("Car");
    EXPECT_EQ(car().wheels_on_ground(), 4);
    EXPECT_NEAR(c.position().y, 0.0f, 0.03f) << "the tyres touch the road";
    EXPECT_NEAR(dashboard(), 0.0f, 0.05f);
    EXPECT_EQ(c.get<DrivenVehicle>(), &car()) << "the car's sounds find it as a DrivenVehicle";
    EXPECT_NEAR(named("WheelFL").position().y, 0.34f, 0.03f) << "wheel models sit on the road";
}

TEST_F(VehicleTest, ItReachesASetSpeedAndTheDashboardReadsItWithinOnePercent) {
    load();
    drive(1);
    ASSERT_GT(frames_to(50), 0);
    drive(0.35f);  // cruise
    t.seconds(2);
    Vec3 before = named("Car").position();
    t.frames(6);
    float measured = (named("Car").position().z - before.z) / (6.0f / 60) * 3.6f;
    EXPECT_GT(measured, 30);
    EXPECT_NEAR(dashboard(), measured, measured * 0.01f);
    EXPECT_NEAR(named("Car").position().x, 0.0f, 0.05f) << "it drives straight";
}

TEST_F(VehicleTest, TheSpeedIsAlongTheWayTheCarFacesNowEvenBeforeTheNextStep) {
    load();
    drive(1);
    ASSERT_GT(frames_to(30), 0);
    float ahead = car().speed_kmh();
    EXPECT_EQ(car().speed_kmh(), ahead) << "asked again between steps";
    // Turned about by code between two steps: the body still moves towards +Z, the car
    // now faces -Z, so it backs at that speed until the next step.
    named("Car").set_rotation(Quat::from_axis_angle(Vec3::up(), deg_to_rad(180.0f)));
    EXPECT_NEAR(car().speed_kmh(), -ahead, ahead * 0.001f);
    EXPECT_NEAR(dashboard(), -ahead, ahead * 0.001f);
}

TEST_F(VehicleTest, BrakesStopTheCarAndAHeldBrakeHoldsItOnASlope) {
    load("", 8);
    // Uphill at speed, then full brake.
    drive(1);
    ASSERT_GT(frames_to(30), 0);
    drive(0, 0, 1);
    t.seconds(3);
    EXPECT_NEAR(dashboard(), 0.0f, 0.2f);
    Vec3 held = named("Car").position();
    t.seconds(5);
    EXPECT_LT(distance(named("Car").position(), held), 0.2f) << "hill hold";
    // Released, it still stands: the brake pedal reverses from a standstill, so a car that
    // no pedal moves must hold by itself.
    drive(0);
    t.seconds(3);
    EXPECT_LT(distance(named("Car").position(), held), 0.2f) << "no pedal holds too";
    EXPECT_NEAR(dashboard(), 0.0f, 0.2f);
}

// The player's brake pedal, whichever source holds it: it brakes a car that rolls forward
// and, held on once the car has stopped, reverses up to the car's reverse speed, uphill
// and downhill alike; the gas then brakes the reversing car and drives forward again.
TEST_F(VehicleTest, TheBrakePedalHeldOnStopsTheCarThenReversesToReverseSpeed) {
    for (float slope : {0.0f, 6.0f, -6.0f}) {
        load("", slope);
        auto pedals = [&](float gas, float brake) {
            car().set_input(drive_from_pedals(gas, brake, 0, false));
        };
        pedals(1, 0);
        ASSERT_GT(frames_to(20), 0) << "slope " << slope;
        pedals(0, 1);
        t.frames(10);
        EXPECT_GT(dashboard(), 5) << "slope " << slope << ": it brakes first";
        EXPECT_GT(car().gear(), 0);
        t.seconds(6);
        EXPECT_EQ(car().gear(), -1) << "slope " << slope;
        EXPECT_GT(dashboard(), -car().reverseSpeedKmh - 2) << "slope " << slope << ": never faster";
        EXPECT_LT(dashboard(), -car().reverseSpeedKmh * 0.8f) << "slope " << slope;
        pedals(1, 1);  // both pedals: stop and stay
        t.seconds(3);
        EXPECT_NEAR(dashboard(), 0, 0.3f) << "slope " << slope;
        pedals(1, 0);
        t.seconds(2);
        EXPECT_GT(dashboard(), 5) << "slope " << slope << ": forward again";
    }
}

TEST_F(VehicleTest, ReverseBrakesFirstThenDrivesBackwards) {
    load();
    drive(1);
    ASSERT_GT(frames_to(20), 0);
    drive(-1);
    t.frames(10);
    EXPECT_GT(dashboard(), 5) << "still rolling forward while it brakes";
    EXPECT_GT(car().gear(), 0);
    t.seconds(4);
    EXPECT_LT(dashboard(), -10);
    EXPECT_EQ(car().gear(), -1);
    t.seconds(4);
    EXPECT_NEAR(dashboard(), -22, 1.5f) << "reverse is slow";
    float z = named("Car").position().z;
    t.seconds(1);
    EXPECT_LT(named("Car").position().z, z - 5) << "backwards along -Z";
}

TEST_F(VehicleTest, SteeringTurnsRightForPositiveAndMovesAtItsRate) {
    load();
    drive(0.6f, 1);
    t.frames(1);
    EXPECT_NEAR(car().steer_angle(), 160.0f / 60, 0.01f);
    t.seconds(3);
    EXPECT_GT(named("Car").position().x, 2) << "turned towards +X";
    EXPECT_GT(named("Car").rotation().yaw_degrees(), 30);
    drive(0.6f, -1);
    t.seconds(0.1);
    EXPECT_GT(car().steer_angle(), 0) << "the wheels take time to swing across";
}

TEST_F(VehicleTest, MakingTheBodyKinematicFreezesTheCarWhereItStands) {
    load();
    drive(1);
    ASSERT_GT(frames_to(25), 0);
    Rigidbody& body = *named("Car").get<Rigidbody>();
    body.set_kinematic(true);
    Vec3 frozen = named("Car").position();
    Quat turned = named("Car").rotation();
    t.seconds(3);  // throttle still held
    EXPECT_EQ(named("Car").position(), frozen);
    EXPECT_EQ(named("Car").rotation(), turned);
    EXPECT_EQ(dashboard(), 0);
    EXPECT_TRUE(car().frozen());
}

// Freezes the car at its first contact with anything but the road, as the hurdle judge does.
class FreezeOnContact : public Component {
  public:
    int contacts = 0;

  protected:
    void on_collision_enter(const Contact& c) override {
        if (c.other->name() != "Road") {
            ++contacts;
            object().get<Rigidbody>()->set_kinematic(true);
        }
    }
};

TEST_F(VehicleTest, AContactThatFreezesTheCarStopsItOnTheSpot) {
    t.engine().components().add<FreezeOnContact>("FreezeOnContact");
    load(R"(,{"name": "Cone", "position": [0, 0.4, 12],
             "components": [{"type": "CylinderCollider", "fields": {"radius": 0.2, "height": 0.8}}]})");
    named("Car").add<FreezeOnContact>();
    drive(1);
    t.seconds(4);
    FreezeOnContact& judge = *named("Car").get<FreezeOnContact>();
    EXPECT_EQ(judge.contacts, 1);
    EXPECT_TRUE(car().frozen());
    Vec3 frozen = named("Car").position();
    EXPECT_LT(frozen.z + 2.05f, 12.3f) << "stopped at the cone, not through it";
    t.seconds(2);
    EXPECT_EQ(named("Car").position(), frozen);
    EXPECT_EQ(judge.contacts, 1) << "still touching: no new enter";
    EXPECT_EQ(count(t.journal().take(), "car:exit:Cone/Cone"), 0);
}

TEST_F(VehicleTest, AFrozenCarStillHearsABarrierThatComesDownOnIt) {
    load(R"(,{"name": "Barrier", "position": [0, 2, 0],
             "components": [{"type": "BoxCollider", "fields": {"size": [4, 0.3, 0.3]}}]})");
    named("Car").get<Rigidbody>()->set_kinematic(true);
    Vec3 frozen = named("Car").position();
    for (int f = 0; f < 120; ++f) {
        named("Barrier").translate({0, -0.5f / 60, 0});  // 0.5 m/s down, through the roof
        t.frames(1);
    }
    // The car hears of the barrier once per collider it meets: the cabin, then the chassis.
    auto events = t.journal().take();
    EXPECT_EQ(count(events, "car:enter:Barrier/Barrier"), 2);
    EXPECT_EQ(named("Car").position(), frozen) << "nothing pushes a frozen car";
}

TEST_F(VehicleTest, FullThrottleIntoAThinWallNeverPassesThroughIt) {
    load(R"(,{"name": "Wall", "position": [0, 1.5, 70],
             "components": [{"type": "BoxCollider", "fields": {"size": [20, 3, 0.3]}}]})");
    drive(1);
    float furthest = -1e9f;
    for (int f = 0; f < 600; ++f) {
        t.frames(1);
        furthest = std::max(furthest, named("Car").position().z);
    }
    EXPECT_LT(furthest + 2.05f, 70.0f) << "the nose stays before the wall";
    EXPECT_GT(furthest, 60.0f) << "it got there";
    EXPECT_EQ(count(t.journal().take(), "car:enter:Wall/Wall"), 1);

    // Faster than a step can stop by contact alone: 140 km/h, 10 m away.
    t.journal().take();
    named("Car").set_position({0, 0, 58});
    t.frames(1);
    named("Car").get<Rigidbody>()->set_velocity({0, 0, 39});
    for (int f = 0; f < 120; ++f) {
        t.frames(1);
        ASSERT_LT(named("Car").position().z + 2.05f, 70.0f) << "frame " << f;
    }
}

// The guard keeps what lies around the car from one step to the next; a wall must stop the
// car however it came to stand in the way while the car was already rolling at 140 km/h.
TEST_F(VehicleTest, AWallThatArrivesWhileTheCarRollsStillStopsIt) {
    struct Case {
        const char* how;
        const char* wall;  // where it starts, and its body if it has one
        bool switched_on;
        bool moved_in;
    };
    const Case cases[] = {
        {"switched on", R"("position": [0, 1.5, 70], "active": false, "components": [)", true,
         false},
        {"moved in by code", R"("position": [100, 1.5, 70], "components": [)", false, true},
        {"on a kinematic body",
         R"("position": [100, 1.5, 70], "components": [
             {"type": "Rigidbody", "fields": {"isKinematic": true}},)",
         false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how);
        load(std::string(R"(,{"name": "Wall", )") + c.wall +
             R"({"type": "BoxCollider", "fields": {"size": [20, 3, 0.3]}}]})");
        Object* wall = newest_named("Wall");
        ASSERT_NE(wall, nullptr);
        named("Car").set_position({0, 0, 63});
        t.frames(1);
        named("Car").get<Rigidbody>()->set_velocity({0, 0, 39});
        t.frames(1);  // the guard has looked around the car, with no wall in the way yet
        if (c.switched_on) {
            wall->set_active(true);
        }
        if (c.moved_in) {
            wall->set_position({0, 1.5f, 70});
        }
        for (int f = 0; f < 60; ++f) {
            t.frames(1);
            ASSERT_LT(named("Car").position().z + 2.05f, 70.0f) << "frame " << f;
        }
    }
}

// The wheels keep what lies around the car from one step to the next too; a slab that comes
// under the standing car, whatever it is and however it came, lifts it onto its top.
TEST_F(VehicleTest, TheWheelsFindASlabThatComesUnderTheCar) {
    struct Case {
        const char* how;
        const char* slab;  // where it starts, and its body if it has one
        bool switched_on;
        float centre;  // the height it comes to; its top is 0.15 m above
    };
    const Case cases[] = {
        {"switched on", R"("position": [0, 0, 0], "active": false, "components": [)", true, 0},
        {"moved in by code", R"("position": [100, 0, 0], "components": [)", false, 0},
        {"on a kinematic body",
         R"("position": [100, 0, 0], "components": [
             {"type": "Rigidbody", "fields": {"isKinematic": true}},)",
         false, 0},
        // Resting on the road, its top just below the chassis.
        {"on a dynamic body",
         R"("position": [100, 0.15, 0], "components": [
             {"type": "Rigidbody", "fields": {"mass": 20000}},)",
         false, 0.15f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how);
        load(std::string(R"(,{"name": "Slab", )") + c.slab +
             R"({"type": "BoxCollider", "fields": {"size": [4, 0.3, 7]}}]})");
        Object* slab = newest_named("Slab");
        ASSERT_NE(slab, nullptr);
        float resting = named("Car").position().y;
        if (c.switched_on) {
            slab->set_active(true);
        } else {
            slab->set_position({0, c.centre, 0});
        }
        t.seconds(1);
        EXPECT_NEAR(named("Car").position().y, resting + c.centre + 0.15f, 0.03f);
    }
}

TEST_F(VehicleTest, AChassisMadeLongerIsGuardedByItsNewNose) {
    load(R"(,{"name": "Wall", "position": [0, 1.5, 70],
             "components": [{"type": "BoxCollider", "fields": {"size": [20, 3, 0.3]}}]})");
    // At 140 km/h from 10 m away, first with the shipped chassis (nose 2.05 m ahead), then
    // with one a metre longer at each end.
    struct Run {
        float length;
        float nose;
    };
    for (const Run& run : {Run{4.1f, 2.05f}, Run{6.1f, 3.05f}}) {
        SCOPED_TRACE(run.length);
        auto* chassis = named("Chassis").get<BoxCollider>();
        chassis->size.z = run.length;
        chassis->refresh();
        named("Car").set_position({0, 0, 57});
        t.frames(1);
        named("Car").get<Rigidbody>()->set_velocity({0, 0, 39});
        for (int f = 0; f < 120; ++f) {
            t.frames(1);
            ASSERT_LT(named("Car").position().z + run.nose, 70.0f) << "frame " << f;
        }
    }
}

TEST_F(VehicleTest, ATriggerSlabOnTheRoadNeitherLiftsNorDropsTheCar) {
    load(R"(,{"name": "Slab", "position": [0, 0.15, 30],
             "components": [{"type": "BoxCollider", "fields": {"isTrigger": true, "size": [8, 0.3, 6]}},
                            {"type": "ContactLog", "fields": {"label": "slab"}}]})");
    drive(1);
    ASSERT_GT(frames_to(30), 0);
    drive(0.3f);
    float low = 1e9f, high = -1e9f;
    while (named("Car").position().z < 45) {
        t.frames(1);
        if (named("Car").position().z > 20) {
            low = std::min(low, named("Car").position().y);
            high = std::max(high, named("Car").position().y);
        }
    }
    EXPECT_LT(high - low, 0.01f);
    auto events = t.journal().take();
    EXPECT_EQ(count(events, "slab:trigger_enter:Car/Chassis"), 1) << "it did drive through";
    EXPECT_EQ(count(events, "slab:trigger_exit:Car/Chassis"), 1);
}

TEST_F(VehicleTest, TheSoundFollowsTheLimitsAndTheDrive) {
    load();
    drive(1);
    t.frames(30);
    CarSoundState s = car().sound_state();
    EXPECT_GT(s.engine_pitch, car().engineSoundPitchMin);
    EXPECT_LE(s.engine_pitch, car().engineSoundPitchMax);
    EXPECT_NEAR(s.engine_volume, car().engineSoundVolumeMax, 1e-4f) << "full throttle";
    bool shifted = false;
    for (int f = 0; f < 240 && !shifted; ++f) {
        t.frames(1);
        shifted = car().sound_state().gear_shift_volume > 0;
    }
    EXPECT_TRUE(shifted);
    t.frames(1);
    EXPECT_EQ(car().sound_state().gear_shift_volume, 0) << "a one-shot lasts one frame";

    car().set_sound_limits({});
    s = car().sound_state();
    EXPECT_EQ(s.engine_pitch + s.engine_volume + s.skid_volume + s.wind_volume + s.brake_volume +
                  s.gear_shift_volume + s.crash_volume,
              0.0f)
        << "all nine limits at 0: silent";
}

// Driving backwards the car beeps, forward and braking it does not, and a car switched
// silent stays silent in reverse too.
TEST_F(VehicleTest, TheCarBeepsWhileItReverses) {
    load();
    EXPECT_EQ(car().sound_state().reverse_volume, 0) << "standing";
    drive(1);
    t.seconds(1);
    EXPECT_EQ(car().sound_state().reverse_volume, 0) << "forward";
    drive(-1);
    t.frames(10);
    EXPECT_EQ(car().sound_state().reverse_volume, 0) << "braking to a stop";
    t.seconds(3);
    EXPECT_GT(car().sound_state().reverse_volume, 0) << "reversing";
    car().set_sound_limits({});
    EXPECT_EQ(car().sound_state().reverse_volume, 0) << "silent car";
}

TEST_F(VehicleTest, TheSteeringSwitchesGiveTheThreeModes) {
    load();
    struct Case {
        bool tilt, wheel;
        SteeringMode mode;
    };
    for (Case c :
         {Case{false, true, SteeringMode::SteeringWheel}, Case{false, false, SteeringMode::Buttons},
          Case{true, false, SteeringMode::Tilt}}) {
        car().set_steering_switches(c.tilt, c.wheel);
        EXPECT_EQ(car().steering_mode(), c.mode);
        EXPECT_EQ(car().tilt_steering(), c.tilt);
        EXPECT_EQ(car().steering_wheel(), c.wheel);
    }
}

// The figures of the shipped tuning, written to the test's record and checked against what
// parking and the road need.
TEST_F(VehicleTest, HandlingFigures) {
    load();
    drive(1);
    long to30 = frames_to(30);
    ASSERT_GT(to30, 0);
    t.seconds(40);
    float top = dashboard();

    load();
    drive(0.4f, 1);
    t.seconds(3);
    float min_x = 1e9f, max_x = -1e9f;
    for (int f = 0; f < 600; ++f) {
        t.frames(1);
        min_x = std::min(min_x, named("Car").position().x);
        max_x = std::max(max_x, named("Car").position().x);
    }
    float circle = max_x - min_x;

    load();
    drive(1);
    ASSERT_GT(frames_to(20), 0);
    drive(0, 0, 1);
    float z = named("Car").position().z;
    t.seconds(3);
    float stop = named("Car").position().z - z;

    RecordProperty("zero_to_30_kmh_s", std::to_string(to30 / 60.0));
    RecordProperty("top_speed_kmh", std::to_string(top));
    RecordProperty("turning_circle_m", std::to_string(circle));
    RecordProperty("stop_from_20_kmh_m", std::to_string(stop));
    std::printf(
        "handling: 0-30 km/h %.2f s, top %.1f km/h, turning circle %.1f m, "
        "stop from 20 km/h %.2f m\n",
        to30 / 60.0, top, circle, stop);
    EXPECT_GT(to30 / 60.0, 1.5) << "calm off the line";
    EXPECT_LT(to30 / 60.0, 4.0);
    EXPECT_GT(top, 130);
    EXPECT_LT(circle, 12);
    EXPECT_LT(stop, 3.0f);
}

}  // namespace
}  // namespace curbside::test
