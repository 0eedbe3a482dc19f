// The way in: a passenger level starts when it is level 1 or "unlock" has reached it; its
// lock overlay shows otherwise; the race goes through the environment choice.
#include "passenger/passenger_levels.h"
#include "passenger/passenger_fixture.h"
#include "state/keys.h"

namespace curbside::test {
namespace {

// Builds a small level menu in memory, presses its buttons and follows them into stub scenes. The
// unlock value goes into the store before the menu loads, the lock overlays are then checked, and
// a press followed by one frame shows whether the level was stored and its scene opened. The stubs
// are written in SetUp because a successful press really loads them.
class PassengerLevelsTest : public PassengerWorld {
  protected:
    void SetUp() override {
        t.write_scene("GamePlayss", R"({"format": 1, "objects": []})");
        t.write_scene("EnvironmentChoice", R"({"format": 1, "objects": []})");
        t.write_scene("MainMenu", R"({"format": 1, "objects": []})");
    }
    // Builds two lists in step, the references in the "locks" field and the buttons that own those
    // locks, so that lock n of the field belongs to button n. Buttons are named from 1 and
    // overlays from 0: level 5 is button "5" with the overlay "locks4".
    void load_levels() {
        std::string objects = R"({"id": "screen", "name": "PassengerLevels", "components": [
            {"type": "PassengerLevels", "fields": {"Loading": {"ref": "Loading"},
             "locks": [)";
        std::string buttons;
        for (int n = 1; n <= 12; ++n) {
            std::string k = std::to_string(n);
            objects += (n > 1 ? ", " : "") + std::string(R"({"ref": "lock)") + k + R"("})";
            buttons += R"(, {"name": ")" + k + R"(", "components": [
                {"type": "PassengerLevelButton", "fields": {"Loading": {"ref": "Loading"}}}],
                "children": [{"id": "lock)" +
                       k + R"(", "name": "locks)" + std::to_string(n - 1) + R"("}]})";
        }
        objects += "]}}]}" + buttons + R"(, {"id": "Loading", "name": "Loading", "active": false})";
        t.load_inline(R"({"format": 1, "objects": [)" + objects + "]}");
        t.frames(1);
    }
};

TEST_F(PassengerLevelsTest, ALevelStartsWhenItIsLevelOneOrUnlocked) {
    struct Case {
        int level, unlock;
        bool starts;
    };
    const Case cases[] = {{1, 0, true}, {2, 0, false},  {2, 2, true},   {5, 4, false},
                          {5, 9, true}, {12, 12, true}, {12, 11, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.level) + " with unlock " + std::to_string(c.unlock));
        store().write(keys::kUnlock, c.unlock);
        // Level 0 stands for "nothing started", so a refused press can be told from one that
        // stored its level.
        store().write(keys::kLevelno, 0);
        load_levels();
        EXPECT_EQ(shown("locks" + std::to_string(c.level - 1)), !c.starts);
        named(std::to_string(c.level))->get<PassengerLevelButton>()->Play();
        EXPECT_EQ(shown("Loading"), c.starts);
        t.frames(1);
        EXPECT_EQ(store().read(keys::kLevelno), c.starts ? c.level : 0);
        // A refused press leaves the test's own scene loaded, whose name is "inline".
        EXPECT_EQ(engine().scene_name(), c.starts ? "GamePlayss" : "inline");
    }
}

TEST_F(PassengerLevelsTest, TheRaceGoesThroughTheEnvironmentChoice) {
    load_levels();
    named("PassengerLevels")->get<PassengerLevels>()->Race();
    t.frames(1);
    EXPECT_EQ(engine().scene_name(), "EnvironmentChoice");
}

}  // namespace
}  // namespace curbside::test
