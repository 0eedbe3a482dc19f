// Guidance: the arrow points to the waiting passenger, then to the drop-off once it is
// aboard; a stop zone shows green only while the car stands in it at 1.0 km/h or less.
#include <cmath>

#include "engine/render/render.h"
#include "passenger/guidance.h"
#include "passenger/passenger_fixture.h"

namespace curbside::test {
namespace {

class GuidanceTest : public PassengerWorld {
  protected:
    void SetUp() override {
        // The car has no position of its own and counts as standing at the origin. Both targets
        // lie on 3-4-5 triangles from there, 50 to the pick-up (30, 40) and 100 to the drop-off
        // (-60, -80), so the labels come out as whole metres.
        load_run(R"(
          {"name": "Car", "tag": "Player", "components": [{"type": "Rigidbody", "fields": {"useGravity": false}}, {"type": "BoxCollider", "fields": {"size": [1.8, 1, 4]}}, {"type": "CarController"}]},
          {"id": "guide", "name": "Guide", "components": [{"type": "RouteGuide", "fields": {
             "arrow": {"ref": "guide/Arrow"}, "guideText": {"ref": "guide/Label"}}}],
           "children": [{"name": "Arrow"}, {"name": "Label", "components": [{"type": "Text"}]}]},
          {"name": "SpotPoint", "position": [30, 0, 40], "components": [
             {"type": "MeshRenderer", "fields": {"mesh": "cylinder"}},
             {"type": "StopZone", "fields": {"radius": 4}}]},
          {"name": "Dropoff", "tag": "ParkingPos", "position": [-60, 0, -80]})");
    }
    float arrow_yaw() { return named("Arrow")->rotation().yaw_degrees(); }
    StopZone& zone() { return *named("SpotPoint")->get<StopZone>(); }
    Color zone_colour() { return named("SpotPoint")->get<MeshRenderer>()->color(); }
};

TEST_F(GuidanceTest, TheArrowPointsToThePassengerThenToTheDropOff) {
    // Yaw is measured from +z towards +x, hence atan2(x, z): about 36.9 degrees for the pick-up
    // and -126.9 for the drop-off.
    EXPECT_NEAR(arrow_yaw(), std::atan2(30.0, 40.0) * 180 / 3.14159265, 0.1);
    EXPECT_EQ(text("Label"), "Passenger  50 m");
    EXPECT_NEAR(named("Arrow")->position().y, 3.2, 1e-4) << "it floats above the car";

    t.scene().destroy_deferred(named("SpotPoint"));  // the passenger has boarded
    // The destroy is deferred, so frames have to pass before the guide can be expected to have
    // moved on to its next target.
    t.frames(2);
    EXPECT_NEAR(arrow_yaw(), std::atan2(-60.0, -80.0) * 180 / 3.14159265, 0.1);
    EXPECT_EQ(text("Label"), "Drop-off  100 m");

    // This leaves the car 2 across and 4 along from the drop-off, about 4.5 away, where the label
    // asks for a stop instead of showing a distance.
    t.scene().find_with_tag("Player")->set_position({-58, 0, -76});
    t.frames(1);
    EXPECT_EQ(text("Label"), "Stop to drop off");

    t.scene().destroy_deferred(named("Dropoff"));
    t.frames(2);
    EXPECT_FALSE(shown("Arrow")) << "nothing to guide to";
    EXPECT_EQ(text("Label"), "");
}

TEST_F(GuidanceTest, TheStopZoneShowsWhetherTheCarCountsAsStopped) {
    Object& car = *t.scene().find_with_tag("Player");
    EXPECT_EQ(zone().state(), StopZone::State::Away);
    EXPECT_EQ(zone_colour(), zone().awayColor);
    // About 2.2 from the zone's centre, well inside its radius of 4, so from here only the speed
    // decides the state. The later move to (30, 45) is 5 away and gives Away although the speed is
    // still low enough to count as stopped.
    car.set_position({31, 0, 42});
    set_speed(1.01f);
    t.frames(1);
    EXPECT_EQ(zone().state(), StopZone::State::TooFast);
    EXPECT_EQ(zone_colour(), zone().fastColor);
    set_speed(1.0f);
    t.frames(1);
    EXPECT_EQ(zone().state(), StopZone::State::Stopped);
    EXPECT_EQ(zone_colour(), zone().stoppedColor);
    car.set_position({30, 0, 45});
    t.frames(1);
    EXPECT_EQ(zone().state(), StopZone::State::Away);
}

}  // namespace
}  // namespace curbside::test
