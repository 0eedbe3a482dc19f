// The city's traffic: cars follow their lanes, queue behind whatever is ahead (the player's
// car included), take every way out of a junction over time, and the spawner keeps its
// number of cars around the player, taking away those left far behind.
#include <set>

#include "passenger/passenger_fixture.h"
#include "passenger/traffic.h"

namespace curbside::test {
namespace {

// A square loop of lanes, 40 m a side, with a junction at n1 that may also lead out to n4.
constexpr const char* kLanes = R"(
  {"id": "lanes", "name": "Lanes", "children": [
    {"id": "n0", "name": "n0", "position": [0, 0, 0],
     "components": [{"type": "LaneNode", "fields": {"next": [{"ref": "n1"}]}}]},
    {"id": "n1", "name": "n1", "position": [0, 0, 40],
     "components": [{"type": "LaneNode", "fields": {"next": [{"ref": "n2"}, {"ref": "n4"}]}}]},
    {"id": "n2", "name": "n2", "position": [40, 0, 40],
     "components": [{"type": "LaneNode", "fields": {"next": [{"ref": "n3"}]}}]},
    {"id": "n3", "name": "n3", "position": [40, 0, 0],
     "components": [{"type": "LaneNode", "fields": {"next": [{"ref": "n0"}]}}]},
    {"id": "n4", "name": "n4", "position": [0, 0, 80],
     "components": [{"type": "LaneNode", "fields": {"next": [{"ref": "n0"}]}}]}]})";

class TrafficTest : public PassengerWorld {
  protected:
    void SetUp() override {
        t.write_template("traffic/car", R"({"format": 1, "root": {"name": "Traffic",
          "tag": "TrafficCar", "components": [{"type": "TrafficDriver"}]}})");
    }
    TrafficDriver& driver(std::string_view name) { return *named(name)->get<TrafficDriver>(); }
    std::string car_on(const char* name, const char* node, Vec3 at) {
        return std::string(R"({"name": ")") + name + R"(", "tag": "TrafficCar", "position": [)" +
               std::to_string(at.x) + "," + std::to_string(at.y) + "," + std::to_string(at.z) +
               R"(], "components": [{"type": "TrafficDriver", "fields": {"node": {"ref": ")" +
               node + R"("}}}]})";
    }
};

TEST_F(TrafficTest, ACarFollowsItsLaneAtCruisingSpeed) {
    load_run(std::string(kLanes) + "," + car_on("A", "n1", {0, 0, 0}));
    t.seconds(4);
    Object& a = *named("A");
    EXPECT_NEAR(a.position().x, 0, 1e-3);
    EXPECT_GT(a.position().z, 18) << "it has sped up to about 9 m/s";
    EXPECT_LT(a.position().z, 30);
    EXPECT_NEAR(a.rotation().yaw_degrees(), 0, 1) << "it faces the way it drives";
    t.seconds(30);
    EXPECT_LT(std::abs(a.position().x - 20), 21) << "it stays on the loop";
    EXPECT_NEAR(driver("A").speed(), 9, 0.01);
}

TEST_F(TrafficTest, ACarQueuesBehindTheCarAheadAndBehindThePlayer) {
    load_run(std::string(kLanes) + "," + car_on("Lead", "n1", {0, 0, 20}) + "," +
             car_on("Follower", "n1", {0, 0, 5}) +
             R"(, {"name": "Car", "tag": "Player", "position": [0, 0, 30]})");
    t.seconds(8);
    float gap = named("Lead")->position().z - named("Follower")->position().z;
    EXPECT_NEAR(named("Lead")->position().z, 30 - 8, 0.5) << "it stops short of the player";
    EXPECT_GE(gap, 7.9f);
    EXPECT_LT(gap, 9.5f);
    EXPECT_LT(driver("Follower").speed(), 0.1f);

    t.scene().find_with_tag("Player")->set_position({-30, 0, 0});  // the player drives off
    t.seconds(4);
    EXPECT_GT(driver("Lead").speed(), 5);
    EXPECT_GT(driver("Follower").speed(), 3);
}

