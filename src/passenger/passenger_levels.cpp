/*
 * Decides which passenger levels are open and turns a press on a level button into a loaded ride.
 * One rule, passenger_level_playable, serves both the lock overlays drawn at the start and the
 * button's own check, so what is shown and what is allowed agree. A press that passes stores the
 * level number first and then loads the game scene.
 */
#include "passenger/passenger_levels.h"

#include <charconv>

#include "engine/core/component_registry.h"
#include "engine/core/engine.h"
#include "passenger/run_support.h"
#include "state/keys.h"
#include "state/names.h"
#include "state/progress_store.h"
#include "state/rules.h"

namespace curbside {

namespace {

constexpr int kPassengerLevels = 12;
constexpr std::string_view kEnvironmentChoice = "EnvironmentChoice";

}  // namespace

// With unlock at 5, levels 1 to 5 are open; with 0, level 1 still is. The upper bound matters
// because the unlock value may exceed this screen's levels: at 20, level 13 is still refused.
bool passenger_level_playable(int n, int unlock) {
    return n >= 1 && n <= kPassengerLevels && (n == 1 || unlock >= n);
}

void PassengerLevels::on_start() {
    engine().clock().set_time_scale(1);
    resume_all_audio(*this);
    mute_own_music_if_off(*this);
    int unlock = progress(*this).read(keys::kUnlock);
    for (size_t i = 0; i < locks.size(); ++i) {
        // The index counts from 0 and levels from 1: with unlock at 4, locks[4] stands for level 5
        // and is shown.
        set_shown(locks[i], !passenger_level_playable(static_cast<int>(i) + 1, unlock));
    }
}

void PassengerLevels::Race() {
    set_shown(Loading, true);
    load_scene(kEnvironmentChoice);
}

void PassengerLevels::Back() {
    set_shown(Loading, true);
    load_scene(names::scenes::kMainMenu);
}

void PassengerLevelButton::Play() {
    const std::string& name = object().name();
    int n = 0;
    auto [end, error] = std::from_chars(name.data(), name.data() + name.size(), n);
    // The whole name has to be a number. "12" passes, while "12a" stops before its end and an
    // empty or overflowing name gives an error.
    if (error != std::errc() || end != name.data() + name.size()) {
        log("passenger level button " + name + ": its name is not a level number");
        return;
    }
    // An overlay only shows the lock, so the button checks the stored value again at the press.
    if (!passenger_level_playable(n, progress(*this).read(keys::kUnlock))) {
        return;
    }
    progress(*this).write(keys::kLevelno, n);
    set_shown(Loading, true);
    load_scene(names::scenes::kGamePlayss);
}

void SceneLink::Open() {
    set_shown(Loading, true);
    load_scene(scene);
}

void register_passenger_levels(ComponentRegistry& registry) {
    registry.add<PassengerLevels>("PassengerLevels")
        .field("locks", &PassengerLevels::locks)
        .field("Loading", &PassengerLevels::Loading)
        .operation("Race", &PassengerLevels::Race)
        .operation("Back", &PassengerLevels::Back);
    registry.add<PassengerLevelButton>("PassengerLevelButton")
        .field("Loading", &PassengerLevelButton::Loading)
        .operation("Play", &PassengerLevelButton::Play);
    registry.add<SceneLink>("SceneLink")
        .field("scene", &SceneLink::scene)
        .field("Loading", &SceneLink::Loading)
        .operation("Open", &SceneLink::Open);
}

}  // namespace curbside
