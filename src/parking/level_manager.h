// Builds a parking level when the scene "gameplay" is created: the layout of level
// "Levelno" and the car chosen in the garage, standing on the layout's start point.
#pragma once

#include <string>
#include <vector>

#include "engine/core/component.h"

namespace curbside {

class ComponentRegistry;

class LevelManager : public Component {
  public:
    std::vector<TemplateRef> levelPrefabs;  // entry i is the layout of level i + 1
    std::vector<TemplateRef> carsPrefabs;   // entry i is the car with garage index i

    void levelSelection();
    void carSelection();

    Object* starting_point() const { return startingPoint.get(); }
    Object* car() const { return carpoint.get(); }

  protected:
    void on_create() override;
    void on_start() override;

  private:
    std::string startingPointTag;
    ObjectRef startingPoint;
    ObjectRef carpoint;
};

void register_level_manager(ComponentRegistry& registry);

}  // namespace curbside
