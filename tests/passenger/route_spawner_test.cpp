// The route spawner: the chosen car for every garage index 0 to 6, the segment of the
// current level, and random further segments.
#include <map>

#include "passenger/fixture_scenes.h"
#include "passenger/passenger_fixture.h"
#include "passenger/route_spawner.h"
#include "state/keys.h"

namespace curbside::test {
namespace {

// Checks which car and segment a run starts with, and which segments createLevel adds later. SetUp
// writes the templates, and load_spawner then loads a scene holding a camera whose VehicleHandler
// lists them. A test writes its key to the store before calling load_spawner, then finds the
// placed objects by tag and tells them apart by name. Each load starts afresh, so the same test
// can try several stored values in turn.
class RouteSpawnerTest : public PassengerWorld {
  protected:
    void SetUp() override {
        write_segment_templates(t);
        // The number goes into both the template's name and the root object's name: for k = 3,
        // template "car3" makes an object called "Car3". That lets a test read from the placed car
        // which list entry was chosen.
        for (int k = 0; k <= 6; ++k) {
            t.write_template(
                "car" + std::to_string(k),
                R"({"format": 1, "root": {"name": "Car)" + std::to_string(k) +
                    R"(", "tag": "Player", "components": [{"type": "Rigidbody", "fields": {"useGravity": false}}, {"type": "BoxCollider", "fields": {"size": [1.8, 1, 4]}}, {"type": "CarController"}]}})");
        }
    }
    // The order of both lists matters. Vehicle values count from zero, so 0 is car0, while levels
    // count from one, so level 1 is the first entry, seg1, and 12 the last.
    void load_spawner() {
        load_run(R"({"name": "Camera", "tag": "MainCamera", "components": [
          {"type": "VehicleHandler", "fields": {
            "vehicle": [{"template": "car0"}, {"template": "car1"}, {"template": "car2"},
                        {"template": "car3"}, {"template": "car4"}, {"template": "car5"},
                        {"template": "car6"}],
            "Levels": [{"template": "seg1"}, {"template": "seg2"}, {"template": "seg3"},
                       {"template": "seg4"}, {"template": "seg5"}, {"template": "seg6"},
                       {"template": "seg7"}, {"template": "seg8"}, {"template": "seg9"},
                       {"template": "seg10"}, {"template": "seg11"}, {"template": "seg12"}]}}]})");
    }
};

TEST_F(RouteSpawnerTest, EveryCarTheGarageCanChooseIsPlaced) {
    for (int v = 0; v <= 6; ++v) {
        store().write(keys::kVehicle, v);
        load_spawner();
        Object* car = t.scene().find_with_tag("Player");
        // Stops the test here, because the next check reads the name through this pointer.
        ASSERT_NE(car, nullptr) << "vehicle " << v;
        EXPECT_EQ(car->name(), "Car" + std::to_string(v));
        // Exactly one also shows that the car from the previous pass did not survive the reload.
        EXPECT_EQ(t.scene().count_with_tag("Player"), 1u);
    }
    // A value no screen writes is read as the nearest car.
    for (auto [v, nearest] : {std::pair{-1, "Car0"}, std::pair{7, "Car6"}, std::pair{99, "Car6"}}) {
        store().write(keys::kVehicle, v);
        load_spawner();
        EXPECT_EQ(t.scene().count_with_tag("Player"), 1u) << "vehicle " << v;
        EXPECT_EQ(t.scene().find_with_tag("Player")->name(), nearest) << "vehicle " << v;
    }
}

TEST_F(RouteSpawnerTest, TheCurrentLevelsSegmentIsPlacedOnStart) {
    const std::pair<int, const char*> cases[] = {{1, "Segment1"}, {12, "Segment12"}};
    for (auto [levelno, segment] : cases) {
        store().write(keys::kLevelno, levelno);
        load_spawner();
        EXPECT_TRUE(shown(segment)) << levelno;
        EXPECT_EQ(t.scene().count_with_tag("Segment"), 1u);
    }
    // A value no screen writes is read as the nearest level.
    for (auto [levelno, nearest] : {std::pair{0, "Segment1"}, std::pair{-7, "Segment1"},
                                    std::pair{13, "Segment12"}, std::pair{999, "Segment12"}}) {
        store().write(keys::kLevelno, levelno);
        load_spawner();
        EXPECT_TRUE(shown(nearest)) << levelno;
        EXPECT_EQ(t.scene().count_with_tag("Segment"), 1u) << levelno;
    }
}

TEST_F(RouteSpawnerTest, FurtherSegmentsAreDrawnFromAllTwelveRepeatsIncluded) {
    store().write(keys::kLevelno, 0);
    load_spawner();
    auto& spawner = *t.scene().find_with_tag("MainCamera")->get<VehicleHandler>();
    std::map<std::string, int> drawn;
    bool repeated_in_a_row = false;
    std::string last;
    for (int i = 0; i < 600; ++i) {
        spawner.createLevel();
        // Takes the last segment in the list as the one createLevel has just added.
        std::string name = t.scene().find_all_with_tag("Segment").back()->name();
        repeated_in_a_row = repeated_in_a_row || name == last;
        last = name;
        ++drawn[name];
    }
    EXPECT_EQ(drawn.size(), 12u);
    for (const auto& [name, count] : drawn) {
        // An even draw gives 600 / 12 = 50 of each, so a bound of 20 leaves wide room for chance
        // yet catches a segment that is rarely drawn.
        EXPECT_GT(count, 20) << name;
    }
    // With twelve equally likely segments, about one draw in twelve repeats the one before, so 600
    // draws without a repeat would mean repeats are being excluded.
    EXPECT_TRUE(repeated_in_a_row);
}

}  // namespace
}  // namespace curbside::test
