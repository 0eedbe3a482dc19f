/*
 * Dresses the race scene on start from two numbers in the progress store: the skin picks snow,
 * sunset or neither, and the vehicle number picks the car to instantiate. Both steps are also
 * registered as operations, and running one again adds another copy, since nothing here removes
 * the first.
 */
#include "passenger/race_environment.h"

#include "engine/core/component_registry.h"
#include "engine/core/engine.h"
#include "passenger/run_support.h"
#include "state/keys.h"
#include "state/progress_store.h"

namespace curbside {

void VehiclesHandler::on_start() {
    Enviroment();
    SpawnVehicle();
}

void VehiclesHandler::Enviroment() {
    int skin = progress(*this).read(keys::kLevelskin);
    if (skin == 2) {
        instantiate(Snowenviroment);
        set_shown(snowfalling, true);
        set_sky(*this, Snow);
    } else if (skin == 1) {
        instantiate(sunsetenviroment);
        set_sky(*this, sunset);
    }
}

void VehiclesHandler::SpawnVehicle() {
    int v = progress(*this).read(keys::kVehicle);
    // Tested before the cast, because a stored -1 would turn into a huge index. With seven
    // templates 0 to 6 pass, while 7 is logged and makes no car.
    if (v < 0 || v >= static_cast<int>(vehicle.size())) {
        log("no car template for vehicle " + std::to_string(v));
        return;
    }
    instantiate(vehicle[static_cast<size_t>(v)]);
}

void register_race_environment(ComponentRegistry& registry) {
    registry.add<VehiclesHandler>("VehiclesHandler")
        .field("vehicle", &VehiclesHandler::vehicle)
        .field("sunset", &VehiclesHandler::sunset)
        .field("Snow", &VehiclesHandler::Snow)
        .field("sunsetenviroment", &VehiclesHandler::sunsetenviroment)
        .field("Snowenviroment", &VehiclesHandler::Snowenviroment)
        .field("snowfalling", &VehiclesHandler::snowfalling)
        .operation("Enviroment", &VehiclesHandler::Enviroment)
        .operation("SpawnVehicle", &VehiclesHandler::SpawnVehicle);
}

}  // namespace curbside
