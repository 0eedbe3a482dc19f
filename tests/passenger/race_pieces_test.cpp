// The race's own pieces: rivals drive their waypoints a lane to the side after their start
// delay and stop beyond the last; the snowfall keeps falling around the player's car.
#include "passenger/passenger_fixture.h"
#include "passenger/rival_racer.h"

namespace curbside::test {
namespace {

using RacePiecesTest = PassengerWorld;

// The route runs 100 units along z and then 100 along x. A lane of 3 to the right means x = 3 on
// the first leg and z = 97 on the second, which is why the rival starts at x = 3.
TEST_F(RacePiecesTest, ARivalDrivesItsWaypointsInItsLaneAndStopsAfterTheLast) {
    load_run(R"(
      {"id": "w0", "name": "w0", "position": [0, 0, 0]},
      {"id": "w1", "name": "w1", "position": [0, 0, 100]},
      {"id": "w2", "name": "w2", "position": [100, 0, 100]},
      {"name": "Rival", "tag": "EnemyVehicle", "position": [3, 0, -5], "components": [
        {"type": "RivalRacer", "fields": {"waypoints": [{"ref": "w0"}, {"ref": "w1"}, {"ref": "w2"}],
          "topSpeed": 20, "laneOffset": 3, "startDelay": 2}}]})");
    Object& rival = *named("Rival");
    auto& racer = *rival.get<RivalRacer>();
    // Just short of the start delay of 2 s.
    t.seconds(1.9);
    EXPECT_EQ(rival.position(), (Vec3{3, 0, -5})) << "it waits for the start";
    t.seconds(5);
    EXPECT_GT(rival.position().z, 20);
    EXPECT_NEAR(rival.position().x, 3, 0.3) << "a lane to the right of the line";
    // The 200 units take about 10 s at top speed, so 30 s leaves ample time for the bend and the
    // finish.
    t.seconds(30);
    EXPECT_TRUE(racer.finished());
    EXPECT_NEAR(rival.position().z, 97, 2) << "it took the bend and drove on along the last leg";
    EXPECT_GT(rival.position().x, 95);
    // The finish is reported first; the speed is checked only after this further time for coming
    // to rest.
    t.seconds(10);
    EXPECT_EQ(racer.speed(), 0) << "it has stopped after the finish";
}

TEST_F(RacePiecesTest, SnowKeepsFallingAroundThePlayersCar) {
    load_run(R"(
      {"name": "Car", "tag": "Player", "position": [50, 0, -20]},
      {"name": "Snow", "components": [{"type": "Snowfall", "fields": {"fallSpeed": 2, "height": 10,
         "spread": 5}}], "children": [{"name": "Flake", "position": [1, 9, 1]}]})");
    EXPECT_EQ(named("Snow")->position(), (Vec3{50, 0, -20})) << "the snow stays over the car";
    float first = named("Flake")->local_position().y;
    // One second at fall speed 2 lowers the flake by 2, from about 9 to 7. Five more seconds would
    // take it to -3, so it must have wrapped within the height of 10.
    t.seconds(1);
    EXPECT_NEAR(first - named("Flake")->local_position().y, 2, 0.05);
    t.seconds(5);
    Vec3 p = named("Flake")->local_position();
    EXPECT_GE(p.y, 0);
    EXPECT_LE(p.y, 10) << "it starts again at the top";
    EXPECT_LE(std::abs(p.x), 5);
    EXPECT_LE(std::abs(p.z), 5);
}

}  // namespace
}  // namespace curbside::test