TEST_F(TrafficTest, ACarNeverDrivesIntoThePlayersCarAndStandsAfterAKnock) {
    // The player's car stands half across the lane: the traffic car waits short of it.
    load_run(std::string(kLanes) + "," + car_on("A", "n1", {0, 0, 20}) +
             R"(, {"name": "Car", "tag": "Player", "position": [2.5, 0, 30]})");
    t.seconds(4);
    EXPECT_LT(named("A")->position().z, 30 - 4) << "it waits short of the car";
    EXPECT_LT(driver("A").speed(), 0.6f);

    t.scene().find_with_tag("Player")->set_position({-40, 0, -40});
    t.seconds(2);
    EXPECT_GT(driver("A").speed(), 3);
    deliver_contact(*named("A"), *t.scene().find_with_tag("Player"), Hook::CollisionEnter);
    t.seconds(1.9);
    EXPECT_EQ(driver("A").speed(), 0) << "a knock stops it for 2 s";
    t.seconds(1);
    EXPECT_GT(driver("A").speed(), 0);
}

TEST_F(TrafficTest, ACarPassesThePlayersCarStandingBesideItsWay) {
    // Beside the lane (a car waiting at the stop line of a crossing street, or one turned
    // across its way further off): waiting for it would lock the junction for good.
    for (Vec3 at : {Vec3{4.5f, 0, 30}, Vec3{6.5f, 0, 23.5f}}) {
        load_run(std::string(kLanes) + "," + car_on("A", "n1", {0, 0, 20}) +
                 R"(, {"name": "Car", "tag": "Player", "position": [)" + std::to_string(at.x) +
                 ", 0, " + std::to_string(at.z) + "]}");
        t.seconds(2);
        EXPECT_GT(driver("A").speed(), 3) << at.x;
    }
}

TEST_F(TrafficTest, EveryWayOutOfAJunctionIsTakenOverTime) {
    std::set<std::string> ways;
    for (int run = 0; run < 12; ++run) {
        load_run(std::string(kLanes) + "," + car_on("A", "n1", {0, 0, 39}));
        t.seconds(1);
        Object* node = driver("A").node.get();
        ASSERT_NE(node, nullptr);
        ways.insert(node->name());
    }
    EXPECT_EQ(ways, (std::set<std::string>{"n2", "n4"}));
}

TEST_F(TrafficTest, TheSpawnerKeepsItsCarsAroundThePlayer) {
    load_run(std::string(kLanes) + R"(,
      {"name": "Car", "tag": "Player", "position": [0, 0, -100], "children": [
        {"name": "Spawner", "tag": "TraficSpawner", "components": [{"type": "TrafficSpawner",
         "fields": {"cars": [{"template": "traffic/car"}], "lanes": {"ref": "lanes"},
                    "maxCars": 3, "spawnRadius": 200, "minSpawnDistance": 20,
                    "despawnRadius": 250}}]}]})");
    auto& spawner = *named("Spawner")->get<TrafficSpawner>();
    EXPECT_EQ(spawner.car_count(), 3u);
    EXPECT_EQ(t.scene().count_with_tag("TrafficCar"), 3u);
    t.seconds(10);
    EXPECT_EQ(t.scene().count_with_tag("TrafficCar"), 3u) << "never more than maxCars";

    t.scene().find_with_tag("Player")->set_position({0, 0, -1000});
    t.seconds(1);
    EXPECT_EQ(t.scene().count_with_tag("TrafficCar"), 0u) << "left far behind, they go";
    t.scene().find_with_tag("Player")->set_position({20, 0, 20});
    t.seconds(1);
    EXPECT_EQ(t.scene().count_with_tag("TrafficCar"), 3u) << "and come back around the player";
    for (Object* car : t.scene().find_all_with_tag("TrafficCar")) {
        EXPECT_GE(distance(car->position(), {20, 0, 20}), 20 - 1e-3);
    }
}

}  // namespace
}  // namespace curbside::test
