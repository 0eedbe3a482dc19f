// The environment choice and the race: "levelskin" dresses the scene, the chosen car is
// placed for every garage index, and the finish line hands every crossing to the race, whose
// result shows 1 s after the crossing that decides it.
#include "engine/audio/audio.h"
#include "engine/render/render.h"
#include "passenger/environment_choice.h"
#include "passenger/finish_line.h"
#include "passenger/passenger_fixture.h"
#include "passenger/race_director.h"
#include "passenger/race_environment.h"
#include "state/keys.h"

namespace curbside::test {
namespace {

// Replaces the race's skies, sceneries and cars with small templates, then loads a scene that
// holds the dresser, the finish line, one rival and the race director. Values in the store choose
// the scenery and the car during the load, so each case writes them before load_race(). Crossings
// are delivered by hand as trigger contacts, which keeps driving and collisions out of these
// tests.
class RaceTest : public PassengerWorld {
  protected:
    void SetUp() override {
        t.write_template("../materials", R"({"format": 1, "skies": {
          "sunset": {"top": [0.3, 0.2, 0.5], "horizon": [1, 0.6, 0.3]},
          "scene": {"top": [0.2, 0.4, 0.8]},
          "snow": {"top": [0.7, 0.75, 0.8], "horizon": [0.95, 0.95, 0.97]}}})");
        t.write_template("race/sunset", R"({"format": 1, "root": {"name": "SunsetScenery"}})");
        t.write_template("race/snow", R"({"format": 1, "root": {"name": "SnowScenery"}})");
        // Seven cars, one for each entry of the dresser's vehicle list. Each carries the "Player"
        // tag by which the tests find it, and has gravity off because the scene has no ground to
        // stand on.
        for (int k = 0; k <= 6; ++k) {
            t.write_template(
                "race/car" + std::to_string(k),
                R"({"format": 1, "root": {"name": "Car)" + std::to_string(k) +
                    R"(", "tag": "Player", "components": [{"type": "Rigidbody", "fields": {"useGravity": false}}, {"type": "BoxCollider", "fields": {"size": [1.8, 1, 4]}}, {"type": "CarController"}]}})");
        }
    }
    // The snowfall starts inactive so that only the snow choice can make it visible. The countdown
    // is 0 so that a crossing delivered right after loading already counts.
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
            {"type": "FinishLine", "fields": {"race": {"ref": "race"}}}]},
          {"id": "rival", "name": "Rival", "tag": "EnemyVehicle"},
          {"id": "race", "name": "Race", "components": [{"type": "RaceDirector", "fields": {
            "rivals": [{"ref": "rival"}], "countdownSeconds": 0,
            "resultDialog": {"ref": "Result"}, "resultTitle": {"ref": "ResultTitle"}}}]},
          {"id": "Result", "name": "Result", "active": false, "children": [
            {"id": "ResultTitle", "name": "ResultTitle", "components": [{"type": "Text"}]}]})");
    }
};

// Skin 1 brings the sunset scenery and sky, skin 2 the snow scenery, sky and snowfall. Other
// values, here 0 and 3, add nothing and keep the sky the scene came with.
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

// Runs through every index of the vehicle list, 0 to 6, because a gap would leave the player
// without a car.
TEST_F(RaceTest, EveryCarTheGarageCanChooseRaces) {
    for (int v = 0; v <= 6; ++v) {
        store().write(keys::kVehicle, v);
        load_race();
        EXPECT_TRUE(shown("Car" + std::to_string(v))) << v;
    }
    // An index below the list places no car at all, instead of falling back to some default.
    store().write(keys::kVehicle, -1);
    load_race();
    EXPECT_EQ(t.scene().find_with_tag("Player"), nullptr);
}

// With a single rival, the first crossing settles the race either way: the player first is a win,
// and the rival first leaves the player only the last place. That is why the result comes without
// a second car crossing.
TEST_F(RaceTest, TheResultShowsOneSecondAfterTheDecidingCrossingAndUnlocksNothing) {
    struct Case {
        bool rival_first;
        const char* title;
    };
    for (const Case& c : {Case{false, "Race won!"}, Case{true, "Race lost"}}) {
        store().write(keys::kLevelno, 2);
        // Set equal to the level, so that the passenger run's unlock rule would turn it into 3 if
        // it were applied here.
        store().write(keys::kUnlock, 2);
        load_race();
        Object& finish = *named("FinishLine");
        Object& player = *t.scene().find_with_tag("Player");
        Object& first = c.rival_first ? *named("Rival") : player;
        // The same car is delivered twice, as can happen when several of its colliders touch the
        // line.
        deliver_contact(finish, first, Hook::TriggerEnter);
        deliver_contact(finish, first, Hook::TriggerEnter);  // a car counts once
        // 0.95 s and then 0.1 s more bracket the one-second delay: nothing at 0.95, the result by
        // 1.05.
        t.seconds(0.95);
        EXPECT_FALSE(shown("Result")) << c.title;
        t.seconds(0.1);
        ASSERT_TRUE(shown("Result")) << c.title << ": decided by the " << first.name();
        EXPECT_EQ(text("ResultTitle"), c.title);
        EXPECT_FALSE(shown("CompleteDialog"));
        EXPECT_EQ(store().read(keys::kUnlock), 2) << "a race is not a level";
        EXPECT_EQ(store().read(keys::kLevelno), 2);
    }
}

TEST_F(RaceTest, TheEnvironmentButtonsRememberTheChoiceAndOpenTheRace) {
    t.write_scene("GamePlayseen", R"({"format": 1, "objects": []})");
    for (int skin : {1, 2}) {
        // Ties the music setting to the loop, so the first pass checks the muted screen and the
        // second the audible one.
        store().write(keys::kMusic, skin == 1 ? 1 : 0);
        load_run(R"({"id": "choice", "name": "EnvironmentChoice",
                     "components": [{"type": "AudioSource", "fields": {"clip": "music"}},
                                    {"type": "level", "fields": {"Loading": {"ref": "Loading"}}}]},
                    {"id": "Loading", "name": "Loading", "active": false})");
        EXPECT_EQ(named("EnvironmentChoice")->get<AudioSource>()->mute, skin == 1)
            << "the screen's music follows the music setting";
        auto& choice = *named("EnvironmentChoice")->get<level>();
        skin == 1 ? choice.level1() : choice.level2();
        // The overlay is part of the choice screen, so it is checked before the next frame
        // replaces that scene with the race.
        EXPECT_TRUE(shown("Loading"));
        t.frames(1);
        // The stored number is the one the dresser reads: level1 stores 1 for sunset and level2
        // stores 2 for snow.
        EXPECT_EQ(store().read(keys::kLevelskin), skin);
        EXPECT_EQ(engine().scene_name(), "GamePlayseen");
    }
}

}  // namespace
}  // namespace curbside::test
