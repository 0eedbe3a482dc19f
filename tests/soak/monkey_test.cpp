// A monkey plays the real game from the splash: random taps, pointer drags, keys, button
// presses and scene changes on every screen, with a fixed seed, while the progress rules
// hold after every event: no crash, coins never below 0, the unlocked level never falls,
// the chosen car is always one that is owned, a menu never settles at time scale 0, and
// what the store shows at the end is what a fresh open of its file reads.
#include <gtest/gtest.h>

#include <algorithm>
#include <iostream>
#include <map>
#include <random>
#include <set>

#include "ads/test_ad_source.h"
#include "engine/core/engine.h"
#include "engine/core/object.h"
#include "engine/core/object_ref.h"
#include "engine/ui/ui.h"
#include "game_registry.h"
#include "platform/headless/headless_app.h"
#include "state/keys.h"
#include "state/progress_store.h"
#include "support/test_engine.h"

namespace curbside::test {
namespace {

// A settled menu must run its clock (every scene load starts at time scale 1); off, the
// test only lists the menus that settled stopped.
constexpr bool kCheckMenuTimeScale = true;

constexpr int kEvents = 20000;
constexpr uint32_t kSeed = 20261224;

const std::vector<std::string>& screens() {
    static const std::vector<std::string> names{
        "splash",     "MainMenu",           "Vehicle Selection", "LevelSelection", "gameplay",
        "GamePlayss", "PassengerSelection", "EnvironmentChoice", "GamePlayseen"};
    return names;
}

bool is_menu(const std::string& scene) {
    static const std::set<std::string> menus{"MainMenu", "Vehicle Selection", "LevelSelection",
                                             "PassengerSelection", "EnvironmentChoice"};
    return menus.count(scene) > 0;
}

// Every key under which the game keeps something.
std::vector<std::string> store_keys() {
    std::vector<std::string> out;
    for (std::string_view k :
         {keys::kLevelno, keys::kUnlock, keys::kVehicle, keys::kEarning, keys::kMusic, keys::kSound,
          keys::kVehicleController, keys::kReward, keys::kScoresss, keys::kPassengerPic,
          keys::kLevelskin, keys::kScreen}) {
        out.emplace_back(k);
    }
    for (int n = 1; n <= 6; ++n) {
        out.push_back(keys::unlock_vehicle_key(n));
    }
    return out;
}

class Monkey {
  public:
    Monkey(ProgressStore& store, uint32_t seed)
        : store_(store),
          engine_(EngineConfig{CURBSIDE_ASSETS_DIR, seed}),
          app_(engine_),
          rng_(seed) {
        set_up_game(engine_);
        engine_.provide<ProgressStore>(&store_);
    }

    void run(int events) {
        auto error = engine_.load_scene_now("splash");
        ASSERT_FALSE(error) << *error;
        settled();
        highest_unlock_ = store_.read(keys::kUnlock);
        for (event_ = 0; event_ < events && !::testing::Test::HasFatalFailure(); ++event_) {
            act();
            check();
        }
    }

    std::map<std::string, int> loads_by_screen;
    // Menus that settled at time scale 0, with the scene before ("=load=>" when the monkey
    // changed the scene, "->" when the game did).
    std::vector<std::string> stopped_menus;

  private:
    int pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng_); }
    float coordinate(int size) {
        return std::uniform_real_distribution<float>(0, static_cast<float>(size))(rng_);
    }

    void frame() {
        app_.run_frame();
        if (!sentinel_) {
            // The scene was replaced: let it settle, then look at it.
            app_.run_frame();
            settled();
        }
    }

    void settled() {
        const std::string& scene = engine_.scene_name();
        ++loads_by_screen[scene];
        // A full-screen ad stops the clock under it on purpose, until it closes.
        auto* ads = engine_.find_subsystem<TestAdSources>();
        bool ad_up = ads && ads->full_screen_ad_up();
        if (is_menu(scene) && engine_.clock().time_scale() == 0 && !ad_up) {
            stopped_menus.push_back(previous_ + (forced_ ? " =load=> " : " -> ") + scene +
                                    " (event " + std::to_string(event_) + ")");
            if (kCheckMenuTimeScale) {
                ADD_FAILURE() << scene << " settled at time scale 0 at event " << event_;
            }
        }
        previous_ = scene;
        forced_ = false;
        sentinel_ = &engine_.scene().create_object("MonkeySentinel");
    }

