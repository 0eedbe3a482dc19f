// The presentation's scenes and models as shipped: they load, run without complaints in the
// log, and the passenger model walks when its animator is told to.
#include <gtest/gtest.h>

#include "engine/anim/animation.h"
#include "engine/core/engine.h"
#include "engine/core/object.h"
#include "game_registry.h"
#include "platform/headless/headless_app.h"

namespace curbside::test {
namespace {

class ShippedAssetsTest : public ::testing::TestWithParam<const char*> {
  protected:
    ShippedAssetsTest() : engine(EngineConfig{CURBSIDE_ASSETS_DIR, 1}), app(engine) {
        set_up_game(engine);
    }
    Engine engine;
    HeadlessApp app;
};

TEST_P(ShippedAssetsTest, SceneLoadsAndRunsWithoutComplaints) {
    auto error = engine.load_scene_now(GetParam());
    ASSERT_FALSE(error) << *error;
    app.run_frames(120);
    EXPECT_EQ(engine.log().take_new(), std::vector<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(Scenes, ShippedAssetsTest,
                         ::testing::Values("render_check", "parking_preview", "dialog_preview"));

TEST_F(ShippedAssetsTest, PassengerModelWalksAndStands) {
    ASSERT_FALSE(engine.load_scene_now("parking_preview"));
    app.run_frames(1);
    Object* walker = engine.scene().find_named("Walker");
    ASSERT_NE(walker, nullptr);
    auto* animator = walker->get<Animator>();
    ASSERT_NE(animator, nullptr);
    Object* leg = walker->find_child("LegL");
    animator->set_bool("Move", true);
    app.run_frames(14);  // a quarter of the 0.9 s stride
    EXPECT_EQ(animator->current_state(), "Walk");
    EXPECT_GT(leg->local_rotation().to_euler_degrees().x, 20);
    animator->set_bool("Move", false);
    animator->set_bool("MoveFalse", true);
    app.run_frames(20);
    EXPECT_EQ(animator->current_state(), "Stand");
    EXPECT_NEAR(leg->local_rotation().to_euler_degrees().x, 0, 1e-3);
}

}  // namespace
}  // namespace curbside::test
