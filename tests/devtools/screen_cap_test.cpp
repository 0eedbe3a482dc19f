// The screenshot key: Return saves Screen<n>.png at five times the screen, n from "Screen".
#include <gtest/gtest.h>

#include "engine/app/app.h"
#include "parking/parking_fixture.h"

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

}  // namespace
}  // namespace curbside::test
