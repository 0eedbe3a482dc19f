// A driver for checking the passenger run end to end: it drives the player's car along the
// traffic lanes to the waiting passenger, stops beside it until it has boarded, drives on to
// the drop-off and stops there, for as many passengers as the level asks. It holds back for
// traffic ahead and, like the traffic, crosses a junction only with its way through it.
// Scripted sessions switch it on with "autopilot on".
#pragma once

#include <vector>

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/core/object_ref.h"
#include "passenger/run_support.h"

namespace curbside {

class CarController;
class ComponentRegistry;
class RaceDirector;
class TrafficBoard;

class PassengerAutopilot : public Component {
  public:
    float cruiseKmh = 32;
    float turnKmh = 14;
    // In a race it drives the track's centre line, between the rivals' lanes, flat out on the
    // straights and at a speed it can hold through each bend.
    float raceKmh = 150;
    float raceGrip = 7.5f;  // m/s² of sideways pull it allows itself in a bend

  protected:
    void on_update() override;
    void on_disable() override;

  private:
    void drive_race(CarController& car, const RaceDirector& race);
    Object* current_goal() const;
    void plan(const Object& goal);
    // Centre to centre, to the nearest traffic car in the lane ahead (1) or behind (-1).
    float traffic_gap(float direction) const;

    ObjectRef goal_;
    double blocked_since_ = -1;  // game time since which traffic has held the car still
    double backing_until_ = 0;   // it backs off a little to let a car waiting on it go
    // Whether it may drive on past route point `index`: true unless that point is where a
    // junction begins and the junction has not given it its way yet.
    bool may_pass(size_t index);
    void give_up_junction();
    bool exit_has_room(const Object& exit) const;

    std::vector<Vec3> route_;       // lane points, then the goal itself
    std::vector<ObjectRef> nodes_;  // the lane node of each lane point
    ObjectRef held_;                // the junction whose way it holds ...
    size_t held_exit_ = 0;          // ... out at this route point
    size_t next_ = 0;
    Vec3 start_;  // where the car stood when it planned the route
    bool race_checked_ = false;
    ObjectRef race_;  // the race it drives, if the scene is one
    mutable KeptSystem<RunObjects> run_;
    mutable KeptSystem<TrafficBoard> board_;
};

void register_passenger_autopilot(ComponentRegistry& registry);

}  // namespace curbside
