#include "passenger/traffic.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/core/component_registry.h"
#include "engine/core/engine.h"
#include "engine/physics/physics.h"
#include "state/names.h"

namespace curbside {

namespace {

float flat_yaw(Vec3 direction) {
    // Most lanes run along an axis, and a car on one keeps to it exactly: there the arc
    // tangent is one of the values IEC 60559 fixes for a zero argument (a signed zero, a half
    // turn or a quarter turn), worked out here without the call.
    float radians;
    if (direction.x == 0 && direction.z != 0) {
        radians = direction.z > 0 ? direction.x : std::copysign(kPi, direction.x);
    } else if (direction.z == 0 && direction.x != 0) {
        radians = std::copysign(kPi / 2, direction.x);
    } else {
        radians = std::atan2(direction.x, direction.z);
    }
    return rad_to_deg(radians);
}

// The signed difference b - a, folded into -180 .. 180 and never 180 itself: a half turn comes
// out as -180.
float yaw_difference(float a, float b) {
    float x = b - a + 540.0f;
    // A heading turned round a few times takes x out of 0 .. 720. Within a turn or two the fold
    // is one exact subtraction (the operands lie within a factor of two of each other), the
    // same as fmod's exact answer. A heading wound more than a turn and a half past its target
    // takes x below 0, where fmod answers below 0 too: a turn is added back (within two turns
    // by one sum that comes to the same bits), and a sliver below 0 that rounds up to a whole turn
    // is 0.
    float folded;
    if (x >= 0) {
        folded = x < 360 ? x : x < 720 ? x - 360 : x < 1080 ? x - 720 : std::fmod(x, 360.0f);
    } else {
        folded = x > -360 ? x + 360 : x > -720 ? x + 720 : std::fmod(x, 360.0f) + 360.0f;
        if (folded >= 360.0f) {
            folded = 0;
        }
    }
    return folded - 180.0f;
}

Vec3 flat(Vec3 v) {
    return {v.x, 0, v.z};
}

// The size of a car's box collider, or a middling car's without one.
Vec3 footprint_size(const Object& car) {
    if (auto* box = car.get<BoxCollider>()) {
        return box->size;
    }
    return {2, 1, 4.5f};
}

Footprint footprint_of(const Object& car, float margin) {
    Vec3 f = car.forward();
    Vec3 size = footprint_size(car) + Vec3{2 * margin, 0, 2 * margin};
    return Footprint::at(flat(car.position()), flat(f).normalized(), size);
}

// The shortest distance between the segments a-b and c-d, on the ground.
float segment_gap(Vec3 a, Vec3 b, Vec3 c, Vec3 d) {
    a = flat(a);
    b = flat(b);
    c = flat(c);
    d = flat(d);
    auto point_to = [](Vec3 p, Vec3 s, Vec3 e) {
        Vec3 se = e - s;
        float len2 = se.dot(se);
        float t = len2 > 0 ? std::clamp((p - s).dot(se) / len2, 0.0f, 1.0f) : 0.0f;
        return distance(p, s + se * t);
    };
    auto side = [](Vec3 p, Vec3 q, Vec3 r) { return (q - p).cross(r - p).y; };
    bool cross = side(a, b, c) * side(a, b, d) < 0 && side(c, d, a) * side(c, d, b) < 0;
    if (cross) {
        return 0;
    }
    return std::min({point_to(a, c, d), point_to(b, c, d), point_to(c, a, b), point_to(d, a, b)});
}

}  // namespace

Footprint Footprint::at(Vec3 centre, Vec3 direction, Vec3 size) {
    Vec3 along = flat(direction).normalized();
    Vec3 side{along.z, 0, -along.x};
    return {flat(centre), along * (size.z / 2), side * (size.x / 2)};
}

namespace {

// An outline with the unit directions of its sides, worked out once for testing it against
// many others.
struct Outline {
    explicit Outline(const Footprint& footprint)
        : f(footprint), along(footprint.along.normalized()), side(footprint.side.normalized()) {}
    Footprint f;
    Vec3 along, side;
};

bool outlines_overlap(const Outline& a, const Outline& b) {
    Vec3 d = b.f.centre - a.f.centre;
    for (Vec3 n : {a.along, a.side, b.along, b.side}) {
        float ra = std::fabs(a.f.along.dot(n)) + std::fabs(a.f.side.dot(n));
        float rb = std::fabs(b.f.along.dot(n)) + std::fabs(b.f.side.dot(n));
        if (std::fabs(d.dot(n)) > ra + rb) {
            return false;
        }
    }
    return true;
}

}  // namespace

bool overlap(const Footprint& a, const Footprint& b) {
    return outlines_overlap(Outline(a), Outline(b));
}

void TrafficBoard::rebuild() {
    SceneGraph& scene = engine_.scene();
    structure_ = scene.structure_revision();
    cars_.clear();
    scene.for_each_with_tag(names::tags::kTrafficCar, [&](Object& car) { cars_.push_back(&car); });
    player_ = scene.find_with_tag(names::tags::kPlayer);
}

void TrafficBoard::check_spots() {
    spots_frame_ = engine_.clock().frame_count();
    if (spots_structure_ == structure_) {
        auto held = [](const Spot& s) {
            Vec3 p = s.car->position();
            return std::abs(p.x - s.x) <= kStray && std::abs(p.z - s.z) <= kStray;
        };
        if (std::all_of(spots_.begin(), spots_.end(), held)) {
            return;
        }
    }
    take_spots();
}

void TrafficBoard::take_spots() {
    ++spots_taken_;
    if (spots_structure_ != structure_) {
        spots_structure_ = structure_;
        spots_.clear();
        for (Object* car : cars_) {
            spots_.push_back({0, 0, car});
        }
    }
    // The spots keep the order they were last sorted in, which a few moves seldom change:
    // sorting them again by insertion costs little more than one pass. (A spot that is no
    // number leaves them unsorted, and the sweep is not made.)
    spots_sorted_ = true;
    for (size_t i = 0; i < spots_.size(); ++i) {
        Spot s = spots_[i];
        Vec3 p = s.car->position();
        s.x = p.x;
        s.z = p.z;
        spots_sorted_ = spots_sorted_ && !std::isnan(s.x);
        size_t j = i;
        for (; j > 0 && s.x < spots_[j - 1].x; --j) {
            spots_[j] = spots_[j - 1];
        }
        spots_[j] = s;
    }
}

size_t TrafficBoard::slot_of(const Object& car) const {
    for (size_t i = 0; i < spots_.size(); ++i) {
        if (spots_[i].car == &car) {
            return i;
        }
    }
    return spots_.size();
}

bool TrafficBoard::sweep_near(float reach) {
    size_t n = spots_.size();
    if (n > kSweptCars || !spots_sorted_ || !(reach >= 0)) {
        return false;
    }
    near_taken_ = spots_taken_;
    near_reach_ = reach;
    std::fill_n(near_.begin(), n, 0);
    // The asker may stand kStray off its spot, so the pairs are found that much wider. Along
    // the sorted x the difference only grows: the sweep from a spot stops at the first one
    // too far.
    float wide = reach + kStray;
    for (size_t i = 0; i < n; ++i) {
        float x = spots_[i].x;
        float z = spots_[i].z;
        for (size_t j = i + 1; j < n; ++j) {
            float dx = spots_[j].x - x;
            if (dx > wide) {
                break;
            }
            if (std::abs(spots_[j].z - z) <= wide) {
                near_[i] |= uint64_t{1} << j;
                near_[j] |= uint64_t{1} << i;
            }
        }
    }
    return true;
}

void Junction::drop_gone() {
    std::erase_if(claims_, [](const Claim& c) {
        Object* car = c.car.get();
        return !car || car->destroy_pending();
    });
}

bool Junction::request(const Object& car, Vec3 from, Vec3 to, bool exit_clear) {
    drop_gone();
    auto mine = std::find_if(claims_.begin(), claims_.end(),
                             [&](const Claim& c) { return c.car.get() == &car; });
    if (mine == claims_.end()) {
        claims_.push_back(Claim{ObjectRef(const_cast<Object*>(&car)), from, to, false});
        mine = claims_.end() - 1;
    }
    if (mine->granted) {
        return true;
    }
    mine->from = from;
    mine->to = to;
    if (!exit_clear) {
        return false;
    }
    for (auto other = claims_.begin(); other != claims_.end(); ++other) {
        if (other == mine || (!other->granted && other > mine)) {
            continue;  // a later car still waiting does not hold this one up
        }
        if (segment_gap(from, to, other->from, other->to) < clearance) {
            return false;
        }
    }
    mine->granted = true;
    return true;
}

void Junction::release(const Object& car) {
    std::erase_if(claims_, [&](const Claim& c) { return c.car.get() == &car; });
}

bool Junction::granted(const Object& car) const {
    return std::any_of(claims_.begin(), claims_.end(),
                       [&](const Claim& c) { return c.car.get() == &car && c.granted; });
}

size_t Junction::claims() const {
    return static_cast<size_t>(std::count_if(claims_.begin(), claims_.end(), [](const Claim& c) {
        Object* car = c.car.get();
        return car && !car->destroy_pending();
    }));
}

bool Junction::exits_at(Vec3 point) const {
    return std::any_of(claims_.begin(), claims_.end(), [&](const Claim& c) {
        return c.car && distance(flat(c.to), flat(point)) < 1;
    });
}

Junction* LaneNode::crossing(const Object& to) const {
    Object* here = junction.get();
    auto* other = to.get<LaneNode>();
    if (!here || !other || other->junction.get() != here) {
        return nullptr;
    }
    return here->get<Junction>();
}

void TrafficDriver::on_start() {
    yaw_ = object().rotation().yaw_degrees();
    yaw_known_ = true;
    if (!after_ && node) {
        after_ = choose_from(node.get());
    }
}

void TrafficDriver::on_destroy() {
    if (Object* j = crossing_.get()) {
        if (auto* junction = j->get<Junction>()) {
            junction->release(object());
        }
    }
    // A way asked for and still waiting goes with the car too.
    if (Object* n = node.get()) {
        if (auto* lane = n->get<LaneNode>()) {
            if (Object* j = lane->junction.get()) {
                if (auto* junction = j->get<Junction>()) {
                    junction->release(object());
                }
            }
        }
    }
}

void TrafficDriver::place_on(Object& from) {
    node = choose_from(&from);
    after_ = choose_from(node.get());
    if (Object* target = node.get()) {
        yaw_ = flat_yaw(target->position() - from.position());
        yaw_known_ = true;
        object().set_pose(from.position(), Quat::from_euler_degrees({0, yaw_, 0}));
    } else {
        object().set_position(from.position());
    }
}

Object* TrafficDriver::choose_from(const Object* from) const {
    auto* lane = from ? from->get<LaneNode>() : nullptr;
    std::vector<Object*> ways;
    if (lane) {
        for (const ObjectRef& n : lane->next) {
            if (Object* o = n.get()) {
                ways.push_back(o);
            }
        }
    }
    if (ways.empty()) {
        return nullptr;
    }
    int pick = engine().random().range(0, static_cast<int>(ways.size()));
    return ways[static_cast<size_t>(pick)];
}

double TrafficDriver::standing_for() const {
    return still_since_ < 0 ? 0.0 : game_time() - still_since_;
}

void TrafficDriver::arrive() {
    Object* reached = node.get();
    if (Object* j = crossing_.get(); j && reached != crossing_entry_.get()) {
        // Through the junction and out on the far side: the way is free for others.
        if (auto* junction = j->get<Junction>()) {
            junction->release(object());
        }
        crossing_ = ObjectRef{};
        crossing_entry_ = ObjectRef{};
    }
    node = after_;
    after_ = choose_from(node.get());
}

bool TrafficDriver::room_beyond(const Object& from, const Object& exit,
                                const Object* player) const {
    Vec3 dir = flat(exit.position() - from.position()).normalized();
    if (auto* lane = exit.get<LaneNode>(); lane && !lane->next.empty() && lane->next[0]) {
        dir = flat(lane->next[0]->position() - exit.position()).normalized();
    }
    auto blocks = [&](const Object& other) {
        if (&other == &object()) {
            return false;
        }
        Vec3 rel = flat(other.position() - exit.position());
        float along = rel.dot(dir);
        return along > -3 && along < safeDistance + 1 && (rel - dir * along).length() < laneWidth;
    };
    // A car standing on that stretch is no further from the exit than its length and width.
    float reach = std::max(3.0f, safeDistance + 1) + std::max(laneWidth, 0.0f);
    bool room = true;
    board().for_each_car_near(exit.position(), reach,
                              [&](const Object& car) { room = room && !blocks(car); });
    return room && (!player || !blocks(*player));
}

bool TrafficDriver::may_pass(const Object* player) {
    Object* n = node.get();
    Object* a = after_.get();
    auto* lane = n ? n->get<LaneNode>() : nullptr;
    Junction* junction = lane && a ? lane->crossing(*a) : nullptr;
    if (!junction) {
        return true;
    }
    if (crossing_.get() == &junction->object() && junction->granted(object())) {
        return true;
    }
    if (!junction->request(object(), n->position(), a->position(), room_beyond(*n, *a, player))) {
        return false;
    }
    crossing_ = &junction->object();
    crossing_entry_ = n;
    return true;
}

inline TrafficBoard& TrafficDriver::board() const {
    if (!board_) {
        board_ = &engine().subsystem<TrafficBoard>();
    }
    return *board_;
}

Vec3 TrafficDriver::heading() const {
    float radians = deg_to_rad(yaw_);
    return {std::sin(radians), 0, std::cos(radians)};
}

float TrafficDriver::gap_ahead(const Object* player, const Vec3& here, const Vec3& way,
                               float length) const {
    // Along its way rather than its nose: coming out of a turn, the nose still points across
    // the lane it is turning into, at the kerb rather than at the queue in that lane.
    Vec3 ahead = length > 2 ? way / length : heading();  // as way.normalized(), whose length it is
    float gap = std::numeric_limits<float>::infinity();
    auto consider = [&](const Object& other, bool follow_only) {
        if (&other == &object()) {
            return;
        }
        Vec3 rel = flat(other.position() - here);
        float along = rel.dot(ahead);
        if (along <= 0 || along > lookAhead || along >= gap) {
            return;
        }
        if ((rel - ahead * along).length() >= laneWidth) {
            return;
        }
        // Traffic follows the cars going its way; one crossing its lane further on is let
        // through rather than waited for (the junctions keep crossing ways apart).
        if (follow_only && other.forward().dot(ahead) < 0.5f) {
            return;
        }
        gap = along;
    };
    // Only the cars near enough to be within lookAhead can count.
    board().for_each_car_near_me(object(), board_slot_, here, lookAhead,
                                 [&](const Object& car) { consider(car, true); });
    if (player) {
        consider(*player, false);
    }
    return gap;
}

bool TrafficDriver::player_in_the_way(const Object* player) const {
    if (!player) {
        return false;
    }
    Vec3 here = flat(object().position());
    if (distance(here, flat(player->position())) > lookAhead) {
        return false;
    }
    // Its own outline moved on along its way, over as far as it needs to stop and a little
    // more, against the player's car grown by a margin: a car standing beside its way is
    // passed, one across it is waited for.
    Outline theirs(footprint_of(*player, playerMargin));
    Vec3 size = footprint_size(object());
    float reach = 2 + speed_ * speed_ / (2 * braking);
    // The outlines it tries stand along its way no further than its reach and a step from
    // here: a player's car further off than that and both outlines' half-diagonals (and a
    // little more for rounding) cannot be touched by any of them.
    float apart =
        Vec3{size.x / 2, 0, size.z / 2}.length() + (theirs.f.along + theirs.f.side).length() + 0.5f;
    if (distance(here, theirs.f.centre) > reach + 1 + apart) {
        return false;
    }
    // Likewise one outline whose centre is further than that from theirs misses it.
    auto touches = [&](const Outline& mine) {
        Vec3 d = mine.f.centre - theirs.f.centre;
        return d.dot(d) <= apart * apart && outlines_overlap(mine, theirs);
    };
    Vec3 way[3] = {here};
    size_t points = 1;
    for (const ObjectRef* n : {&node, &after_}) {
        if (Object* p = n->get()) {
            way[points++] = flat(p->position());
        }
    }
    Vec3 dir = heading();
    float travelled = 0;
    Vec3 at = here;
    for (size_t k = 1; k <= points; ++k) {
        if (touches(Outline(Footprint::at(at, dir, size)))) {
            return true;
        }
        if (k == points) {
            break;
        }
        Vec3 leg = way[k] - at;
        float len = leg.length();
        if (len < 1e-3f) {
            continue;
        }
        dir = leg / len;
        // Along one leg only its centre moves.
        Outline moving(Footprint::at(at, dir, size));
        for (float s = 0.5f; s <= len; s += 0.5f) {
            if (travelled + s > reach) {
                return false;
            }
            moving.f.centre = flat(at + dir * s);
            if (touches(moving)) {
                return true;
            }
        }
        travelled += len;
        at = way[k];
    }
    return false;
}

void TrafficDriver::on_collision_enter(const Contact& contact) {
    if (contact.other && contact.other->compare_tag(names::tags::kPlayer)) {
        speed_ = 0;
        hold_until_ = game_time() + 2.0;
    }
}

void TrafficDriver::on_update() {
    const Clock& clock = engine().clock();
    float dt = clock.delta_time();
    Object* target = node.get();
    if (!target || dt <= 0) {
        return;
    }
    const Object* player = board().player();
    Vec3 here = object().position();
    Vec3 to = target->position();
    // On the ground, to the node it drives to.
    Vec3 way = flat(to - here);
    float to_node = way.length();
    if (to_node < 0.3f) {
        if (!may_pass(player)) {
            // At the stop line of a junction that has not let it in yet.
            speed_ = 0;
            if (still_since_ < 0) {
                still_since_ = game_time();
            }
            return;
        }
        arrive();
        target = node.get();
        if (!target) {
            speed_ = 0;
            return;
        }
        to = target->position();
        way = flat(to - here);
        to_node = way.length();
    }

    // Full speed with a clear lane, slowing down over the second safe distance, standing at
    // the first.
    // Most of the traffic is further off the player's car than it looks ahead: that much is
    // told here, before the full checks. A car further off than it looks ahead and a lane's
    // width aside (and a little more for rounding) cannot be ahead of it in its lane either.
    float to_player = player ? distance(flat(here), flat(player->position()))
                             : std::numeric_limits<float>::infinity();
    bool near_player = player && !(to_player > lookAhead);
    bool player_may_lead = !(to_player > (lookAhead + laneWidth) * 1.01f + 1);
    float gap = gap_ahead(player_may_lead ? player : nullptr, here, way, to_node);
    float wanted = cruiseSpeed;
    if (clock.game_time() < hold_until_ || (near_player && player_in_the_way(player))) {
        wanted = 0;
        speed_ = std::min(speed_, 0.5f);  // it stops short, without sliding on into the car
    } else if (gap <= safeDistance) {
        wanted = 0;
    } else if (gap < 2 * safeDistance) {
        wanted = cruiseSpeed * (gap - safeDistance) / safeDistance;
    }
    // Nearing a junction it asks for its way, and without it comes to a stand on the node.
    if (to_node < askDistance && !may_pass(player)) {
        float comfortable = 3;  // m/s², gentler than its braking
        wanted = std::min(wanted, std::max(0.6f, std::sqrt(2 * comfortable * to_node)));
    }
    if (speed_ < wanted) {
        speed_ = std::min(wanted, speed_ + acceleration * dt);
    } else {
        speed_ = std::max(wanted, speed_ - braking * dt);
    }
    if (speed_ < 0.05f) {
        if (still_since_ < 0) {
            still_since_ = game_time();
        }
    } else {
        still_since_ = -1;
    }

    // Level with its node, as on every lane, the way on the ground is the whole way there.
    Vec3 moved = to.y == here.y ? move_along(here, to, way, to_node, speed_ * dt)
                                : move_towards(here, to, speed_ * dt);
    if (to_node > 1e-4f) {
        float wanted_yaw = flat_yaw(way);
        if (!yaw_known_) {
            yaw_ = wanted_yaw;
            yaw_known_ = true;
        }
        // Heading for the node already (the difference would come to 0), it has no turn to make.
        if (wanted_yaw != yaw_) {
            float turn =
                std::clamp(yaw_difference(yaw_, wanted_yaw), -turnRate * dt, turnRate * dt);
            if (std::fabs(turn) > 1e-4f) {
                yaw_ += turn;
                object().set_pose(moved, Quat::from_axis_angle(Vec3::up(), deg_to_rad(yaw_)));
                return;
            }
        }
    }
    object().set_position(moved);
}

void TrafficSpawner::on_start() {
    if (Object* root = lanes.get()) {
        for (Object* child : root->children()) {
            if (child->get<LaneNode>()) {
                nodes_.emplace_back(child);
            }
        }
    }
    maintain();
    start_sequence(keep_traffic());
}

Sequence TrafficSpawner::keep_traffic() {
    while (true) {
        co_await wait(interval);
        maintain();
    }
}

size_t TrafficSpawner::car_count() const {
    return static_cast<size_t>(std::count_if(spawned_.begin(), spawned_.end(),
                                             [](const ObjectRef& r) { return bool(r); }));
}

bool TrafficSpawner::node_is_clear(const Object& node) const {
    TrafficBoard& board = engine().subsystem<TrafficBoard>();
    bool clear = true;
    board.for_each_car_near(node.position(), 12, [&](const Object& car) {
        clear = clear && !(distance(car.position(), node.position()) < 12);
    });
    if (!clear) {
        return false;
    }
    if (Object* player = board.player()) {
        if (distance(player->position(), node.position()) < minSpawnDistance) {
            return false;
        }
    }
    auto* lane = node.get<LaneNode>();
    Object* j = lane ? lane->junction.get() : nullptr;
    if (auto* junction = j ? j->get<Junction>() : nullptr) {
        // A car about to come out of the junction there would drive into it.
        if (junction->exits_at(node.position())) {
            return false;
        }
    }
    return true;
}

void TrafficSpawner::maintain() {
    Vec3 centre = object().position();
    std::erase_if(spawned_, [&](const ObjectRef& r) {
        Object* car = r.get();
        if (!car || car->destroy_pending()) {
            return true;
        }
        float d = distance(car->position(), centre);
        auto* driver = car->get<TrafficDriver>();
        bool stuck = driver && driver->standing_for() > stuckSeconds && d > minSpawnDistance;
        if (d > despawnRadius || stuck) {
            destroy(car);
            return true;
        }
        return false;
    });
    // With its number of cars driving, it has no node to look for.
    if (cars.empty() || nodes_.empty() || static_cast<int>(spawned_.size()) >= maxCars) {
        return;
    }
    // Never on the stop line of a junction: a car placed there would be inside it at once.
    // Which nodes lie on one changes only with the scene's objects.
    uint64_t structure = engine().scene().structure_revision();
    if (stop_lines_structure_ != structure || stop_line_.size() != nodes_.size()) {
        stop_lines_structure_ = structure;
        stop_line_.assign(nodes_.size(), false);
        for (size_t i = 0; i < nodes_.size(); ++i) {
            if (Object* node = nodes_[i].get()) {
                auto* lane = node->get<LaneNode>();
                stop_line_[i] =
                    std::any_of(lane->next.begin(), lane->next.end(), [&](const ObjectRef& next) {
                        return next && lane->crossing(*next) != nullptr;
                    });
            }
        }
    }
    std::vector<Object*> candidates;
    for (size_t i = 0; i < nodes_.size(); ++i) {
        Object* node = nodes_[i].get();
        if (!node) {
            continue;
        }
        float d = distance(node->position(), centre);
        if (!stop_line_[i] && d >= minSpawnDistance && d <= spawnRadius) {
            candidates.push_back(node);
        }
    }
    while (static_cast<int>(spawned_.size()) < maxCars && !candidates.empty()) {
        auto pick =
            static_cast<size_t>(engine().random().range(0, static_cast<int>(candidates.size())));
        Object* node = candidates[pick];
        candidates.erase(candidates.begin() + static_cast<long>(pick));
        if (!node_is_clear(*node)) {
            continue;
        }
        auto which = static_cast<size_t>(engine().random().range(0, static_cast<int>(cars.size())));
        Object* car = instantiate(cars[which]);
        if (!car) {
            continue;
        }
        if (auto* driver = car->get<TrafficDriver>()) {
            driver->place_on(*node);
        } else {
            car->set_position(node->position());
        }
        spawned_.emplace_back(car);
    }
}

void register_traffic(ComponentRegistry& registry) {
    registry.add<Junction>("Junction").field("clearance", &Junction::clearance);
    registry.add<LaneNode>("LaneNode")
        .field("next", &LaneNode::next)
        .field("junction", &LaneNode::junction);
    registry.add<TrafficDriver>("TrafficDriver")
        .field("cruiseSpeed", &TrafficDriver::cruiseSpeed)
        .field("acceleration", &TrafficDriver::acceleration)
        .field("braking", &TrafficDriver::braking)
        .field("safeDistance", &TrafficDriver::safeDistance)
        .field("lookAhead", &TrafficDriver::lookAhead)
        .field("laneWidth", &TrafficDriver::laneWidth)
        .field("turnRate", &TrafficDriver::turnRate)
        .field("playerMargin", &TrafficDriver::playerMargin)
        .field("askDistance", &TrafficDriver::askDistance)
        .field("node", &TrafficDriver::node);
    registry.add<TrafficSpawner>("TrafficSpawner")
        .field("cars", &TrafficSpawner::cars)
        .field("lanes", &TrafficSpawner::lanes)
        .field("maxCars", &TrafficSpawner::maxCars)
        .field("spawnRadius", &TrafficSpawner::spawnRadius)
        .field("minSpawnDistance", &TrafficSpawner::minSpawnDistance)
        .field("despawnRadius", &TrafficSpawner::despawnRadius)
        .field("interval", &TrafficSpawner::interval)
        .field("stuckSeconds", &TrafficSpawner::stuckSeconds)
        .operation("maintain", &TrafficSpawner::maintain);
}

}  // namespace curbside
