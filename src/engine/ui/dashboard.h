// The car's speed on the HUD.
#pragma once

#include "engine/core/component.h"
#include "engine/core/component_registry.h"
#include "engine/core/object_ref.h"

namespace curbside {

class CarController;

// The car's speed for the HUD and for anyone who asks: the signed forward speed in km/h of
// `car`, or, when that is not set, of the first active car tagged "Player". It may show the
// speed, rounded, on a text label.
class Dashboard final : public Component {
  public:
    ObjectRef car;
    ObjectRef label;

    float speed_kmh() const;
    CarController* vehicle() const;

  protected:
    void on_update() override;

  private:
    mutable ObjectRef found_;
};

void register_dashboard(ComponentRegistry& registry);

}  // namespace curbside
