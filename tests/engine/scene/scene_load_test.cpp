// Scene loads: deferred to the end of the frame, survivors survive, everything else goes,
// aliases reach the same scene, and a refused load leaves the current scene as it was.
#include <gtest/gtest.h>

#include "engine/core/scene_def.h"
#include "support/test_engine.h"

namespace curbside::test {
namespace {

// The probe labels become the prefixes of the journal lines that the tests compare, such as
// "menu:update". Keeper's child starts inactive, so a survivor is also checked for keeping a child
// that is switched off.
constexpr const char* kMenu = R"({"format": 1, "objects": [
    {"name": "Menu", "components": [{"type": "Probe", "fields": {"label": "menu"}}]},
    {"name": "Keeper", "components": [{"type": "Probe", "fields": {"label": "keeper"}}],
     "children": [{"name": "Overlay", "active": false}]}
]})";
constexpr const char* kLevel = R"({"format": 1, "objects": [
    {"name": "Level", "tag": "Player", "components": [{"type": "Probe", "fields": {"label": "level"}}]}
]})";

class SceneLoadTest : public ::testing::Test {
  protected:
    // Each test starts from a loaded MainMenu that has run one frame. The journal is emptied last,
    // so that a test reads only the entries its own steps cause. The scene files must be written
    // before the load, which finds them by name.
    void SetUp() override {
        t.write_scene("MainMenu", kMenu, {"Main Menu"});
        t.write_scene("gameplay", kLevel);
        t.write_scene("posed", R"({"format": 1, "objects": [
            {"name": "Base", "position": [1, 0, 2], "rotation": [0, 90, 0], "children": [
                {"name": "Arm", "position": [0, 1, 3], "rotation": [30, 0, 10], "scale": 2}]}
        ]})");
        // The sound object comes before the bad one on purpose: a loader that built objects while
        // still reading would leave Good behind. Bad fails because its label is a number where a
        // string belongs.
        t.write_scene("broken", R"({"format": 1, "objects": [
            {"name": "Good"},
            {"name": "Bad", "components": [{"type": "Probe", "fields": {"label": 3}}]}
        ]})");
        // The immediate load returns an optional error, so an empty result, which tests as false,
        // means success.
        ASSERT_FALSE(t.engine().load_scene_now("MainMenu"));
        t.frames(1);
        t.journal().take();
    }
    TestEngine t;
};

TEST_F(SceneLoadTest, SurvivorsSurviveAndTheRestIsGone) {
    Object* keeper = t.scene().find_named("Keeper");
    keeper->mark_survives_loads();
    t.engine().load_scene("gameplay");
    EXPECT_NE(t.scene().find_named("Menu"), nullptr) << "the load waits for the end of the frame";
    t.frames(1);
    EXPECT_EQ(t.scene().find_named("Menu"), nullptr);
    // The pointers are compared, not just the names: the survivor has to be the same object, not a
    // copy built by the new scene.
    EXPECT_EQ(t.scene().find_named("Keeper"), keeper);
    EXPECT_NE(keeper->children().front(), nullptr) << "a survivor keeps its children";
    EXPECT_EQ(t.scene().find_named("Level")->tag(), "Player");

    // Loading the same scene again builds it afresh.
    Object* level = t.scene().find_named("Level");
    // The 9 marks this one instance. A freshly built probe counts from 0, so reading 0 after the
    // reload shows that the old Level was not reused.
    level->get<Probe>()->pings = 9;
    t.engine().load_scene("gameplay");
    t.frames(2);
    EXPECT_EQ(t.scene().find_named("Level")->get<Probe>()->pings, 0);
    EXPECT_EQ(t.scene().count_with_tag("Player"), 1u);
}

TEST_F(SceneLoadTest, AliasesReachTheSameSceneAndNamesAreExact) {
    t.engine().load_scene("Main Menu");
    t.frames(1);
    EXPECT_EQ(t.engine().scene_name(), "MainMenu");
    EXPECT_EQ(t.engine().take_load_error(), "");

    // This differs from "gameplay" only in its capitals, which is enough to be refused.
    t.engine().load_scene("GamePlay");
    t.frames(1);
    EXPECT_NE(t.engine().take_load_error(), "");
    EXPECT_EQ(t.engine().scene_name(), "MainMenu");
    EXPECT_NE(t.scene().find_named("Menu"), nullptr) << "the current scene stays";
}

