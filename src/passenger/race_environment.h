// The race scene's dresser: sunset or snow from "levelskin", then the player's chosen car.
#pragma once

#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/object_ref.h"

namespace curbside {

class ComponentRegistry;

class VehiclesHandler : public Component {
  public:
    std::vector<TemplateRef> vehicle;  // one car per garage index, 0 to 6
    std::string sunset;                // the named sky of each environment
    std::string Snow;
    TemplateRef sunsetenviroment;
    TemplateRef Snowenviroment;
    ObjectRef snowfalling;

    void Enviroment();
    void SpawnVehicle();

  protected:
    void on_start() override;
};

void register_race_environment(ComponentRegistry& registry);

}  // namespace curbside
