// Losing the window's focus pauses a parking level as its pause button would, and never
// pauses over a result dialog.
#include <gtest/gtest.h>

#include <memory>

#include "game_registry.h"
#include "platform/app.h"
#include "platform/engine.h"
#include "platform/headless/headless_app.h"
#include "platform/object.h"
#include "state/progress_store.h"

namespace curbside::test {
namespace {

// Runs the shipped gameplay scene headless and feeds focus changes to the App subsystem, then
// reads the outcome from which dialogs exist in the scene and from the clock's time scale. SetUp
// registers the components and provides the store before loading level 1. Each focus change is
// followed by one frame before anything is checked.
class FocusTest : public ::testing::Test {
  protected:
    void SetUp() override {
        register_all_components(engine.components());
        engine.provide<ProgressStore>(store.get());
        store->write("Levelno", 1);
        ASSERT_FALSE(engine.load_scene_now("gameplay"));
        app.run_frames(2);
    }
    bool shown(const char* name) { return engine.scene().find_named(name) != nullptr; }

    // Declared before the engine, which is given a raw pointer to it, so the store is destroyed
    // after the engine.
    std::unique_ptr<ProgressStore> store = ProgressStore::in_memory();
    Engine engine{EngineConfig{CURBSIDE_ASSETS_DIR, 1}};
    HeadlessApp app{engine};
};

TEST_F(FocusTest, LosingTheFocusPausesTheLevel) {
    engine.subsystem<App>().set_focus(false);
    app.run_frame();
    EXPECT_TRUE(shown("pausedialog"));
    EXPECT_EQ(engine.clock().time_scale(), 0);
    engine.subsystem<App>().set_focus(true);
    app.run_frame();
    EXPECT_TRUE(shown("pausedialog")) << "the player resumes, not the window";
}

TEST_F(FocusTest, AResultDialogIsNeverPaused) {
    // The result dialog must be open before the focus goes, or the test would prove nothing.
    engine.scene().find_with_tag("Player")->set_position({0, 0, 27.5f});
    app.run_frames(130);
    ASSERT_TRUE(shown("comdialog"));
    engine.subsystem<App>().set_focus(false);
    app.run_frame();
    EXPECT_FALSE(shown("pausedialog"));
    EXPECT_EQ(engine.clock().time_scale(), 1);
}

}  // namespace
}  // namespace curbside::test
