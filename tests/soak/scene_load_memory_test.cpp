// Scenes loaded again and again take no more memory: the resident size after 5,000 loads of
// the menus peaks within 1 MB of what it was after 100, and the splash, loaded over and over,
// leaves one ad manager.
#include <gtest/gtest.h>

#include <fstream>
#include <iostream>
#include <string>

#include "ads/ad_manager.h"
#include "engine/core/engine.h"
#include "engine/core/object.h"
#include "game_registry.h"
#include "platform/headless/headless_app.h"
#include "state/progress_store.h"

namespace curbside::test {
namespace {

// A field of /proc/self/status in kB ("VmRSS", "VmHWM"), or -1.
long status_kb(const std::string& field) {
    std::ifstream in("/proc/self/status");
    std::string line;
    while (std::getline(in, line)) {
        if (line.rfind(field + ":", 0) == 0) {
            return std::stol(line.substr(field.size() + 1));
        }
    }
    return -1;
}

class SceneLoadMemoryTest : public ::testing::Test {
  protected:
    SceneLoadMemoryTest()
        : store_(ProgressStore::in_memory()),
          engine_(EngineConfig{CURBSIDE_ASSETS_DIR, 1}),
          app_(engine_) {
        set_up_game(engine_);
        engine_.provide<ProgressStore>(store_.get());
    }

    void load(const char* name) {
        auto error = engine_.load_scene_now(name);
        ASSERT_FALSE(error) << *error;
        app_.run_frame();
    }

    std::unique_ptr<ProgressStore> store_;
    Engine engine_;
    HeadlessApp app_;
};

TEST_F(SceneLoadMemoryTest, FiveThousandLoadsPeakWithinAMegabyteOfAHundred) {
    const char* const kScenes[] = {"splash", "MainMenu", "Vehicle Selection", "LevelSelection",
                                   "PassengerSelection"};
    int loads = 0;
    auto load_until = [&](int count) {
        for (; loads < count && !HasFatalFailure(); ++loads) {
            load(kScenes[loads % std::size(kScenes)]);
        }
    };
    load_until(100);
    long after_100 = status_kb("VmRSS");
    ASSERT_GT(after_100, 0) << "no /proc/self/status";
    // Starts the peak afresh, so that what earlier work in this process used does not count.
    std::ofstream("/proc/self/clear_refs") << "5";
    load_until(5000);
    long peak = status_kb("VmHWM");
    std::cout << "[ memory ] resident " << after_100 << " kB after 100 loads, peak " << peak
              << " kB over 5000\n";
    EXPECT_LE(peak - after_100, 1024)
        << "resident " << after_100 << " kB after 100 loads, peak " << peak << " kB after 5000";
}

TEST_F(SceneLoadMemoryTest, TheSplashLoadedAgainAndAgainKeepsOneAdManager) {
    for (int i = 0; i < 500 && !HasFatalFailure(); ++i) {
        load("splash");
    }
    size_t managers = 0;
    for (Object* o : engine_.scene().objects()) {
        managers += o->get<AdManager>() != nullptr;
    }
    EXPECT_EQ(managers, 1u);
    ASSERT_NE(AdManager::_Instance, nullptr);
}

}  // namespace
}  // namespace curbside::test
