// The city's traffic: cars that follow the lanes from node to node, keep their distance to
// whatever drives ahead of them (the player's car included), cross a junction only once it
// has given them a way that crosses no other car's, and a spawner that keeps a number of
// them driving around the player.
#pragma once

#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/engine.h"
#include "engine/core/math.h"
#include "engine/core/object_ref.h"

namespace curbside {

class ComponentRegistry;

// What every traffic car asks about the others many times a frame, looked up once: the
// active traffic cars (in creation order) and the player's car, kept until the scene's
// structure changes, and where each car stood when the frame's first near query came.
class TrafficBoard : public EngineSystem {
  public:
    explicit TrafficBoard(Engine& engine) : engine_(engine) {}

    const std::vector<Object*>& cars() {
        refresh();
        return cars_;
    }
    // The first active object tagged as the player's car, or null.
    Object* player() {
        refresh();
        return player_;
    }
    // Calls fn(Object&) for the traffic cars within `radius` of `centre` on the ground, and
    // maybe some a little further off (fn checks the distance itself), in no particular order.
    // The cars are sorted out by the spots they stood on when the spots were last taken, a few
    // metres wider than asked: the spots are taken again once some car has strayed from its
    // spot by more than kStray at a frame's first query, and the rest of kSlack is left for
    // the moves made during the frame.
    template <class Fn>
    void for_each_car_near(Vec3 centre, float radius, Fn&& fn) {
        refresh_spots();
        float reach = radius + kSlack;
        for (const Spot& s : spots_) {
            if (std::abs(s.x - centre.x) <= reach && std::abs(s.z - centre.z) <= reach) {
                fn(*s.car);
            }
        }
    }
    // The same for the traffic car `me` asking from where it stands, itself left out: the cars
    // near its spot, found for all the cars at once when the spots are taken (each near pair
    // tested once, not once from either side) and kept while they hold. Its spot and theirs
    // may each lie kStray off, which the pairs are found a little wider for.
    // `slot` is the car's own note of its place on the board.
    template <class Fn>
    void for_each_car_near_me(const Object& me, size_t& slot, Vec3 centre, float radius, Fn&& fn) {
        refresh_spots();
        float reach = radius + kSlack;
        if (slot >= spots_.size() || spots_[slot].car != &me) {
            slot = slot_of(me);
        }
        if (slot < spots_.size() && std::abs(spots_[slot].x - centre.x) <= kStray &&
            std::abs(spots_[slot].z - centre.z) <= kStray &&
            ((near_taken_ == spots_taken_ && reach <= near_reach_) || sweep_near(reach))) {
            for (uint64_t m = near_[slot]; m != 0; m &= m - 1) {
                fn(*spots_[static_cast<size_t>(std::countr_zero(m))].car);
            }
            return;
        }
        for_each_car_near(centre, radius, [&](Object& car) {
            if (&car != &me) {
                fn(car);
            }
        });
    }

  private:
    // A car's move within one frame may take up to kSlack - kStray (4 m) of the margin.
    static constexpr float kSlack = 5;
    static constexpr float kStray = 1;
    static constexpr size_t kSweptCars = 64;  // the bits of a car's mask of near cars
    struct Spot {
        float x, z;
        Object* car;
    };
    void refresh() {
        if (structure_ != engine_.scene().structure_revision()) {
            rebuild();
        }
    }
    void rebuild();
    void refresh_spots() {
        refresh();
        if (spots_frame_ != engine_.clock().frame_count() || spots_structure_ != structure_) {
            check_spots();
        }
    }
    // At a frame's first query: the spots are taken again if a car has strayed from its own.
    void check_spots();
    // Where each car stands now, the spots sorted along x.
    void take_spots();
    size_t slot_of(const Object& car) const;
    // Fills near_ with the pairs of spots within `reach` + kStray of each other on both axes;
    // false when it cannot (too many cars, or a spot or `reach` that is no number).
    bool sweep_near(float reach);

    Engine& engine_;
    uint64_t structure_ = ~uint64_t{0};
    std::vector<Object*> cars_;
    Object* player_ = nullptr;
    unsigned long long spots_frame_ = ~0ull;
    uint64_t spots_structure_ = ~uint64_t{0};
    std::vector<Spot> spots_;
    uint64_t spots_taken_ = 0;  // counts the takes
    bool spots_sorted_ = false;
    // Per spot, bit j for each other spot j near it for queries up to near_reach_, as of take
    // near_taken_.
    std::array<uint64_t, kSweptCars> near_{};
    uint64_t near_taken_ = 0;
    float near_reach_ = 0;
};

// A car's outline on the ground: a rectangle around its centre, given by the half-length
// and half-width vectors.
struct Footprint {
    Vec3 centre, along, side;
    static Footprint at(Vec3 centre, Vec3 direction, Vec3 size);
};

// Whether two outlines overlap (no edge direction of either keeps them apart).
bool overlap(const Footprint& a, const Footprint& b);

// The right of way at one junction. A car asks for its way through (from the node where it
// waits to the node where it leaves); the way is granted when it comes no closer than
// `clearance` to a way already granted, nor to one asked for earlier and still waiting, so
// the first in the queue goes as soon as the ways it crosses are clear and no two cars ever
// meet inside the junction.
class Junction : public Component {
  public:
    float clearance = 4;  // metres between the centre lines of two ways that may be used at once

