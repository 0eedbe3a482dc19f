/*
 * Stores the chosen skin number in the saved progress, shows the loading object and loads the game
 * scene. Both choices share this path and differ only in the number.
 */
#include "passenger/environment_choice.h"

#include "engine/core/component_registry.h"
#include "passenger/run_support.h"
#include "state/keys.h"
#include "state/names.h"
#include "state/progress_store.h"
#include "state/rules.h"

namespace curbside {

void level::on_start() {
    mute_own_music_if_off(*this);
}

void level::level1() {
    choose(1);
}

void level::level2() {
    choose(2);
}

void level::choose(int skin) {
    // Written before the load is requested, so the next scene can already read it.
    progress(*this).write(keys::kLevelskin, skin);
    set_shown(Loading, true);
    load_scene(names::scenes::kGamePlayseen);
}

void register_environment_choice(ComponentRegistry& registry) {
    registry.add<level>("level")
        .field("Loading", &level::Loading)
        .operation("level1", &level::level1)
        .operation("level2", &level::level2);
}

}  // namespace curbside
