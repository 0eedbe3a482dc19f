/*
 * Turns the stored level number and garage index into objects in the scene as the component is
 * created. The layout goes first, because the start point, looked up by tag once the layout
 * exists, gives the car its position and rotation. A number outside its list is logged and nothing
 * is instantiated for it.
 */
#include "parking/level_manager.h"

#include "engine/core/component_registry.h"
#include "engine/core/engine.h"
#include "engine/core/object.h"
#include "state/keys.h"
#include "state/names.h"
#include "state/progress_access.h"
#include "state/rules.h"

namespace curbside {

void LevelManager::on_create() {
    startingPointTag = std::string(names::tags::kCarStartingPoint);
    levelSelection();
    carSelection();
}

void LevelManager::levelSelection() {
    int n = stored_parking_level(*this);
    if (n < 1 || n > static_cast<int>(levelPrefabs.size())) {
        // The level select never writes such a number; a stray one builds no level.
        log("no layout for level " + std::to_string(n));
        return;
    }
    // Levels count from 1 and entries from 0, so level 3 takes entry 2.
    instantiate(levelPrefabs[static_cast<size_t>(n - 1)]);
    startingPoint = find_with_tag(startingPointTag);
}

void LevelManager::carSelection() {
    int v = stored_vehicle(*this);
    if (v < 0 || v >= static_cast<int>(carsPrefabs.size())) {
        log("no car with garage index " + std::to_string(v));
        return;
    }
    Object* start = startingPoint.get();
    // Still null when levelSelection turned the level number down during creation, so no car is
    // made without a layout.
    if (!start) {
        log("no start point tagged " + startingPointTag);
        return;
    }
    Object* car = instantiate(carsPrefabs[static_cast<size_t>(v)]);
    carpoint = car;
    if (car) {
        car->set_position(start->position());
        car->set_rotation(start->rotation());
    }
}

void LevelManager::on_start() {
    mute_own_music_if_off(*this);
}

void register_level_manager(ComponentRegistry& registry) {
    registry.add<LevelManager>("LevelManager")
        .field("levelPrefabs", &LevelManager::levelPrefabs)
        .field("carsPrefabs", &LevelManager::carsPrefabs)
        .operation("levelSelection", &LevelManager::levelSelection)
        .operation("carSelection", &LevelManager::carSelection);
}

}  // namespace curbside