TEST_F(SceneLoadTest, AMalformedSceneIsRefusedAndTheCurrentSceneStaysWhole) {
    t.engine().load_scene("broken");
    t.frames(1);
    std::string error = t.engine().take_load_error();
    EXPECT_NE(error.find("broken.json"), std::string::npos) << error;
    EXPECT_NE(t.scene().find_named("Menu"), nullptr);
    EXPECT_EQ(t.scene().find_named("Good"), nullptr) << "nothing of the broken scene is built";
    // Exactly one frame of updates from the two old probes. An extra entry, or a missing one,
    // would mean the refused load had touched the running scene.
    EXPECT_EQ(t.journal().take(), (std::vector<std::string>{"menu:update", "keeper:update"}));
}

// A level loads again on every retry; a file changed in between is read as it now stands,
// also when it no longer parses.
TEST_F(SceneLoadTest, ASceneFileChangedBetweenLoadsIsReadAsItNowStands) {
    // The second load reads an unchanged file, so that the rewrite below meets a scene that has
    // already been loaded more than once.
    ASSERT_FALSE(t.engine().load_scene_now("gameplay"));
    ASSERT_FALSE(t.engine().load_scene_now("gameplay"));
    EXPECT_EQ(t.scene().find_named("Level")->tag(), "Player");
    t.write_scene("gameplay", R"({"format": 1, "objects": [{"name": "Level", "tag": "Goal"}]})");
    ASSERT_FALSE(t.engine().load_scene_now("gameplay"));
    EXPECT_EQ(t.scene().find_named("Level")->tag(), "Goal");
    // The text is still valid JSON, but the tag is a number, so the refusal comes from reading the
    // scene's fields.
    t.write_scene("gameplay", R"({"format": 1, "objects": [{"name": "Level", "tag": 3}]})");
    std::optional<std::string> error = t.engine().load_scene_now("gameplay");
    ASSERT_TRUE(error);
    EXPECT_NE(error->find("gameplay.json"), std::string::npos) << *error;
    EXPECT_EQ(t.scene().find_named("Level")->tag(), "Goal") << "the current scene stays";
    t.write_scene("gameplay", kLevel);
    ASSERT_FALSE(t.engine().load_scene_now("gameplay"));
    EXPECT_EQ(t.scene().find_named("Level")->tag(), "Player");
}

// A load builds every object again from the definitions it keeps: each comes back at the same
// pose under the same parent, and a definition changed in between is built as it now stands.
TEST_F(SceneLoadTest, ObjectsBuiltAgainTakeTheirDefinitionsAsTheyStandNow) {
    // The parent is only good for comparison within one load, since the next load replaces the
    // objects. That is why the second pose is checked against the current Base and not against the
    // first pose's parent.
    struct Pose {
        Vec3 position;
        Quat rotation;
        Object* parent;
    };
    // Arm is looked up by name on each call, because a pointer taken before a reload would belong
    // to the previous scene.
    auto arm_pose = [&] {
        Object* arm = t.scene().find_named("Arm");
        return Pose{arm->position(), arm->rotation(), arm->parent()};
    };
    std::optional<std::string> error = t.engine().load_scene_now("posed");
    ASSERT_FALSE(error) << *error;
    Pose first = arm_pose();
    ASSERT_FALSE(t.engine().load_scene_now("posed"));
    Pose again = arm_pose();
    EXPECT_EQ(again.parent, t.scene().find_named("Base"));
    // Exact equality is meant here: the same definition put through the same arithmetic has to
    // give the same bits, so a tolerance would only hide drift.
    EXPECT_EQ(again.position, first.position);
    EXPECT_EQ(again.rotation, first.rotation);

    // The same definition object is built twice with only its rotation changed. A rotation
    // remembered from the first build would come out as 90 again instead of -45.
    ObjectDef def;
    def.own.name = "Turned";
    def.own.rotation = Vec3{0, 90, 0};
    EXPECT_NEAR(t.engine().build({&def}).front()->rotation().yaw_degrees(), 90, 1e-3);
    def.own.rotation = Vec3{0, -45, 0};
    EXPECT_NEAR(t.engine().build({&def}).front()->rotation().yaw_degrees(), -45, 1e-3);
}

}  // namespace
}  // namespace curbside::test
