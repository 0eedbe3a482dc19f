/*
 * Instantiates the player's car and the route segments of a passenger run. The car comes in
 * on_create and the stored level's segment in on_start, while createLevel adds a random segment
 * whenever it is called. Both kinds of segment go through place_segment, which turns a level into
 * an index; earlier segments are not removed here.
 */
#include "passenger/route_spawner.h"

#include "engine/core/component_registry.h"
#include "engine/core/engine.h"
#include "passenger/run_support.h"
#include "state/keys.h"
#include "state/progress_store.h"
#include "state/rules.h"

namespace curbside {

namespace {

constexpr int kSegments = 12;

}  // namespace

void VehicleHandler::on_create() {
    SpawnPlayerVehcile();
}

void VehicleHandler::on_start() {
    LevelSelection();
}

void VehicleHandler::SpawnPlayerVehcile() {
    // Every car the garage can choose has its template here, so a bought car always drives.
    int v = stored_vehicle(*this);
    if (v < 0 || v >= static_cast<int>(vehicle.size())) {
        log("no car template for vehicle " + std::to_string(v));
        return;
    }
    instantiate(vehicle[static_cast<size_t>(v)]);
}

void VehicleHandler::LevelSelection() {
    int n = stored_passenger_level(*this);
    // A stored level outside 1 to 12 places nothing and logs nothing.
    if (n >= 1 && n <= kSegments) {
        place_segment(n);
    }
}

void VehicleHandler::createLevel() {
    // The upper bound is exclusive, so this draws 1 to 12.
    place_segment(engine().random().range(1, kSegments + 1));
}

void VehicleHandler::place_segment(int level) {
    // Level 1 is entry 0. Level 0 would wrap to a huge index, which the size test below also turns
    // away.
    auto index = static_cast<size_t>(level - 1);
    if (index >= Levels.size()) {
        log("no route segment for level " + std::to_string(level));
        return;
    }
    instantiate(Levels[index]);
}

void register_route_spawner(ComponentRegistry& registry) {
    registry.add<VehicleHandler>("VehicleHandler")
        .field("vehicle", &VehicleHandler::vehicle)
        .field("Levels", &VehicleHandler::Levels)
        .operation("SpawnPlayerVehcile", &VehicleHandler::SpawnPlayerVehcile)
        .operation("LevelSelection", &VehicleHandler::LevelSelection)
        .operation("createLevel", &VehicleHandler::createLevel);
}

}  // namespace curbside
