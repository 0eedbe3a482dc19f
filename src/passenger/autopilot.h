// A driver for checking the passenger run end to end: it drives the player's car along the
// traffic lanes to the waiting passenger, stops beside it until it has boarded, drives on to
// the drop-off and stops there, for as many passengers as the level asks. It holds back for
// traffic ahead. Scripted sessions switch it on with "autopilot on".
#pragma once

#include <vector>

#include "platform/component.h"
#include "platform/math.h"
#include "platform/object_ref.h"

namespace curbside {

class ComponentRegistry;

class PassengerAutopilot : public Component {
  public:
    float cruiseKmh = 32;
    float turnKmh = 14;

  protected:
    void on_update() override;

  private:
    Object* current_goal() const;
    void plan(const Object& goal);
    float traffic_gap() const;

    ObjectRef goal_;
    std::vector<Vec3> route_;  // lane points, then the goal itself
    size_t next_ = 0;
};

void register_autopilot(ComponentRegistry& registry);

}  // namespace curbside
