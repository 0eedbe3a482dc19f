// The screenshot key: Return saves Screen<n>.png at five times the screen, n from "Screen".
#include <gtest/gtest.h>

#include <stb_image.h>

#include <cstdlib>

#include <fstream>
#include <memory>

#include "engine/app/app.h"
#include "parking/parking_fixture.h"
#include "support/run_process.h"
#include "support/test_engine.h"

namespace curbside::test {
namespace {

TEST(ScreenCapTest, EachPressSavesTheNextNumberAndHoldingCountsOnce) {
    ParkingEngine t;
    t.load_inline(
        R"({"format": 1, "objects": [{"name": "Cap", "components": [{"type": "ScreenCap"}]}]})");
    App& app = t.engine().subsystem<App>();
    Input& input = t.engine().input();
    auto press = [&] {
        input.key_down("return");
        t.frames(1);
        input.key_up("return");
        t.frames(1);
    };
    press();
    press();
    input.key_down("return");
    t.frames(30);  // held: one picture
    input.key_up("return");
    auto captures = app.take_captures();
    ASSERT_EQ(captures.size(), 3u);
    EXPECT_EQ(captures[0].file, "Screen0.png");
    EXPECT_EQ(captures[1].file, "Screen1.png");
    EXPECT_EQ(captures[2].file, "Screen2.png");
    EXPECT_EQ(captures[0].factor, 5);
    EXPECT_EQ(t.store().read("Screen"), 3);

    // The number goes on from the store, whatever scene takes the next one.
    t.store().write("Screen", 41);
    t.load_inline(
        R"({"format": 1, "objects": [{"name": "Other", "components": [{"type": "ScreenCap"}]}]})");
    press();
    EXPECT_EQ(app.take_captures().at(0).file, "Screen41.png");
    EXPECT_EQ(t.store().read("Screen"), 42);
}

// A window whose captures write a file (or fail), as the real one does.
class FileBackend : public AppBackend {
  public:
    explicit FileBackend(bool works) : works_(works) {}
    void open_url(const std::string&) override {}
    bool capture(const std::string& file, int) override {
        if (works_) {
            std::ofstream(file) << "png";
        }
        return works_;
    }
    std::string device_model() const override { return "test"; }
    std::string operating_system() const override { return "test"; }

  private:
    bool works_;
};

class ScreenCapFolderTest : public ::testing::Test {
  protected:
    void start(bool captures_work) {
        t.load_inline(
            R"({"format": 1, "objects": [{"name": "Cap", "components": [{"type": "ScreenCap"}]}]})");
        app().attach_backend(std::make_unique<FileBackend>(captures_work));
        app().set_pictures_folder(pictures.path());
    }
    App& app() { return t.engine().subsystem<App>(); }
    void press() {
        t.engine().input().key_down("return");
        t.frames(1);
        t.engine().input().key_up("return");
        t.frames(1);
    }
    std::string taken() {
        auto captures = app().take_captures();
        return captures.empty() ? "" : captures.back().file;
    }
    ParkingEngine t;
    TempDir pictures;
};

TEST_F(ScreenCapFolderTest, APictureAlreadyThereIsKeptAndTheNextFreeNumberTaken) {
    start(true);
    pictures.write("Screen0.png", "the player's own");
    pictures.write("Screen1.png", "an older one");
    press();
    EXPECT_EQ(taken(), (pictures.path() / "Screen2.png").string());
    EXPECT_EQ(t.store().read("Screen"), 3) << "the counter follows the number taken";
    press();
    EXPECT_EQ(taken(), (pictures.path() / "Screen3.png").string());
    std::ifstream kept(pictures.path() / "Screen0.png");
    std::string text;
    std::getline(kept, text);
    EXPECT_EQ(text, "the player's own");

    // A counter ahead of the files goes on from where it stands.
    t.store().write("Screen", 7);
    press();
    EXPECT_EQ(taken(), (pictures.path() / "Screen7.png").string());
    EXPECT_EQ(t.store().read("Screen"), 8);

    // The last number: the counter stays there rather than wrapping, and once that file is
    // taken too nothing is overwritten.
    t.store().write("Screen", 2147483647);
    press();
    EXPECT_EQ(taken(), (pictures.path() / "Screen2147483647.png").string());
    EXPECT_EQ(t.store().read("Screen"), 2147483647);
    press();
    EXPECT_EQ(taken(), "");
}

TEST_F(ScreenCapFolderTest, APictureThatCannotBeSavedKeepsItsNumberFree) {
    start(false);
    press();
    EXPECT_EQ(taken(), (pictures.path() / "Screen0.png").string());
    EXPECT_EQ(t.store().read("Screen"), 0);
    press();
    EXPECT_EQ(taken(), (pictures.path() / "Screen0.png").string());
}

// In the game's window, as a player presses the key: the picture lands in the desktop's
// pictures folder beside the one already there, at five times the window. Runs where there
// is a display (ctest runs it under Xvfb); skipped elsewhere.
TEST(ScreenCapWindowTest, TheKeySavesBesideAnExistingPictureInThePicturesFolder) {
    if (!std::getenv("DISPLAY")) {
        GTEST_SKIP() << "no display (ctest runs this under Xvfb)";
    }
    TempDir dir;
    std::filesystem::path pictures = dir.path() / "My Pictures";
    dir.write("config/user-dirs.dirs", "XDG_PICTURES_DIR=\"" + pictures.string() + "\"\n");
    dir.write("My Pictures/curbside/Screen0.png", "the player's own");
    dir.write("session.script", "frames 2\nkey return tap\nframes 1\nprint store Screen\n");
    std::string config = (dir.path() / "config").string();
    const char* old_config = std::getenv("XDG_CONFIG_HOME");
    std::string kept_config = old_config ? old_config : "";
    setenv("XDG_CONFIG_HOME", config.c_str(), 1);
    ProcessResult r =
        run_process(CURBSIDE_GAME_BINARY,
                    {"--scene", "MainMenu", "--script", (dir.path() / "session.script").string(),
                     "--store", (dir.path() / "progress.db").string()});
    old_config ? setenv("XDG_CONFIG_HOME", kept_config.c_str(), 1) : unsetenv("XDG_CONFIG_HOME");
    ASSERT_EQ(r.exit_code, 0) << r.err;
    EXPECT_EQ(r.out, "store Screen = 2\n");
    std::filesystem::path shot = pictures / "curbside" / "Screen1.png";
    int w = 0, h = 0, n = 0;
    ASSERT_TRUE(stbi_info(shot.string().c_str(), &w, &h, &n)) << "no picture at " << shot;
    EXPECT_EQ(w, 5 * 1280);
    EXPECT_EQ(h, 5 * 720);
    std::ifstream kept(pictures / "curbside" / "Screen0.png");
    std::string text;
    std::getline(kept, text);
    EXPECT_EQ(text, "the player's own");
}

}  // namespace
}  // namespace curbside::test