    void act() {
        Input& input = engine_.input();
        const Screen& screen = engine_.screen();
        int roll = pick(100);
        if (roll < 28) {  // a tap anywhere
            float x = coordinate(screen.width()), y = coordinate(screen.height());
            input.pointer(0, Input::PointerPhase::Down, x, y);
            frame();
            input.pointer(0, Input::PointerPhase::Up, x, y);
            frame();
        } else if (roll < 40) {  // a drag: down, a few moves, up
            int id = pick(3);
            float x = coordinate(screen.width()), y = coordinate(screen.height());
            input.pointer(id, Input::PointerPhase::Down, x, y);
            frame();
            for (int i = pick(4); i >= 0; --i) {
                x = coordinate(screen.width());
                y = coordinate(screen.height());
                input.pointer(id, Input::PointerPhase::Move, x, y);
                frame();
            }
            input.pointer(id, Input::PointerPhase::Up, x, y);
            frame();
        } else if (roll < 55) {  // a key, tapped or held for a while
            static const char* const kKeys[] = {"escape", "space", "w",  "a",   "s",
                                                "d",      "r",     "c",  "q",   "e",
                                                "left",   "right", "up", "down"};
            const char* key = kKeys[pick(static_cast<int>(std::size(kKeys)))];
            input.key_down(key);
            for (int i = pick(5); i >= 0; --i) {
                frame();
            }
            input.key_up(key);
            frame();
        } else if (roll < 82) {  // a press of a button on screen
            std::vector<Button*> buttons;
            for (Object* o : engine_.scene().objects()) {
                if (Button* b = o->active() ? o->get<Button>() : nullptr) {
                    buttons.push_back(b);
                }
            }
            if (!buttons.empty()) {
                buttons[static_cast<size_t>(pick(static_cast<int>(buttons.size())))]->press();
            }
            frame();
        } else if (roll < 85) {  // a scene change
            forced_ = true;
            engine_.load_scene(
                screens()[static_cast<size_t>(pick(static_cast<int>(screens().size())))]);
            frame();
        } else {  // time passes
            for (int i = pick(20); i >= 0; --i) {
                frame();
            }
        }
    }

    void check() {
        std::string where = " at event " + std::to_string(event_) + " on " + engine_.scene_name();
        int earning = store_.read(keys::kEarning);
        ASSERT_GE(earning, 0) << "coins below 0" << where;
        int unlock = store_.read(keys::kUnlock);
        ASSERT_GE(unlock, highest_unlock_) << "the unlocked level fell" << where;
        highest_unlock_ = unlock;
        int vehicle = store_.read(keys::kVehicle);
        ASSERT_TRUE(vehicle >= 0 && vehicle <= 6) << "car " << vehicle << where;
        ASSERT_TRUE(vehicle == 0 || store_.read(keys::unlock_vehicle_key(vehicle)) == 1)
            << "car " << vehicle << " is chosen but not owned" << where;
    }

    ProgressStore& store_;
    Engine engine_;
    HeadlessApp app_;
    std::mt19937 rng_;
    ObjectRef sentinel_;
    std::string previous_ = "start";
    bool forced_ = false;  // the scene change was the monkey's, not a button's
    int event_ = 0;
    int highest_unlock_ = 0;
};

TEST(MonkeyTest, RandomPlayOnEveryScreenKeepsTheProgressRules) {
    TempDir dir;
    std::filesystem::path file = dir.path() / "progress.db";
    std::map<std::string, int32_t> shown;
    {
        ProgressStore::Opening opening = ProgressStore::open(file);
        ProgressStore& store = *opening.store;
        ASSERT_TRUE(store.keeps_progress()) << opening.notice;
        // Coins to buy a few cars with and levels to choose from.
        store.write(keys::kEarning, 2500);
        store.write(keys::kUnlock, 4);
        {
            Monkey monkey(store, kSeed);
            monkey.run(kEvents);
            for (const std::string& screen : screens()) {
                EXPECT_GT(monkey.loads_by_screen[screen], 0) << "the monkey never saw " << screen;
            }
            if (!monkey.stopped_menus.empty()) {
                // The ones the game itself led to come first: those are what a player meets.
                std::stable_partition(
                    monkey.stopped_menus.begin(), monkey.stopped_menus.end(),
                    [](const std::string& s) { return s.find(" -> ") != std::string::npos; });
                size_t by_game = static_cast<size_t>(std::count_if(
                    monkey.stopped_menus.begin(), monkey.stopped_menus.end(),
                    [](const std::string& s) { return s.find(" -> ") != std::string::npos; }));
                std::string first;
                for (size_t i = 0; i < std::min<size_t>(5, monkey.stopped_menus.size()); ++i) {
                    first += (first.empty() ? "" : ", ") + monkey.stopped_menus[i];
                }
                std::cout << "[ monkey ] " << monkey.stopped_menus.size()
                          << " menus settled at time scale 0 (" << by_game
                          << " reached through the game's own buttons), the first: " << first
                          << "\n";
            }
        }
        EXPECT_EQ(store.last_error(), "");
        for (const std::string& key : store_keys()) {
            shown[key] = store.read(key);
        }
    }
    ProgressStore::Opening reopened = ProgressStore::open(file);
    EXPECT_EQ(reopened.notice, "");
    for (const auto& [key, value] : shown) {
        EXPECT_EQ(reopened.store->read(key), value) << key << " was shown but not saved";
    }
}

}  // namespace
}  // namespace curbside::test
