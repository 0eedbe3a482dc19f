// URL escaping (UTF-8, form style) and the application services a headless run records.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

#include "engine/app/app.h"
#include "engine/engine_setup.h"
#include "support/test_engine.h"

namespace curbside::test {
namespace {

// Form style turns a space into + and a literal + into %2B. Each byte of a UTF-8 character is
// escaped by itself, so ü becomes %C3%BC. The marks - _ . * stay as they are, but ~ becomes %7E.
TEST(EscapeUrlTest, EscapesFormStyle) {
    struct Case {
        const char* text;
        const char* escaped;
    };
    const Case cases[] = {
        {"FEEDBACK/SUGGESTION", "FEEDBACK%2FSUGGESTION"},
        {"two words", "two+words"},
        {"line\nfeed\r\n", "line%0Afeed%0D%0A"},
        {"a-b_c.d*e~f", "a-b_c.d*e%7Ef"},
        {"Grüße, Ω", "Gr%C3%BC%C3%9Fe%2C+%CE%A9"},
        {"?id=x&y=1+2%", "%3Fid%3Dx%26y%3D1%2B2%25"},
        {"", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(escape_url(c.text), c.escaped) << c.text;
    }
}

// Focus binds the loss of focus to the Ping operation of Hud's Probe, whose pings field counts the
// calls. One frame runs before each test, so the scene is already going when the test starts.
class AppTest : public ::testing::Test {
  protected:
    void SetUp() override {
        t.load_inline(R"({"format": 1, "objects": [
            {"id": "hud", "name": "Hud", "components": [{"type": "Probe", "fields": {"label": "hud"}}]},
            {"name": "Focus", "components": [{"type": "ApplicationFocus", "fields": {
              "onFocusLost": [{"ref": "hud", "component": "Probe", "operation": "Ping"}]}}]}]})");
        t.frames(1);
    }
    TestEngine t;
};

// No backend is attached here, so the App keeps each request in a list for the test to collect.
// Taking a list also empties it.
TEST_F(AppTest, HeadlessRunRecordsUrlsAndCaptures) {
    App& app = t.engine().subsystem<App>();
    app.open_url("mailto:a@b.example?subject=x");
    EXPECT_TRUE(app.capture_screen("Screen0.png", 5));
    EXPECT_EQ(app.take_opened_urls(), std::vector<std::string>{"mailto:a@b.example?subject=x"});
    EXPECT_TRUE(app.take_opened_urls().empty()) << "each URL is handed over once";
    auto captures = app.take_captures();
    ASSERT_EQ(captures.size(), 1u);
    // With no backend there is no size limit to apply, and the factor asked for is recorded
    // unchanged.
    EXPECT_EQ(captures[0].factor, 5);
    EXPECT_FALSE(app.device_model().empty());
    EXPECT_FALSE(app.operating_system().empty());
}

TEST_F(AppTest, LosingTheFocusRunsTheBoundOperationOnce) {
    App& app = t.engine().subsystem<App>();
    Probe* hud = t.scene().find_named("Hud")->get<Probe>();
    app.set_focus(false);
    // Only a change of focus runs the bound operation; telling the App again what it already knows
    // must not.
    app.set_focus(false);
    EXPECT_EQ(hud->pings, 1);
    app.set_focus(true);
    EXPECT_EQ(hud->pings, 1) << "nothing is bound to regaining it";
}

// A window whose GPU draws pictures up to a given size.
class LimitedBackend : public AppBackend {
  public:
    explicit LimitedBackend(CaptureLimit limit) : limit_(limit) {}
    void open_url(const std::string&) override {}
    // Each capture succeeds and notes its factor. A failure seen by the test therefore comes from
    // the App's own check of the limit, before the backend is called.
    bool capture(const std::string&, int factor) override {
        factors.push_back(factor);
        return true;
    }
    CaptureLimit capture_limit() const override { return limit_; }
    std::string device_model() const override { return "test"; }
    std::string operating_system() const override { return "test"; }
    std::vector<int> factors;

