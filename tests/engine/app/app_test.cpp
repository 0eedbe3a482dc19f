// URL escaping (UTF-8, form style) and the application services a headless run records.
#include <gtest/gtest.h>

#include "engine/app/app.h"
#include "engine/engine_setup.h"
#include "support/test_engine.h"

namespace curbside::test {
namespace {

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

TEST_F(AppTest, HeadlessRunRecordsUrlsAndCaptures) {
    App& app = t.engine().subsystem<App>();
    app.open_url("mailto:a@b.example?subject=x");
    EXPECT_TRUE(app.capture_screen("Screen0.png", 5));
    EXPECT_EQ(app.take_opened_urls(), std::vector<std::string>{"mailto:a@b.example?subject=x"});
    EXPECT_TRUE(app.take_opened_urls().empty()) << "each URL is handed over once";
    auto captures = app.take_captures();
    ASSERT_EQ(captures.size(), 1u);
    EXPECT_EQ(captures[0].factor, 5);
    EXPECT_FALSE(app.device_model().empty());
    EXPECT_FALSE(app.operating_system().empty());
}

TEST_F(AppTest, LosingTheFocusRunsTheBoundOperationOnce) {
    App& app = t.engine().subsystem<App>();
    Probe* hud = t.scene().find_named("Hud")->get<Probe>();
    app.set_focus(false);
    app.set_focus(false);
    EXPECT_EQ(hud->pings, 1);
    app.set_focus(true);
    EXPECT_EQ(hud->pings, 1) << "nothing is bound to regaining it";
}

}  // namespace
}  // namespace curbside::test
