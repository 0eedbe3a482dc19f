#include "passenger/traffic.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/core/component_registry.h"
#include "engine/core/engine.h"
#include "state/names.h"

namespace curbside {

namespace {

float flat_yaw(Vec3 direction) {
    return rad_to_deg(std::atan2(direction.x, direction.z));
}

// The signed difference b - a, folded into -180 .. 180.
float yaw_difference(float a, float b) {
    float d = std::fmod(b - a + 540.0f, 360.0f) - 180.0f;
    return d;
}

Vec3 flat(Vec3 v) {
    return {v.x, 0, v.z};
}

}  // namespace

void TrafficDriver::on_start() {
    yaw_ = object().rotation().yaw_degrees();
    yaw_known_ = true;
}

void TrafficDriver::place_on(Object& from) {
    object().set_position(from.position());
    node = &from;
    pick_next();
    if (Object* target = node.get()) {
        yaw_ = flat_yaw(target->position() - from.position());
        yaw_known_ = true;
        object().set_rotation(Quat::from_euler_degrees({0, yaw_, 0}));
    }
}

void TrafficDriver::pick_next() {
    Object* current = node.get();
    auto* lane = current ? current->get<LaneNode>() : nullptr;
    std::vector<Object*> ways;
    if (lane) {
        for (const ObjectRef& n : lane->next) {
            if (Object* o = n.get()) {
                ways.push_back(o);
            }
        }
    }
    if (ways.empty()) {
        node = ObjectRef{};
        return;
    }
    int pick = engine().random().range(0, static_cast<int>(ways.size()));
    node = ways[static_cast<size_t>(pick)];
}

Vec3 TrafficDriver::heading() const {
    float radians = deg_to_rad(yaw_);
    return {std::sin(radians), 0, std::cos(radians)};
}

float TrafficDriver::gap_ahead(const Object* player) const {
    Vec3 here = object().position();
    Vec3 ahead = heading();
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
        // Traffic follows the cars going its way; one crossing a junction in front of it is
        // let through rather than waited for, or two would wait for each other for good.
        if (follow_only && other.forward().dot(ahead) < 0.5f) {
            return;
        }
        gap = along;
    };
    SceneGraph& scene = engine().scene();
    // Only the cars near enough to be within lookAhead can count.
    scene.for_each_with_tag_near(names::tags::kTrafficCar, here, lookAhead,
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
    Vec3 rel = flat(player->position() - object().position());
    float dist = rel.length();
    float along = rel.dot(heading());
    // Close by and in front, or a little further and nearly straight ahead (within 40
    // degrees): a car crossing its way further off is left to cross.
    return (dist < 5 && along > -1) || (dist < playerBubble && along > dist * 0.766f);
}

void TrafficDriver::on_collision_enter(const Contact& contact) {
    if (contact.other && contact.other->compare_tag(names::tags::kPlayer)) {
        speed_ = 0;
        hold_until_ = game_time() + 2.0;
    }
}

void TrafficDriver::on_update() {
    float dt = delta_time();
    Object* target = node.get();
    if (!target || dt <= 0) {
        return;
    }
    Vec3 here = object().position();
    if (distance(flat(here), flat(target->position())) < 0.3f) {
        pick_next();
        target = node.get();
        if (!target) {
            speed_ = 0;
            return;
        }
    }

    // Full speed with a clear lane, slowing down over the second safe distance, standing at
    // the first.
    const Object* player = engine().scene().find_with_tag(names::tags::kPlayer);
    float gap = gap_ahead(player);
    float wanted = cruiseSpeed;
    if (game_time() < hold_until_ || player_in_the_way(player)) {
        wanted = 0;
        speed_ = std::min(speed_, 0.5f);  // it stops short, without sliding on into the car
    } else if (gap <= safeDistance) {
        wanted = 0;
    } else if (gap < 2 * safeDistance) {
        wanted = cruiseSpeed * (gap - safeDistance) / safeDistance;
    }
    if (speed_ < wanted) {
        speed_ = std::min(wanted, speed_ + acceleration * dt);
    } else {
        speed_ = std::max(wanted, speed_ - braking * dt);
    }

    Vec3 to_target = target->position() - here;
    if (flat(to_target).length() > 1e-4f) {
        float wanted_yaw = flat_yaw(to_target);
        if (!yaw_known_) {
            yaw_ = wanted_yaw;
            yaw_known_ = true;
        }
        float turn = std::clamp(yaw_difference(yaw_, wanted_yaw), -turnRate * dt, turnRate * dt);
        if (std::fabs(turn) > 1e-4f) {
            yaw_ += turn;
            object().set_rotation(Quat::from_axis_angle(Vec3::up(), deg_to_rad(yaw_)));
        }
    }
    object().set_position(move_towards(here, target->position(), speed_ * dt));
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
    for (Object* car : engine().scene().find_all_with_tag(names::tags::kTrafficCar)) {
        if (distance(car->position(), node.position()) < 12) {
            return false;
        }
    }
    if (Object* player = engine().scene().find_with_tag(names::tags::kPlayer)) {
        if (distance(player->position(), node.position()) < minSpawnDistance) {
            return false;
        }
    }
    return true;
}

void TrafficSpawner::maintain() {
    Vec3 centre = object().position();
    std::erase_if(spawned_, [&](const ObjectRef& r) {
        Object* car = r.get();
        if (car && distance(car->position(), centre) > despawnRadius) {
            destroy(car);
            return true;
        }
        return !car || car->destroy_pending();
    });
    if (cars.empty() || nodes_.empty()) {
        return;
    }
    std::vector<Object*> candidates;
    for (const ObjectRef& n : nodes_) {
        Object* node = n.get();
        if (!node) {
            continue;
        }
        float d = distance(node->position(), centre);
        if (d >= minSpawnDistance && d <= spawnRadius) {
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
    registry.add<LaneNode>("LaneNode").field("next", &LaneNode::next);
    registry.add<TrafficDriver>("TrafficDriver")
        .field("cruiseSpeed", &TrafficDriver::cruiseSpeed)
        .field("acceleration", &TrafficDriver::acceleration)
        .field("braking", &TrafficDriver::braking)
        .field("safeDistance", &TrafficDriver::safeDistance)
        .field("lookAhead", &TrafficDriver::lookAhead)
        .field("laneWidth", &TrafficDriver::laneWidth)
        .field("turnRate", &TrafficDriver::turnRate)
        .field("playerBubble", &TrafficDriver::playerBubble)
        .field("node", &TrafficDriver::node);
    registry.add<TrafficSpawner>("TrafficSpawner")
        .field("cars", &TrafficSpawner::cars)
        .field("lanes", &TrafficSpawner::lanes)
        .field("maxCars", &TrafficSpawner::maxCars)
        .field("spawnRadius", &TrafficSpawner::spawnRadius)
        .field("minSpawnDistance", &TrafficSpawner::minSpawnDistance)
        .field("despawnRadius", &TrafficSpawner::despawnRadius)
        .field("interval", &TrafficSpawner::interval)
        .operation("maintain", &TrafficSpawner::maintain);
}

}  // namespace curbside
