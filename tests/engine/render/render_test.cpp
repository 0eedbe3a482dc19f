// Materials shared by name: the first colour change gives a renderer its own copy.
#include <gtest/gtest.h>

#include <fstream>

#include "engine/engine_setup.h"
#include "engine/render/render.h"
#include "engine/render/render_math.h"
#include "support/test_engine.h"

namespace curbside::test {
namespace {

class RenderTest : public ::testing::Test {
  protected:
    // GoogleTest builds a new fixture object for each test, so every test here starts with its own
    // engine.
    TestEngine t;
};

TEST_F(RenderTest, ChangingOneRendererLeavesTheOthersOfItsMaterialAlone) {
    // Both renderers name the material "Cone" but ask for different colours. ConeA comes first, so
    // its orange becomes the shared colour and ConeB's blue is ignored.
    t.load_inline(R"({"format": 1, "objects": [
        {"name": "ConeA", "components": [{"type": "MeshRenderer",
          "fields": {"mesh": "cone", "material": "Cone", "color": [1, 0.5, 0, 1]}}]},
        {"name": "ConeB", "components": [{"type": "MeshRenderer",
          "fields": {"mesh": "cone", "material": "Cone", "color": [0, 0, 1, 1]}}]}]})");
    auto* a = t.scene().find_named("ConeA")->get<MeshRenderer>();
    auto* b = t.scene().find_named("ConeB")->get<MeshRenderer>();
    EXPECT_EQ(b->color(), (Color{1, 0.5f, 0, 1}))
        << "the first renderer's colour is the material's";
    // Compares addresses, since two separate materials could hold equal colours. This has to come
    // before set_color, which ends the sharing for ConeA.
    EXPECT_EQ(&a->shared_material(), &b->shared_material());

    a->set_color(Color::red());
    EXPECT_EQ(a->color(), Color::red());
    EXPECT_EQ(b->color(), (Color{1, 0.5f, 0, 1}));
    EXPECT_TRUE(a->owns_material());
    EXPECT_FALSE(b->owns_material());
    a->set_color(Color::white());
    EXPECT_EQ(b->color(), (Color{1, 0.5f, 0, 1})) << "later changes stay on the copy";
}

// The renderers are drawn in the order they were enabled: one switched off and on again
// goes to the end, a destroyed one is gone, and loads over loads leave no stale entries.
TEST_F(RenderTest, TheDrawnListKeepsEnableOrderThroughHidingAndDestroying) {
    const char* three = R"({"format": 1, "objects": [
        {"name": "A", "components": [{"type": "MeshRenderer"}]},
        {"name": "B", "components": [{"type": "MeshRenderer"}]},
        {"name": "C", "components": [{"type": "MeshRenderer"}]}]})";
    // Joins the names in list order, so one string comparison catches a wrong order, a missing
    // renderer and a stale one, which would show as "ABCABC".
    auto names = [&] {
        std::string out;
        for (const MeshRenderer* r : t.engine().subsystem<RenderWorld>().renderers()) {
            out += r->object().name();
        }
        return out;
    };
    for (int load = 0; load < 5; ++load) {
        t.load_inline(three);
        EXPECT_EQ(names(), "ABC") << "load " << load;
    }
    Object* a = t.scene().find_named("A");
    a->set_active(false);
    EXPECT_EQ(names(), "BC");
    a->set_active(true);
    EXPECT_EQ(names(), "BCA");
    // Destruction is deferred, so a frame runs before the list is read again. The order was BCA,
    // and taking C out leaves BA.
    t.scene().destroy_deferred(t.scene().find_named("C"));
    t.frames(1);
    EXPECT_EQ(names(), "BA");
}

TEST_F(RenderTest, NamedMaterialsAndSkiesComeFromTheMaterialsFile) {
    // Written before the scene loads, so that "Asphalt" has its colour from the file when Road
    // asks for it.
    std::ofstream(t.assets() / "materials.json") << R"({"format": 1,
        "materials": {"Asphalt": {"color": "#404040"}},
        "skies": {"Snow": {"top": [0.7, 0.75, 0.8], "horizon": [0.9, 0.9, 0.95]}}})";
    t.load_inline(R"({"format": 1, "objects": [
        {"name": "Road", "components": [{"type": "MeshRenderer",
          "fields": {"mesh": "plane", "material": "Asphalt", "color": [1, 0, 0, 1]}}]}]})");
    auto* road = t.scene().find_named("Road")->get<MeshRenderer>();
    // Hex 40 is 64, so red is 64/255, about 0.251. The scene's own colour field would have given
    // 1, which shows that the file's colour wins.
    EXPECT_NEAR(road->color().r, 64 / 255.0f, 1e-5f);
    EXPECT_TRUE(set_scene_sky(t.engine(), "Snow"));
    EXPECT_NEAR(t.engine().subsystem<RenderWorld>().sky().top.g, 0.75f, 1e-6f);
    EXPECT_FALSE(set_scene_sky(t.engine(), "Desert"));
}

TEST(RenderMathTest, CameraProjectsWhatItFacesToTheScreenCentre) {
    // The camera stands at (0, 2, -10) and looks straight at the origin. The aspect ratio 16/9
    // matches the 1280 by 720 screen used below.
    Mat4 vp = Mat4::perspective(60, 16 / 9.0f, 0.3f, 100) *
              Mat4::view({0, 2, -10}, Quat::look_rotation(Vec3{0, 0, 0} - Vec3{0, 2, -10}));
    Vec3 p = project_to_screen(vp, {0, 0, 0}, 1280, 720);
    // A point on the view axis lands in the middle of the screen: 1280/2 = 640 and 720/2 = 360,
    // within half a pixel.
    EXPECT_NEAR(p.x, 640, 0.5f);
    EXPECT_NEAR(p.y, 360, 0.5f);
    Vec3 right = project_to_screen(vp, {2, 0, 0}, 1280, 720);
    EXPECT_GT(right.x, p.x) << "+X is to the right of a camera facing +Z";
    Vec3 up = project_to_screen(vp, {0, 1, 0}, 1280, 720);
    // Screen y grows downwards, so the higher point must have the smaller y.
    EXPECT_LT(up.y, p.y) << "+Y is up on the screen";
}

}  // namespace
}  // namespace curbside::test
