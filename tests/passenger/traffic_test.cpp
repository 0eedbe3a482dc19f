// The city's traffic: cars follow their lanes, queue behind whatever is ahead (the player's
// car included), take turns at a junction on ways that never cross, take every way out of a
// junction over time, and the spawner keeps its number of cars around the player, taking
// away those left far behind.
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

TEST_F(TrafficTest, ACarFacesTheWayItDrivesLapAfterLapAsItsHeadingWindsRound) {
    // Each lap of the loop turns it a whole turn further one way, and each way out by n4 and
    // back (two half turns) a whole turn the other way: its heading winds far from the way it
    // started, and every corner is still taken the short way, with no spin on a straight.
    load_run(std::string(kLanes) + "," + car_on("A", "n1", {0, 0, 0}));
    Object& a = *named("A");
    // How far along its leg a point lies: nodes stand every 40 m on the axis it drives along.
    auto along_leg = [](Vec3 p, Vec3 way) {
        float x = std::abs(way.x) > std::abs(way.z) ? p.x : p.z;
        return std::fmod(x + 400.0f, 40.0f);
    };
    int checked = 0;
    Vec3 before = a.position();
    for (int step = 0; step < 300; ++step) {
        t.seconds(0.5);
        Vec3 now = a.position();
        Vec3 way{now.x - before.x, 0, now.z - before.z};
        bool mid_leg = way.length() > 3 && along_leg(before, way) > 8 &&
                       along_leg(before, way) < 32 && along_leg(now, way) > 8 &&
                       along_leg(now, way) < 32;
        before = now;
        if (mid_leg) {
            ++checked;
            EXPECT_GT(a.forward().dot(way.normalized()), 0.999f)
                << "at " << now.x << ", " << now.z << " after " << (step + 1) * 0.5 << " s";
        }
    }
    EXPECT_GT(checked, 60) << "it drove the loop many times over";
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

// The cars are looked up once a frame: one put, or made, in a car's lane between two frames
// is braked for from the next frame on.
TEST_F(TrafficTest, ACarBrakesForACarPutOrMadeInItsLaneAtOnce) {
    load_run(std::string(kLanes) + "," + car_on("A", "n1", {0, 0, 0}) +
             R"(, {"name": "Far", "tag": "TrafficCar", "position": [-200, 0, -200]})");
    Object& a = *named("A");
    auto brakes_for_one_frame = [&] {
        float speed = driver("A").speed();
        t.frames(1);
        return driver("A").speed() < speed;
    };
    t.seconds(2);
    EXPECT_FALSE(brakes_for_one_frame()) << "the lane is clear";
    named("Far")->set_position(a.position() + Vec3{0, 0, 6});
    EXPECT_TRUE(brakes_for_one_frame()) << "a car moved in front of it";

    named("Far")->set_position({-200, 0, -200});
    t.seconds(2);
    EXPECT_FALSE(brakes_for_one_frame()) << "the lane is clear again";
    Object& made = t.scene().create_object("Made");
    made.set_tag("TrafficCar");
    made.set_position(a.position() + Vec3{0, 0, 6});
    EXPECT_TRUE(brakes_for_one_frame()) << "a car made in front of it";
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

// Two streets crossing at one junction; a car from each reaches its stop line together.
constexpr const char* kCrossing = R"(
  {"id": "j", "name": "Junction", "components": [{"type": "Junction"}]},
  {"id": "a0", "name": "a0", "position": [0, 0, -40],
   "components": [{"type": "LaneNode", "fields": {"next": [{"ref": "a1"}]}}]},
  {"id": "a1", "name": "a1", "position": [0, 0, -10],
   "components": [{"type": "LaneNode", "fields": {"next": [{"ref": "a2"}], "junction": {"ref": "j"}}}]},
  {"id": "a2", "name": "a2", "position": [0, 0, 10],
   "components": [{"type": "LaneNode", "fields": {"next": [{"ref": "a3"}], "junction": {"ref": "j"}}}]},
  {"id": "a3", "name": "a3", "position": [0, 0, 200], "components": [{"type": "LaneNode"}]},
  {"id": "b0", "name": "b0", "position": [-40, 0, 0],
   "components": [{"type": "LaneNode", "fields": {"next": [{"ref": "b1"}]}}]},
  {"id": "b1", "name": "b1", "position": [-10, 0, 0],
   "components": [{"type": "LaneNode", "fields": {"next": [{"ref": "b2"}], "junction": {"ref": "j"}}}]},
  {"id": "b2", "name": "b2", "position": [10, 0, 0],
   "components": [{"type": "LaneNode", "fields": {"next": [{"ref": "b3"}], "junction": {"ref": "j"}}}]},
  {"id": "b3", "name": "b3", "position": [200, 0, 0], "components": [{"type": "LaneNode"}]})";

TEST_F(TrafficTest, CrossingCarsTakeTurnsAtAJunctionAndNeverMeet) {
    load_run(std::string(kCrossing) + "," + car_on("A", "a1", {0, 0, -40}) + "," +
             car_on("B", "b1", {-40, 0, 0}));
    Object& a = *named("A");
    Object& b = *named("B");
    auto& junction = *named("Junction")->get<Junction>();
    float closest = 1e9f;
    bool one_waited = false;
    for (int f = 0; f < 60 * 15; ++f) {
        t.frames(1);
        closest = std::min(closest, distance(a.position(), b.position()));
        bool a_waits = distance(a.position(), {0, 0, -10}) < 0.5f && driver("A").speed() == 0;
        bool b_waits = distance(b.position(), {-10, 0, 0}) < 0.5f && driver("B").speed() == 0;
        one_waited = one_waited || a_waits || b_waits;
        EXPECT_FALSE(a_waits && b_waits) << "both waiting would be a locked junction";
    }
    EXPECT_TRUE(one_waited) << "the second at the stop line waits for the first";
    EXPECT_GT(closest, 6) << "they never meet inside the junction";
    EXPECT_GT(a.position().z, 20) << "both are through";
    EXPECT_GT(b.position().x, 20);
    EXPECT_EQ(junction.claims(), 0u) << "and the junction is free again";
}

TEST_F(TrafficTest, AJunctionGrantsWaysThatDoNotCrossAndQueuesTheRest) {
    load_run(R"({"name": "Junction", "components": [{"type": "Junction"}]},
                {"name": "A"}, {"name": "B"}, {"name": "C"}, {"name": "D"})");
    auto& j = *named("Junction")->get<Junction>();
    Object &a = *named("A"), &b = *named("B"), &c = *named("C"), &d = *named("D");
    // A goes north, B (the opposite lane, 7 m off) south: both at once.
    EXPECT_TRUE(j.request(a, {3.5f, 0, -10}, {3.5f, 0, 10}));
    EXPECT_TRUE(j.request(b, {-3.5f, 0, 10}, {-3.5f, 0, -10}));
    // C crosses both and waits; D, asking after C on a way that only crosses C's, waits its
    // turn behind C rather than slipping in.
    EXPECT_FALSE(j.request(c, {-10, 0, -3.5f}, {10, 0, -3.5f}));
    EXPECT_FALSE(j.request(d, {10, 0, 3.5f}, {-3.5f, 0, -10}));
    j.release(a);
    EXPECT_FALSE(j.request(c, {-10, 0, -3.5f}, {10, 0, -3.5f})) << "B still crosses it";
    j.release(b);
    EXPECT_FALSE(j.request(c, {-10, 0, -3.5f}, {10, 0, -3.5f}, false)) << "no room beyond";
    EXPECT_TRUE(j.request(c, {-10, 0, -3.5f}, {10, 0, -3.5f}));
    EXPECT_FALSE(j.request(d, {10, 0, 3.5f}, {-3.5f, 0, -10}));
    j.release(c);
    EXPECT_TRUE(j.request(d, {10, 0, 3.5f}, {-3.5f, 0, -10}));
    EXPECT_EQ(j.claims(), 1u);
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

TEST_F(TrafficTest, TheNearQueriesFindEveryCarNearAsTheCarsMove) {
    // Spots on the edge of a 20 m query, a hair past it, on the same x and on either zero: the
    // area query around each car, and the car's own query, must find every other car within
    // the radius on both axes (and nothing far off), for any radius, after moves within a
    // frame, after a few frames of small moves, and after a car is put somewhere else. (A
    // query may be given cars as far as the widest one asked for lately would be, 30 m here.)
    // The last four are two pairs, on x and on z, that come together as far as they may.
    const Vec3 spots[] = {
        {0, 0, 0},         {20, 0, 0},      {20.00001f, 0, 3},    {-20, 0, 0},    {0, 0, 20},
        {0, 0, -20.01f},   {12, 0, 12},     {12, 0, -30},         {-0.0f, 0, 40}, {0, 0, 64},
        {100, 0, 100},     {-100, 0, 5},    {19.9f, 0, -19.9f},   {48, 0, 0},     {200, 0, 0},
        {225.9375f, 0, 0}, {-200, 0, -200}, {-200, 0, -174.0625f}};
    std::string cars = kLanes;
    for (size_t i = 0; i < std::size(spots); ++i) {
        cars += R"(, {"name": "C)" + std::to_string(i) + R"(", "tag": "TrafficCar"})";
    }
    load_run(cars);
    std::vector<Object*> all = t.scene().find_all_with_tag("TrafficCar");
    ASSERT_EQ(all.size(), std::size(spots));
    for (size_t i = 0; i < all.size(); ++i) {
        all[i]->set_position(spots[i]);
    }
    TrafficBoard& board = engine().subsystem<TrafficBoard>();
    std::vector<size_t> slots(all.size(), ~size_t{0});
    auto within = [](const Object& a, const Object& b, float r) {
        Vec3 d = a.position() - b.position();
        return std::abs(d.x) <= r && std::abs(d.z) <= r;
    };
    auto check_all = [&](float radius, const std::string& when) {
        for (size_t i = 0; i < all.size(); ++i) {
            Object& me = *all[i];
            std::set<Object*> area, mine;
            board.for_each_car_near(me.position(), radius,
                                    [&](Object& car) { EXPECT_TRUE(area.insert(&car).second); });
            board.for_each_car_near_me(me, slots[i], me.position(), radius,
                                       [&](Object& car) { EXPECT_TRUE(mine.insert(&car).second); });
            std::string asked =
                "car C" + std::to_string(i) + " asking " + std::to_string(radius) + " m " + when;
            EXPECT_FALSE(mine.count(&me)) << asked;
            for (Object* other : all) {
                if (other != &me && within(*other, me, radius)) {
                    EXPECT_TRUE(area.count(other)) << asked << ": " << other->name() << " missed";
                    EXPECT_TRUE(mine.count(other)) << asked << ": " << other->name() << " missed";
                }
            }
            for (const std::set<Object*>* found : {&area, &mine}) {
                for (Object* car : *found) {
                    EXPECT_TRUE(within(*car, me, 30 + 12)) << asked << ": " << car->name();
                }
            }
        }
    };
    check_all(20, "at the first query of the frame");
    check_all(20, "again");
    check_all(30, "with a second radius in the same frame");
    check_all(8, "with a smaller one");
    // Moves as large as a frame's may be, made after the frame's first query.
    all[1]->set_position({24, 0, 0});
    all[6]->set_position({9, 0, 15});
    all[12]->set_position({19.9f, 0, -23.9f});
    check_all(20, "after three cars moved within the frame");
    // The cars of each pair stray towards each other by a little less than has the spots
    // taken again; after the frame's first query one moves on as far as a frame's move may
    // take it, to 20 m apart.
    t.frames(1);
    check_all(20, "in the next frame");
    t.frames(1);
    all[14]->set_position({200.96875f, 0, 0});
    all[15]->set_position({224.96875f, 0, 0});
    all[16]->set_position({-200, 0, -199.03125f});
    all[17]->set_position({-200, 0, -175.03125f});
    board.for_each_car_near({}, 0, [](Object&) {});
    all[14]->set_position({204.96875f, 0, 0});
    all[16]->set_position({-200, 0, -195.03125f});
    check_all(20, "after two pairs came together");
    // Moves short of what has the spots taken again, then past it, frame by frame.
    for (int frame = 0; frame < 8; ++frame) {
        t.frames(1);
        for (size_t i = 0; i < all.size(); ++i) {
            float way = i % 2 ? 0.45f : -0.45f;
            all[i]->set_position(all[i]->position() + Vec3{way, 0, i % 3 ? way : 0});
        }
        check_all(20, "in frame " + std::to_string(frame) + " of the small moves");
    }
    t.frames(1);
    all[10]->set_position({0, 0, 30});
    check_all(20, "in the next frame, a car put somewhere else");
}

}  // namespace
}  // namespace curbside::test
