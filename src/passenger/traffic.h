// The city's traffic: cars that follow the lanes from node to node, keep their distance to
// whatever drives ahead of them (the player's car included), pick a way at each junction,
// and a spawner that keeps a number of them driving around the player.
#pragma once

#include <vector>

#include "engine/core/component.h"
#include "engine/core/object_ref.h"

namespace curbside {

class ComponentRegistry;

// A point on a lane. A car reaching it drives on to one of `next`, chosen at random where
// there are several (a junction).
class LaneNode : public Component {
  public:
    std::vector<ObjectRef> next;
};

class TrafficDriver : public Component {
  public:
    float cruiseSpeed = 9;   // m/s
    float acceleration = 3;  // m/s², speeding up
    float braking = 9;       // m/s², slowing down
    float safeDistance = 8;  // centre to centre: it stands still when anything is this close
    float lookAhead = 20;    // how far ahead it looks for something in its lane
    float laneWidth = 3;     // what counts as in its lane, side to side
    float turnRate = 140;    // degrees a second its heading turns
    // It never drives into the player's car: it waits while the car is this close ahead of
    // it, in its lane or not (a car standing in a junction it is turning through).
    float playerBubble = 8;
    ObjectRef node;  // the node it drives to

    float speed() const { return speed_; }
    // Puts the car on `from`, facing the way to one of its next nodes.
    void place_on(Object& from);

  protected:
    void on_start() override;
    void on_update() override;
    void on_collision_enter(const Contact& contact) override;

  private:
    Vec3 heading() const;
    // Both take the player's car, or null: it is looked up once a frame.
    float gap_ahead(const Object* player) const;
    bool player_in_the_way(const Object* player) const;
    void pick_next();
    float speed_ = 0;
    float yaw_ = 0;
    bool yaw_known_ = false;
    double hold_until_ = 0;  // after a knock it stands a moment, as a driver would
};

class TrafficSpawner : public Component {
  public:
    std::vector<TemplateRef> cars;
    ObjectRef lanes;  // its children carry the lane nodes
    int maxCars = 10;
    float spawnRadius = 110;      // new cars appear within this distance of the spawner ...
    float minSpawnDistance = 30;  // ... but not closer than this, out of the player's way
    float despawnRadius = 150;    // cars further than this are taken away
    float interval = 0.5f;        // seconds between checks

    size_t car_count() const;
    // Takes away far cars and brings the count back up to maxCars where nodes allow.
    void maintain();

  protected:
    void on_start() override;

  private:
    Sequence keep_traffic();
    bool node_is_clear(const Object& node) const;
    std::vector<ObjectRef> nodes_;
    std::vector<ObjectRef> spawned_;
};

void register_traffic(ComponentRegistry& registry);

}  // namespace curbside