  private:
    CaptureLimit limit_;
};

// The factor drawn is the largest one, up to the one asked for, that fits both sides. At 4096 x
// 4096 the width allows 4096 / 1280 = 3. At 6400 x 3599 the width allows 5 but the height only 4,
// as 5 x 720 = 3600. A width of 1279 cannot hold even factor 1, so nothing is saved. A limit of 0
// x 0 means no limit.
TEST_F(AppTest, ACaptureFallsBackToTheLargestFactorTheGpuCanDraw) {
    struct Case {
        int limit_width, limit_height;
        int asked;
        bool saved;
        int drawn;  // 0: nothing drawn
    };
    // The window is 1280 x 720.
    const Case cases[] = {
        {16384, 16384, 5, true, 5}, {4096, 4096, 5, true, 3},  {6400, 3599, 5, true, 4},
        {1280, 720, 5, true, 1},    {1279, 8192, 5, false, 0}, {0, 0, 5, true, 5},
        {4096, 4096, 2, true, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.limit_width << " x " << c.limit_height);
        App& app = t.engine().subsystem<App>();
        auto backend = std::make_unique<LimitedBackend>(
            AppBackend::CaptureLimit{c.limit_width, c.limit_height});
        // The reference is taken before ownership moves to the App. It stays good for the checks
        // below, until the next round attaches another backend.
        LimitedBackend& window = *backend;
        app.attach_backend(std::move(backend));
        EXPECT_EQ(app.capture_screen("shot.png", c.asked), c.saved);
        // An empty list shows that the backend was not called at all, not merely that the capture
        // failed.
        EXPECT_EQ(window.factors, c.drawn ? std::vector<int>{c.drawn} : std::vector<int>{});
    }
}

// The configured folder counts only if it is an absolute path to an existing folder other than the
// home folder itself. Otherwise the data folder is used: XDG_DATA_HOME if that is absolute, else
// .local/share under home.
TEST(PicturesFolderTest, TheDesktopsPicturesFolderElseTheGamesDataFolder) {
    TempDir home;
    // Only these two folders are made. Missing is left out on purpose, and the data folders do not
    // exist either, which shows that they are accepted without being there.
    std::filesystem::create_directories(home.path() / "Pictures");
    std::filesystem::create_directories(home.path() / "elsewhere" / "pics");
    std::string elsewhere = (home.path() / "elsewhere" / "pics").string();
    struct Case {
        std::string user_dirs;  // ~/.config/user-dirs.dirs; empty: no such file
        const char* data_home;
        std::filesystem::path expected;  // relative to home
    };
    const Case cases[] = {
        {"# written by the desktop\nXDG_PICTURES_DIR=\"$HOME/Pictures\"\n", nullptr,
         "Pictures/curbside"},
        {"XDG_PICTURES_DIR=\"" + elsewhere + "\"\n", nullptr, "elsewhere/pics/curbside"},
        {"XDG_PICTURES_DIR=\"$HOME/Missing\"\n", nullptr, ".local/share/curbside"},
        {"XDG_PICTURES_DIR=\"$HOME/\"\n", nullptr, ".local/share/curbside"},
        {"XDG_PICTURES_DIR=\"Pictures\"\n", nullptr, ".local/share/curbside"},
        {"", nullptr, ".local/share/curbside"},
        {"", "relative/data", ".local/share/curbside"},
        {"", "DATA", "data/curbside"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.user_dirs);
        // The file of the previous case must go, or a case without one would read it. Removing a
        // file that does not exist is no error.
        std::filesystem::remove(home.path() / ".config" / "user-dirs.dirs");
        if (!c.user_dirs.empty()) {
            home.write(".config/user-dirs.dirs", c.user_dirs);
        }
        // These strings must outlive the calls to env, which hands out pointers into them.
        std::string home_text = home.path().string();
        std::string data_text = (home.path() / "data").string();
        // Lookups go through this function and not the real environment, so the result does not
        // depend on the machine. XDG_CONFIG_HOME comes back unset, which leads to .config under
        // home.
        auto env = [&](const char* name) -> const char* {
            std::string n = name;
            if (n == "HOME") {
                return home_text.c_str();
            }
            if (n == "XDG_DATA_HOME" && c.data_home) {
                // DATA in the table marks the absolute path below home, which is known only at run
                // time. Other values pass through as written, so relative/data arrives relative
                // and is ignored.
                return std::string(c.data_home) == "DATA" ? data_text.c_str() : c.data_home;
            }
            return nullptr;
        };
        EXPECT_EQ(default_pictures_folder(env), home.path() / c.expected);
    }
}

}  // namespace
}  // namespace curbside::test
