// The passenger run's spawner: the chosen car when the scene is created, the route segment
// of the current level on start, and a random segment after each delivery that does not
// complete the level.
#pragma once

#include <vector>

#include "engine/core/component.h"
#include "engine/core/object_ref.h"

namespace curbside {

class ComponentRegistry;

class VehicleHandler : public Component {
  public:
    std::vector<TemplateRef> vehicle;  // one car per garage index, 0 to 6
    std::vector<TemplateRef> Levels;   // entry i is the segment of level i + 1

    void SpawnPlayerVehcile();
    void LevelSelection();
    void createLevel();

  protected:
    void on_create() override;
    void on_start() override;

  private:
    void place_segment(int level);
};

void register_route_spawner(ComponentRegistry& registry);

}  // namespace curbside
