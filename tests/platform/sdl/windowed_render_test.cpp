// The game's window draws a test scene: colours at known points of its captured picture,
// and a capture at size factor 5 is drawn at five times the window's width and height.
// Runs where there is a display (ctest runs it under Xvfb); skipped elsewhere.
#include <gtest/gtest.h>

#include <stb_image.h>
#include <stb_image_write.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <memory>

#include "support/run_process.h"
#include "support/test_engine.h"

namespace curbside::test {
namespace {

struct Picture {
    int width = 0, height = 0;
    std::unique_ptr<unsigned char, void (*)(void*)> pixels{nullptr, stbi_image_free};
    std::array<int, 3> at(int x, int y) const {
        const unsigned char* p = pixels.get() + (static_cast<size_t>(y) * width + x) * 4;
        return {p[0], p[1], p[2]};
    }
};

Picture load(const std::filesystem::path& file) {
    Picture pic;
    int n = 0;
    pic.pixels.reset(stbi_load(file.string().c_str(), &pic.width, &pic.height, &n, 4));
    return pic;
}

class WindowedTest : public ::testing::Test {
  protected:
    void SetUp() override {
        if (!std::getenv("DISPLAY")) {
            GTEST_SKIP() << "no display (ctest runs this under Xvfb)";
        }
    }
    ProcessResult run_script(const std::string& scene, const std::string& script,
                             const std::string& assets = CURBSIDE_ASSETS_DIR) {
        std::ofstream(dir.path() / "session.script") << script;
        return run_process(CURBSIDE_GAME_BINARY,
                           {"--scene", scene, "--script", (dir.path() / "session.script").string(),
                            "--store", (dir.path() / "progress.db").string(), "--assets", assets});
    }
    // Assets of one scene made of `objects` (a JSON list's items), with the game's fonts;
    // their folder.
    std::string write_scene(const std::string& name, const std::string& objects) {
        std::filesystem::copy(std::filesystem::path(CURBSIDE_ASSETS_DIR) / "fonts",
                              scene_dir.path() / "fonts");
        scene_dir.write("scenes/registry.json",
                        R"({"format": 1, "scenes": [")" + name + R"("], "aliases": {}})");
        scene_dir.write("scenes/" + name + ".json",
                        R"({"format": 1, "objects": [)" + objects + "]}");
        return scene_dir.path().string();
    }
    TempDir dir;
    TempDir scene_dir;
};

TEST_F(WindowedTest, RendersTheSceneAndTheUiWhereTheyBelong) {
    std::string shot = (dir.path() / "shot.png").string();
    std::string big = (dir.path() / "big.png").string();
    ProcessResult r =
        run_script("render_check", "frames 3\nscreenshot " + shot + "\nscreenshot " + big + " 5\n");
    ASSERT_EQ(r.exit_code, 0) << r.err;

    Picture pic = load(shot);
    ASSERT_TRUE(pic.pixels) << "no picture at " << shot;
    ASSERT_EQ(pic.width, 1280);
    ASSERT_EQ(pic.height, 720);
    EXPECT_EQ(pic.at(120, 80), (std::array<int, 3>{0, 0, 255})) << "the blue UI panel, top left";
    auto sky = pic.at(640, 4);
    EXPECT_GT(sky[2], 170) << "the sky's blue top";
    EXPECT_GT(sky[2], sky[0]);
    auto box = pic.at(640, 400);
    EXPECT_GT(box[0], 150) << "the red box in the middle";
    EXPECT_LT(box[1], 40);
    EXPECT_LT(box[2], 40);
    auto ground = pic.at(200, 520);
    EXPECT_GT(ground[1], 150) << "the green ground";
    EXPECT_LT(ground[0], 80);

    Picture five = load(big);
    ASSERT_TRUE(five.pixels);
    EXPECT_EQ(five.width, 5 * 1280);
    EXPECT_EQ(five.height, 5 * 720);
    EXPECT_EQ(five.at(5 * 120, 5 * 80), (std::array<int, 3>{0, 0, 255}))
        << "the UI is drawn at five times its size too";
    EXPECT_GT(five.at(5 * 640, 5 * 400)[0], 150);
}

TEST_F(WindowedTest, TheWindowOpensAtTheSizeItHadLastTime) {
    std::ofstream(dir.path() / "window.txt") << "900 600\n";
    std::string shot = (dir.path() / "shot.png").string();
    ASSERT_EQ(run_script("render_check", "frames 2\nscreenshot " + shot + "\n").exit_code, 0);
    Picture pic = load(shot);
    ASSERT_TRUE(pic.pixels);
    EXPECT_EQ(pic.width, 900);
    EXPECT_EQ(pic.height, 600);
    EXPECT_EQ(pic.at(120 * 900 / 1280, 80 * 900 / 1280), (std::array<int, 3>{0, 0, 255}))
        << "the canvas scales to the smaller window";
}

TEST_F(WindowedTest, ImagesShowTheirPictureOrTheirColourWhenItCannotBeRead) {
    std::string assets = write_scene("pictures", R"(
        {"name": "Canvas", "components": [{"type": "Canvas"}], "children": [
          {"name": "Logo", "position": [-200, 0, 0], "components": [
            {"type": "UIRect", "fields": {"size": [200, 200, 0]}},
            {"type": "Image", "fields": {"sprite": "textures/magenta.png"}}]},
          {"name": "Missing", "position": [200, 0, 0], "components": [
            {"type": "UIRect", "fields": {"size": [200, 200, 0]}},
            {"type": "Image", "fields": {"sprite": "textures/none.png", "color": [0, 1, 1, 1]}}]},
          {"name": "Left", "position": [0, -250, 0], "components": [
            {"type": "UIRect", "fields": {"size": [200, 200, 0]}},
            {"type": "Image", "fields": {"sprite": "arrow-left", "color": [1, 1, 0, 1]}}]}
        ]})");
    std::filesystem::create_directories(scene_dir.path() / "textures");
    std::vector<unsigned char> magenta(8 * 8 * 4);
    for (size_t i = 0; i < magenta.size(); i += 4) {
        magenta[i] = 255;
        magenta[i + 2] = 255;
        magenta[i + 3] = 255;
    }
    stbi_write_png((scene_dir.path() / "textures/magenta.png").string().c_str(), 8, 8, 4,
                   magenta.data(), 32);
    std::string shot = (dir.path() / "shot.png").string();
    ProcessResult r = run_script("pictures", "frames 2\nscreenshot " + shot + "\n", assets);
    ASSERT_EQ(r.exit_code, 0) << r.err;
    Picture pic = load(shot);
    ASSERT_TRUE(pic.pixels);
    EXPECT_EQ(pic.at(440, 360), (std::array<int, 3>{255, 0, 255}));
    EXPECT_EQ(pic.at(840, 360), (std::array<int, 3>{0, 255, 255}));
    // The left arrow at (640, 610), 100 pixels to each side: its tip points left.
    EXPECT_EQ(pic.at(640 - 50, 610), (std::array<int, 3>{255, 255, 0})) << "near the tip";
    EXPECT_NE(pic.at(640 + 60, 610), (std::array<int, 3>{255, 255, 0})) << "behind the base";
    EXPECT_EQ(pic.at(640 + 30, 610 - 50), (std::array<int, 3>{255, 255, 0})) << "a back corner";
    EXPECT_NE(pic.at(640 - 30, 610 - 50), (std::array<int, 3>{255, 255, 0})) << "beside the tip";
}

// Two alike boxes seen from above, one of the course and one of the scenery (which is drawn
// with its faces turned from the camera left out): each shows its sunlit top, alike.
TEST_F(WindowedTest, ScenerySeenFromOutsideShowsItsNearFaces) {
    std::string assets = write_scene("boxes", R"(
        {"name": "Sun", "rotation": [70, 20, 0], "components": [{"type": "Light", "fields": {
            "color": [1, 1, 1, 1], "intensity": 0.8, "ambient": [0.3, 0.3, 0.3, 1],
            "shadows": false}}]},
        {"name": "Camera", "position": [0, 9, -6], "rotation": [55, 0, 0],
         "components": [{"type": "Camera", "fields": {"fieldOfView": 50}}]},
        {"name": "Course", "position": [-2, 1, 0], "scale": [2, 2, 2], "components": [
            {"type": "MeshRenderer", "fields": {"mesh": "box", "color": [0.8, 0.8, 0.8, 1]}}]},
        {"name": "Scenery", "position": [2, 1, 0], "scale": [2, 2, 2], "components": [
            {"type": "MeshRenderer", "fields": {"mesh": "box", "color": [0.8, 0.8, 0.8, 1],
                                                "receiveShadows": false}}]}
        )");
    std::string shot = (dir.path() / "shot.png").string();
    ProcessResult r = run_script("boxes", "frames 2\nscreenshot " + shot + "\n", assets);
    ASSERT_EQ(r.exit_code, 0) << r.err;
    Picture pic = load(shot);
    ASSERT_TRUE(pic.pixels);
    // The camera looks down between the boxes: they show their tops and their fronts, the
    // left one 160 pixels left of the middle, the right one as far right.
    auto course_top = pic.at(640 - 160, 280), scenery_top = pic.at(640 + 160, 280);
    EXPECT_GT(course_top[0], 150) << "the course box's sunlit top";
    EXPECT_EQ(course_top, scenery_top) << "the scenery box's top, lit alike";
    EXPECT_EQ(pic.at(640 - 160, 400), pic.at(640 + 160, 400)) << "their fronts, alike";
}

// A caster moved while the camera and the sun stay: its shadow follows it, and the picture is
// the one of a run where it stood there from the start (the shadow map, kept while nothing
// moves, is drawn again).
TEST_F(WindowedTest, AShadowFollowsItsMovedCaster) {
    std::string assets = write_scene("posts", R"(
        {"name": "Sun", "rotation": [50, 30, 0], "components": [{"type": "Light", "fields": {
            "color": [1, 1, 1, 1], "intensity": 0.8, "ambient": [0.3, 0.3, 0.3, 1]}}]},
        {"name": "Camera", "position": [0, 12, -10], "rotation": [50, 0, 0],
         "components": [{"type": "Camera", "fields": {"fieldOfView": 50}}]},
        {"name": "Ground", "scale": [40, 1, 40], "components": [
            {"type": "MeshRenderer", "fields": {"mesh": "plane", "color": [0.8, 0.8, 0.8, 1]}}]},
        {"name": "Still", "position": [-4, 1.5, 0], "scale": [1, 3, 1], "components": [
            {"type": "MeshRenderer", "fields": {"mesh": "box", "color": [0.2, 0.3, 0.9, 1]}}]},
        {"name": "Moved", "position": [3, 1.5, -2], "scale": [1, 3, 1], "components": [
            {"type": "MeshRenderer", "fields": {"mesh": "box", "color": [0.9, 0.3, 0.2, 1]}}]}
        )");
    std::string moved = (dir.path() / "moved.png").string();
    std::string placed = (dir.path() / "placed.png").string();
    std::string before = (dir.path() / "before.png").string();
    ASSERT_EQ(run_script("posts",
                         "frames 3\nscreenshot " + before + "\nplace Moved 2 1.5 3\nframes 3\n" +
                             "screenshot " + moved + "\n",
                         assets)
                  .exit_code,
              0);
    ASSERT_EQ(
        run_script("posts", "place Moved 2 1.5 3\nframes 3\nscreenshot " + placed + "\n", assets)
            .exit_code,
        0);
    Picture a = load(moved), b = load(placed), c = load(before);
    ASSERT_TRUE(a.pixels && b.pixels && c.pixels);
    size_t bytes = static_cast<size_t>(a.width) * static_cast<size_t>(a.height) * 4;
    EXPECT_TRUE(std::equal(a.pixels.get(), a.pixels.get() + bytes, b.pixels.get()))
        << "the picture after the move is the one with the post there from the start";
    EXPECT_FALSE(std::equal(a.pixels.get(), a.pixels.get() + bytes, c.pixels.get()))
        << "the move shows";
}

// A post behind the camera, out of its view, with the sun low behind it: its long shadow falls
// into the view and shows there (the shadow map keeps the casters of what is seen).
TEST_F(WindowedTest, ACasterOutOfViewStillCastsItsShadowIntoIt) {
    std::string assets = write_scene("behind", R"(
        {"name": "Sun", "rotation": [30, 0, 0], "components": [{"type": "Light", "fields": {
            "color": [1, 1, 1, 1], "intensity": 0.8, "ambient": [0.3, 0.3, 0.3, 1]}}]},
        {"name": "Camera", "position": [0, 6, -10], "rotation": [30, 0, 0],
         "components": [{"type": "Camera", "fields": {"fieldOfView": 50}}]},
        {"name": "Ground", "scale": [60, 1, 60], "components": [
            {"type": "MeshRenderer", "fields": {"mesh": "plane", "color": [0.8, 0.8, 0.8, 1]}}]},
        {"name": "Post", "position": [0, 5, -16], "scale": [2, 10, 2], "components": [
            {"type": "MeshRenderer", "fields": {"mesh": "box", "color": [0.5, 0.5, 0.5, 1]}}]}
        )");
    std::string shot = (dir.path() / "shot.png").string();
    ASSERT_EQ(run_script("behind", "frames 3\nscreenshot " + shot + "\n", assets).exit_code, 0);
    Picture pic = load(shot);
    ASSERT_TRUE(pic.pixels);
    auto shade = pic.at(640, 600), sunlit = pic.at(300, 600);
    EXPECT_LT(shade[0] + 40, sunlit[0]) << "the post's shadow, low in the middle";
    EXPECT_EQ(pic.at(640, 200), sunlit) << "the ground beyond the shadow's end is lit";
}

// The sky is left out of the rows the ground covers from side to side; beside the ground's
// end, and past its far edge, it still shows (its colour under the horizon, not the clear one).
TEST_F(WindowedTest, TheSkyShowsWhereverTheGroundEnds) {
    struct Case {
        const char* what;
        const char* camera_rotation;
        const char* ground;  // position and scale of a box whose top is at y = 0
        std::array<int, 2> sky, ground_at;
    };
    const Case cases[] = {
        {"the ground ends under the camera, on the right",
         "[30, 0, 0]",
         R"("position": [-20, -0.5, 20], "scale": [40, 1, 80])",
         {1100, 650},
         {200, 650}},
        {"the ground spans the view and ends 15 m ahead",
         "[10, 0, 0]",
         R"("position": [0, -0.5, -2.5], "scale": [200, 1, 35])",
         {640, 360},
         {640, 600}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string assets = write_scene("ledge", std::string(R"(
            {"name": "Sky", "components": [{"type": "Sky", "fields": {"top": [0.2, 0.4, 0.8, 1],
                "horizon": [0.8, 0.8, 0.8, 1], "bottom": [0.9, 0.1, 0.1, 1]}}]},
            {"name": "Sun", "rotation": [50, 30, 0], "components": [{"type": "Light", "fields": {
                "color": [1, 1, 1, 1], "intensity": 0.6, "ambient": [0.5, 0.5, 0.5, 1],
                "shadows": false}}]},
            {"name": "Camera", "position": [0, 3, 0], "rotation": )") +
                                                      c.camera_rotation + R"(,
             "components": [{"type": "Camera", "fields": {"fieldOfView": 50}}]},
            {"name": "Ground", )" + c.ground + R"(, "components": [
                {"type": "MeshRenderer", "fields": {"mesh": "box", "color": [0.1, 0.8, 0.1, 1]}}]}
            )");
        std::string shot = (dir.path() / "shot.png").string();
        ASSERT_EQ(run_script("ledge", "frames 2\nscreenshot " + shot + "\n", assets).exit_code, 0);
        Picture pic = load(shot);
        ASSERT_TRUE(pic.pixels);
        auto sky = pic.at(c.sky[0], c.sky[1]), ground = pic.at(c.ground_at[0], c.ground_at[1]);
        EXPECT_GT(sky[0], 150) << "the sky under the horizon";
        EXPECT_LT(sky[1], 100);
        EXPECT_GT(ground[1], 100) << "the green ground";
        EXPECT_LT(ground[0], 100);
        std::filesystem::remove_all(scene_dir.path() / "fonts");
    }
}

// Paint on the ground seen from above: opaque paint shows its own colour, and see-through
// paint shows the ground under it (the surfaces under opaque paint are not shaded, those
// under see-through paint are).
TEST_F(WindowedTest, PaintShowsOverTheGroundAndSeeThroughPaintLetsItShow) {
    std::string assets = write_scene("paint", R"(
        {"name": "Sun", "rotation": [90, 0, 0], "components": [{"type": "Light", "fields": {
            "color": [1, 1, 1, 1], "intensity": 0.5, "ambient": [0.5, 0.5, 0.5, 1],
            "shadows": false}}]},
        {"name": "Camera", "position": [0, 10, 0], "rotation": [90, 0, 0],
         "components": [{"type": "Camera", "fields": {"fieldOfView": 50}}]},
        {"name": "Ground", "scale": [40, 1, 40], "components": [
            {"type": "MeshRenderer", "fields": {"mesh": "plane", "color": [0.2, 0.2, 0.2, 1]}}]},
        {"name": "Opaque", "position": [-3, 0.01, 0], "scale": [2, 1, 2], "components": [
            {"type": "MeshRenderer", "fields": {"mesh": "plane", "color": [1, 0, 0, 1],
                                                "decal": true, "castShadows": false}}]},
        {"name": "SeeThrough", "position": [3, 0.01, 0], "scale": [2, 1, 2], "components": [
            {"type": "MeshRenderer", "fields": {"mesh": "plane", "color": [0, 0, 1, 0.5],
                                                "decal": true, "castShadows": false}}]}
        )");
    std::string shot = (dir.path() / "shot.png").string();
    ASSERT_EQ(run_script("paint", "frames 2\nscreenshot " + shot + "\n", assets).exit_code, 0);
    Picture pic = load(shot);
    ASSERT_TRUE(pic.pixels);
    auto ground = pic.at(640, 360), left = pic.at(640 - 230, 360), right = pic.at(640 + 230, 360);
    // The view mirrors: which side each paint lands on is found by its colour.
    auto opaque = left[0] > left[2] ? left : right, see_through = left[0] > left[2] ? right : left;
    EXPECT_GT(opaque[0], 150) << "the opaque paint's red";
    EXPECT_LT(opaque[1] + opaque[2], 20);
    EXPECT_GT(see_through[2], see_through[0]) << "the see-through paint's blue";
    EXPECT_NEAR(see_through[0], ground[0] / 2, 2) << "over half the ground's grey";
}

TEST_F(WindowedTest, ACaptureThatCannotBeWrittenFailsTheScript) {
    ProcessResult r = run_script("render_check", "screenshot /nonexistent/dir/shot.png\n");
    EXPECT_EQ(r.exit_code, 3);
    EXPECT_NE(r.err.find("cannot save the screenshot"), std::string::npos) << r.err;
}

}  // namespace
}  // namespace curbside::test