    // True once the way is granted; asking again while waiting keeps the car's place. A car
    // whose exit is not clear (`exit_clear` false) keeps its place but is not let in.
    bool request(const Object& car, Vec3 from, Vec3 to, bool exit_clear = true);
    // The car has left the junction, or has given up its way.
    void release(const Object& car);
    bool granted(const Object& car) const;
    size_t claims() const;
    // Some car has asked for a way that leaves the junction at `point`.
    bool exits_at(Vec3 point) const;

  private:
    struct Claim {
        ObjectRef car;
        Vec3 from, to;
        bool granted = false;
    };
    void drop_gone();
    std::vector<Claim> claims_;
};

// A point on a lane. A car reaching it drives on to one of `next`, chosen at random where
// there are several (a junction). Nodes with the same `junction` lie around one junction: a
// car going from one to the next crosses it and needs its right of way.
class LaneNode : public Component {
  public:
    std::vector<ObjectRef> next;
    ObjectRef junction;

    // The junction that the way from this node to `to` crosses, or null for a street lane.
    Junction* crossing(const Object& to) const;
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
    // It never drives into the player's car: it waits while the car stands where its next
    // few metres would take it (a car standing in a junction it is turning through).
    // It keeps this far, side to side, from the player's car as it passes.
    float playerMargin = 0.7f;
    // It asks a junction for its way this far before the node where it would wait.
    float askDistance = 18;
    ObjectRef node;  // the node it drives to

    float speed() const { return speed_; }
    // Seconds it has been standing still, 0 while it moves.
    double standing_for() const;
    // Puts the car on `from`, facing the way to one of its next nodes.
    void place_on(Object& from);
    // The node it drives to after `node`, already chosen so it can ask for its way in time.
    Object* node_after() const { return after_.get(); }

  protected:
    void on_start() override;
    void on_update() override;
    void on_destroy() override;
    void on_collision_enter(const Contact& contact) override;

  private:
    Vec3 heading() const;
    TrafficBoard& board() const;
    // Both take the player's car, or null: it is looked up once a frame (gap_ahead is given
    // null, too, for a player's car too far off to be ahead in its lane).
    // `way` runs on the ground from where it stands, `here`, to the node it drives to, and is
    // `length` long.
    float gap_ahead(const Object* player, const Vec3& here, const Vec3& way, float length) const;
    bool player_in_the_way(const Object* player) const;
    // Nothing stands on the first stretch of the lane beyond `exit`, where it would stop.
    bool room_beyond(const Object& from, const Object& exit, const Object* player) const;
    // Whether it may drive on past `node`: true on a street, or with the junction's way.
    bool may_pass(const Object* player);
    void arrive();
    Object* choose_from(const Object* from) const;
    float speed_ = 0;
    float yaw_ = 0;
    bool yaw_known_ = false;
    double hold_until_ = 0;  // after a knock it stands a moment, as a driver would
    double still_since_ = -1;
    ObjectRef after_;
    ObjectRef crossing_;                      // the junction it holds a way through ...
    ObjectRef crossing_entry_;                // ... from this node
    mutable TrafficBoard* board_ = nullptr;   // the engine's, found on first use
    mutable size_t board_slot_ = ~size_t{0};  // its place on the board
};

class TrafficSpawner : public Component {
  public:
    std::vector<TemplateRef> cars;
    ObjectRef lanes;  // its children carry the lane nodes and the junctions
    int maxCars = 10;
    float spawnRadius = 110;      // new cars appear within this distance of the spawner ...
    float minSpawnDistance = 30;  // ... but not closer than this, out of the player's way
    float despawnRadius = 150;    // cars further than this are taken away
    float interval = 0.5f;        // seconds between checks
    // A car standing this long, out of the player's way, is taken away (and a new one comes
    // elsewhere), so nothing the traffic cannot sort out itself stays stuck for good.
    float stuckSeconds = 25;

    size_t car_count() const;
    // Takes away far and stuck cars and brings the count back up to maxCars where nodes allow.
    void maintain();

  protected:
    void on_start() override;

  private:
    Sequence keep_traffic();
    bool node_is_clear(const Object& node) const;
    std::vector<ObjectRef> nodes_;
    std::vector<ObjectRef> spawned_;
    // Per node: it is the stop line before a junction, as of a structure revision.
    std::vector<bool> stop_line_;
    uint64_t stop_lines_structure_ = ~uint64_t{0};
};

void register_traffic(ComponentRegistry& registry);

}  // namespace curbside
