// The environment choice and the race: "levelskin" dresses the scene, the chosen car is
// placed for every garage index, and only the player's car completes the race, 1 s after
// it crosses the finish line.
#include "engine/audio/audio.h"
#include "engine/render/render.h"
#include "passenger/environment_choice.h"
#include "passenger/finish_line.h"
#include "passenger/passenger_fixture.h"
#include "passenger/race_environment.h"
#include "state/keys.h"

namespace curbside::test {
namespace {

class RaceTest : public PassengerWorld {
  protected:
    void SetUp() override {
        t.write_template("../materials", R"({"format": 1, "skies": {
          "sunset": {"top": [0.3, 0.2, 0.5], "horizon": [1, 0.6, 0.3]},
          "scene": {"top": [0.2, 0.4, 0.8]},
          "snow": {"top": [0.7, 0.75, 0.8], "horizon": [0.95, 0.95, 0.97]}}})");
        t.write_template("race/sunset", R"({"format": 1, "root": {"name": "SunsetScenery"}})");
        t.write_template("race/snow", R"({"format": 1, "root": {"name": "SnowScenery"}})");
        for (int k = 0; k <= 6; ++k) {
            t.write_template(
                "race/car" + std::to_string(k),
                R"({"format": 1, "root": {"name": "Car)" + std::to_string(k) +
                    R"(", "tag": "Player", "components": [{"type": "Rigidbody", "fields": {"useGravity": false}}, {"type": "BoxCollider", "fields": {"size": [1.8, 1, 4]}}, {"type": "CarController"}]}})");
        }
    }
    void load_race() {
        load_run(R"(
          {"id": "dresser", "name": "Environment", "components": [{"type": "VehiclesHandler",
            "fields": {
              "vehicle": [{"template": "race/car0"}, {"template": "race/car1"},
                          {"template": "race/car2"}, {"template": "race/car3"},
                          {"template": "race/car4"}, {"template": "race/car5"},
                          {"template": "race/car6"}],
              "sunset": "sunset", "Snow": "snow",
              "sunsetenviroment": {"template": "race/sunset"},
              "Snowenviroment": {"template": "race/snow"},
              "snowfalling": {"ref": "dresser/Snowfall"}}}],
           "children": [{"name": "Snowfall", "active": false}]},
          {"name": "SceneSky", "components": [{"type": "Sky", "fields": {"material": "scene"}}]},
          {"name": "FinishLine", "components": [
            {"type": "FinishLine", "fields": {"hud": {"ref": "canvas"}}}]},
          {"name": "Rival", "tag": "EnemyVehicle"})");
    }
};

TEST_F(RaceTest, LevelskinDressesTheSceneAsSunsetOrSnow) {
    struct Case {
        int skin;
        bool sunset, snow, snowfall;
        const char* sky;
    };
    const Case cases[] = {{1, true, false, false, "sunset"},
                          {2, false, true, true, "snow"},
                          {0, false, false, false, "scene"},
                          {3, false, false, false, "scene"}};
    for (const Case& c : cases) {
        store().write(keys::kLevelskin, c.skin);
        load_race();
        EXPECT_EQ(shown("SunsetScenery"), c.sunset) << c.skin;
        EXPECT_EQ(shown("SnowScenery"), c.snow) << c.skin;
        EXPECT_EQ(shown("Snowfall"), c.snowfall) << c.skin;
        Sky* sky = engine().subsystem<RenderWorld>().scene_sky();
        ASSERT_NE(sky, nullptr);
        EXPECT_EQ(sky->material, c.sky) << c.skin;
    }
}

TEST_F(RaceTest, EveryCarTheGarageCanChooseRaces) {
    for (int v = 0; v <= 6; ++v) {
        store().write(keys::kVehicle, v);
        load_race();
        EXPECT_TRUE(shown("Car" + std::to_string(v))) << v;
    }
    store().write(keys::kVehicle, -1);
    load_race();
    EXPECT_EQ(t.scene().find_with_tag("Player"), nullptr);
}

TEST_F(RaceTest, OnlyThePlayersCarCompletesTheRaceOneSecondAfterCrossing) {
    store().write(keys::kLevelno, 2);
    store().write(keys::kUnlock, 2);
    load_race();
    Object& finish = *named("FinishLine");
    deliver_contact(finish, *named("Rival"), Hook::TriggerEnter);
    t.seconds(3);
    EXPECT_FALSE(shown("CompleteDialog")) << "a rival changes nothing";
    EXPECT_EQ(store().read(keys::kUnlock), 2);

    deliver_contact(finish, *t.scene().find_with_tag("Player"), Hook::TriggerEnter);
    t.seconds(0.95);
    EXPECT_FALSE(shown("CompleteDialog"));
    t.seconds(0.1);
    EXPECT_TRUE(shown("CompleteDialog"));
    EXPECT_EQ(store().read(keys::kUnlock), 3);
}

TEST_F(RaceTest, TheEnvironmentButtonsRememberTheChoiceAndOpenTheRace) {
    t.write_scene("GamePlayseen", R"({"format": 1, "objects": []})");
    for (int skin : {1, 2}) {
        store().write(keys::kMusic, skin == 1 ? 1 : 0);
        load_run(R"({"id": "choice", "name": "EnvironmentChoice",
                     "components": [{"type": "AudioSource", "fields": {"clip": "music"}},
                                    {"type": "level", "fields": {"Loading": {"ref": "Loading"}}}]},
                    {"id": "Loading", "name": "Loading", "active": false})");
        EXPECT_EQ(named("EnvironmentChoice")->get<AudioSource>()->mute, skin == 1)
            << "the screen's music follows the music setting";
        auto& choice = *named("EnvironmentChoice")->get<level>();
        skin == 1 ? choice.level1() : choice.level2();
        EXPECT_TRUE(shown("Loading"));
        t.frames(1);
        EXPECT_EQ(store().read(keys::kLevelskin), skin);
        EXPECT_EQ(engine().scene_name(), "GamePlayseen");
    }
}

}  // namespace
}  // namespace curbside::test
