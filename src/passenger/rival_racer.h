// A rival of the race: drives the track's waypoints, a lane to the side of them, speeding up
// from the start after a short delay (counted from the race's "Go!" when it waits for one)
// and easing off through the bends, and stops after the last waypoint.
#pragma once

#include <vector>

#include "engine/core/component.h"
#include "engine/core/object_ref.h"

namespace curbside {

class ComponentRegistry;

class RivalRacer : public Component {
  public:
    std::vector<ObjectRef> waypoints;
    float topSpeed = 20;      // m/s on the straights
    float acceleration = 4;   // m/s²
    float cornerSpeed = 12;   // m/s through a sharp bend
    float laneOffset = 0;     // metres to the right of the waypoints' line
    float startDelay = 1.5f;  // seconds after the start before it moves
    float turnRate = 90;      // degrees a second
    bool waitForGo = false;   // it stands until go() is called, as at a race's start

    float speed() const { return speed_; }
    bool finished() const { return next_ >= waypoints.size(); }
    // The start: its delay runs from now.
    void go();

  protected:
    void on_start() override;
    void on_update() override;

  private:
    Vec3 target_point(size_t index) const;
    float bend_ahead() const;
    size_t next_ = 0;
    float speed_ = 0;
    float yaw_ = 0;
    double started_at_ = 0;
    bool gone_ = false;
};

void register_rival_racer(ComponentRegistry& registry);

}  // namespace curbside
