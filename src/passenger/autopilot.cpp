#include "passenger/autopilot.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <queue>

#include "engine/core/component_registry.h"
#include "engine/core/engine.h"
#include "engine/physics/vehicle.h"
#include "passenger/passenger_hud.h"
#include "passenger/race_director.h"
#include "passenger/rival_racer.h"
#include "passenger/run_support.h"
#include "passenger/traffic.h"
#include "state/names.h"

namespace curbside {

namespace {

Vec3 flat(Vec3 v) {
    return {v.x, 0, v.z};
}

float distance_to_segment(Vec3 p, Vec3 a, Vec3 b, float* along = nullptr) {
    Vec3 ab = flat(b - a);
    float len2 = ab.dot(ab);
    float t = len2 > 0 ? std::clamp(flat(p - a).dot(ab) / len2, 0.0f, 1.0f) : 0;
    if (along) {
        *along = t;
    }
    return distance(flat(p), flat(a) + ab * t);
}

struct Edge {
    Object* from;
    Object* to;
};

// The lane edge a point lies on, going the way `heading` points (any way when zero).
std::optional<Edge> edge_at(const std::vector<Object*>& nodes, Vec3 point, Vec3 heading) {
    std::optional<Edge> best;
    float best_distance = 6;
    for (Object* a : nodes) {
        for (const ObjectRef& n : a->get<LaneNode>()->next) {
            Object* b = n.get();
            if (!b) {
                continue;
            }
            Vec3 dir = flat(b->position() - a->position()).normalized();
            if (heading.length() > 0.1f && dir.dot(heading) < 0.7f) {
                continue;
            }
            float d = distance_to_segment(point, a->position(), b->position());
            if (d < best_distance) {
                best_distance = d;
                best = Edge{a, b};
            }
        }
    }
    return best;
}

}  // namespace

Object* PassengerAutopilot::current_goal() const {
    // With a passenger aboard (the countdown runs) the drop-off comes first, whatever pick-up
    // spot may still stand somewhere.
    RunObjects& run = run_.get(*this);
    Object* dropoff = run.drop_off();
    if (UIManager::timercheck && dropoff) {
        return dropoff;
    }
    if (Object* spot = run.spot_point()) {
        return spot;
    }
    return dropoff;
}

void PassengerAutopilot::plan(const Object& goal) {
    give_up_junction();
    route_.clear();
    nodes_.clear();
    next_ = 0;
    std::vector<Object*> nodes;
    for (Object* o : engine().scene().objects()) {
        if (o->active() && o->get<LaneNode>()) {
            nodes.push_back(o);
        }
    }
    Vec3 here = object().position();
    std::optional<Edge> start = edge_at(nodes, here, flat(object().forward()).normalized());
    std::optional<Edge> end = edge_at(nodes, goal.position(), {});
    if (!start || !end) {
        route_.push_back(goal.position());
        return;
    }
    float goal_along = 0;
    float here_along = 0;
    distance_to_segment(goal.position(), end->from->position(), end->to->position(), &goal_along);
    distance_to_segment(here, start->from->position(), start->to->position(), &here_along);
    if (start->from == end->from && start->to == end->to && goal_along > here_along) {
        route_.push_back(goal.position());  // straight ahead in this lane
        return;
    }
    // Shortest way over the lanes from the end of this edge to the start of the goal's.
    std::map<Object*, float> cost{{start->to, 0.0f}};
    std::map<Object*, Object*> came_from;
    using Item = std::pair<float, Object*>;
    std::priority_queue<Item, std::vector<Item>, std::greater<>> open;
    open.push({0.0f, start->to});
    while (!open.empty()) {
        auto [c, node] = open.top();
        open.pop();
        if (node == end->from) {
            break;
        }
        if (c > cost[node]) {
            continue;
        }
        for (const ObjectRef& n : node->get<LaneNode>()->next) {
            Object* next = n.get();
            if (!next) {
                continue;
            }
            float step = c + distance(node->position(), next->position());
            auto it = cost.find(next);
            if (it == cost.end() || step < it->second) {
                cost[next] = step;
                came_from[next] = node;
                open.push({step, next});
            }
        }
    }
    std::vector<Object*> lane_nodes;
    for (Object* n = end->from; n; n = came_from.count(n) ? came_from[n] : nullptr) {
        lane_nodes.push_back(n);
        if (n == start->to) {
            break;
        }
    }
    std::reverse(lane_nodes.begin(), lane_nodes.end());
    for (Object* n : lane_nodes) {
        route_.push_back(n->position());
        nodes_.emplace_back(n);
    }
    route_.push_back(goal.position());
}

void PassengerAutopilot::on_disable() {
    give_up_junction();
}

void PassengerAutopilot::give_up_junction() {
    if (Object* j = held_.get()) {
        if (auto* junction = j->get<Junction>()) {
            junction->release(object());
        }
    }
    held_ = ObjectRef{};
}

bool PassengerAutopilot::exit_has_room(const Object& exit) const {
    Vec3 dir = flat(object().forward()).normalized();
    if (auto* lane = exit.get<LaneNode>(); lane && !lane->next.empty() && lane->next[0]) {
        dir = flat(lane->next[0]->position() - exit.position()).normalized();
    }
    // A car standing on that stretch is no further than 9 m along and 3 m aside from the exit.
    bool room = true;
    board_.get(*this).for_each_car_near(exit.position(), 12, [&](const Object& car) {
        Vec3 rel = flat(car.position() - exit.position());
        float along = rel.dot(dir);
        room = room && !(along > -3 && along < 9 && (rel - dir * along).length() < 3);
    });
    return room;
}

bool PassengerAutopilot::may_pass(size_t index) {
    if (index + 1 >= nodes_.size()) {
        return true;
    }
    Object* entry = nodes_[index].get();
    Object* exit = nodes_[index + 1].get();
    auto* lane = entry ? entry->get<LaneNode>() : nullptr;
    Junction* junction = lane && exit ? lane->crossing(*exit) : nullptr;
    if (!junction) {
        return true;
    }
    if (held_.get() == &junction->object() && junction->granted(object())) {
        return true;
    }
    if (!junction->request(object(), entry->position(), exit->position(), exit_has_room(*exit))) {
        return false;
    }
    held_ = &junction->object();
    held_exit_ = index + 1;
    return true;
}

float PassengerAutopilot::traffic_gap(float direction) const {
    Vec3 here = object().position();
    Vec3 ahead = flat(object().forward()).normalized() * direction;
    float gap = std::numeric_limits<float>::infinity();
    // Only cars within 25 m ahead and 4 m aside count: none further than 26 m off.
    board_.get(*this).for_each_car_near(here, 26, [&](const Object& car) {
        Vec3 rel = flat(car.position() - here);
        float along = rel.dot(ahead);
        // Wide enough for a long car turning across the lane, short of the oncoming lane.
        if (along > 0 && along < 25 && (rel - ahead * along).length() < 4.0f) {
            gap = std::min(gap, along);
        }
    });
    return gap;
}

void PassengerAutopilot::drive_race(CarController& car, const RaceDirector& race) {
    DrivingInput input;
    if (!race.started() || race.over()) {
        input.brake = 1;
        car.set_input(input);
        return;
    }
    if (route_.empty()) {
        for (const ObjectRef& w : race.waypoints) {
            if (Object* p = w.get()) {
                route_.push_back(p->position());
            }
        }
        start_ = object().position();
        next_ = 0;
    }
    if (route_.empty()) {
        return;
    }
    Vec3 here = object().position();
    Vec3 forward = flat(object().forward()).normalized();
    // On to the next waypoint once this one is close or behind.
    while (next_ + 1 < route_.size() && (distance(flat(here), flat(route_[next_])) < 10 ||
                                         flat(route_[next_] - here).dot(forward) < 0)) {
        ++next_;
    }
    float kmh = car.speed_kmh();
    float ms = kmh / 3.6f;
    // Aim a little further ahead the faster it goes, along the centre line.
    Vec3 from = next_ > 0 ? route_[next_ - 1] : start_;
    Vec3 to = route_[next_];
    Vec3 line = flat(to - from);
    Vec3 along = line.normalized();
    float t = flat(here - from).dot(along) + 8 + ms * 0.4f;
    Vec3 aim = t <= line.length() || next_ + 1 >= route_.size()
                   ? from + along * t
                   : to + flat(route_[next_ + 1] - to).normalized() * (t - line.length());
    // A rival close ahead is passed a lane to its side, or followed where there is no room.
    Vec3 side{along.z, 0, -along.x};
    float offset = 0;
    float follow = std::numeric_limits<float>::infinity();
    for (Object* rival : find_all_with_tag(names::tags::kEnemyVehicle)) {
        Vec3 rel = flat(rival->position() - here);
        float ahead_of_me = rel.dot(forward);
        float lateral = rel.dot(side);
        if (ahead_of_me < -6 || ahead_of_me > 40 || std::fabs(lateral) > 5.5f) {
            continue;
        }
        offset = lateral > 0 ? std::max(-6.0f, lateral - 5.5f) : std::min(6.0f, lateral + 5.5f);
        // Only where the road leaves no room to its side does it queue behind.
        if (ahead_of_me > 0 && ahead_of_me < 14 && std::fabs(lateral - offset) < 2.6f) {
            auto* racer = rival->get<RivalRacer>();
            follow = std::min(follow, racer ? racer->speed() - 1 : 0.0f);
        }
    }
    aim = aim + side * offset;
    Vec3 to_aim = flat(aim - here);
    float angle = rad_to_deg(std::atan2(forward.cross(to_aim).y, forward.dot(to_aim)));
    input.steer = std::clamp(angle / 25.0f, -1.0f, 1.0f);

    // The speed it can hold through the next bend, and how soon it must brake for it.
    float wanted = raceKmh / 3.6f;
    float ahead = distance(flat(here), flat(to));
    for (size_t k = next_; k + 1 < route_.size() && ahead < 150; ++k) {
        Vec3 in = flat(route_[k] - (k > 0 ? route_[k - 1] : start_)).normalized();
        Vec3 out = flat(route_[k + 1] - route_[k]).normalized();
        float turn = std::acos(std::clamp(in.dot(out), -1.0f, 1.0f));
        if (turn > 0.05f) {
            // Taken as an arc over about 40 m of road.
            float radius = 40 / turn;
            float corner = std::sqrt(raceGrip * radius);
            wanted = std::min(wanted, std::sqrt(corner * corner + 2 * 5.0f * ahead));
        }
        ahead += distance(flat(route_[k]), flat(route_[k + 1]));
    }
    float wanted_kmh = std::min(wanted, follow) * 3.6f;
    if (kmh < wanted_kmh - 1) {
        input.throttle = 1;
    } else if (kmh > wanted_kmh + 3) {
        input.brake = std::clamp((kmh - wanted_kmh) / 20.0f, 0.2f, 1.0f);
    }
    car.set_input(input);
}

void PassengerAutopilot::on_update() {
    auto* car = object().get<CarController>();
    if (!car || delta_time() <= 0) {
        return;
    }
    if (!race_checked_) {
        race_checked_ = true;
        race_ = nullptr;
        if (RaceDirector* director = race_director(engine())) {
            race_ = &director->object();
        }
    }
    if (Object* r = race_.get()) {
        if (auto* director = r->get<RaceDirector>()) {
            drive_race(*car, *director);
            return;
        }
    }
    DrivingInput input;
    Object* goal = current_goal();
    if (!goal) {
        input.brake = 1;
        car->set_input(input);
        return;
    }
    if (goal_.get() != goal) {
        goal_ = goal;
        start_ = object().position();
        plan(*goal);
    }
    Vec3 here = object().position();
    // Out of the junction on the far side: its way is free for the traffic again.
    if (held_ && held_exit_ < route_.size() && held_exit_ + 1 < route_.size()) {
        Vec3 out = flat(route_[held_exit_ + 1] - route_[held_exit_]).normalized();
        if (flat(here - route_[held_exit_]).dot(out) > 1) {
            give_up_junction();
        }
    }
    while (next_ + 1 < route_.size() && distance(flat(here), flat(route_[next_])) < 5 &&
           may_pass(next_)) {
        ++next_;
    }
    Vec3 target = route_[next_];
    Vec3 to_target = flat(target - here);
    // Steer for a point 8 m on along the line to the next route point, so the car keeps to
    // the middle of its lane rather than cutting towards a far point.
    Vec3 from = next_ > 0 ? route_[next_ - 1] : start_;
    Vec3 line = flat(target - from);
    Vec3 aim = target;
    if (line.length() > 1) {
        Vec3 along = line.normalized();
        float t = std::clamp(flat(here - from).dot(along) + 8.0f, 0.0f, line.length());
        aim = from + along * t;
    }
    Vec3 to_aim = flat(aim - here);
    Vec3 forward = flat(object().forward()).normalized();
    float angle = rad_to_deg(std::atan2(forward.cross(to_aim).y, forward.dot(to_aim)));
    input.steer = std::clamp(angle / 35.0f, -1.0f, 1.0f);

    float kmh = car->speed_kmh();
    float wanted = cruiseKmh;
    bool final_leg = next_ + 1 == route_.size();
    float left = to_target.length();
    if (final_leg) {
        // Ease in and come to a standstill on the goal.
        wanted = std::min(cruiseKmh, std::max(0.0f, (left - 0.5f) * 3.0f));
    } else if (std::fabs(angle) > 25 || left < 12) {
        wanted = turnKmh;
    }
    // Nearing a junction it asks for its way, and without it stops on the node before it.
    if (!final_leg && left < 25 && !may_pass(next_)) {
        wanted = std::min(wanted, std::max(0.0f, (left - 1.0f) * 2.5f));
    }
    float gap = traffic_gap(1);
    if (gap < 9) {
        wanted = 0;
    } else if (gap < 18) {
        wanted = std::min(wanted, (gap - 9) * 2.5f);
    }
    // Held still a while, by a traffic car waiting on this one or by a parked car the car
    // has run up against: back off a few metres and try again.
    double now = game_time();
    if (std::fabs(kmh) < 1 && (wanted > 3 || gap < 18)) {
        if (blocked_since_ < 0) {
            blocked_since_ = now;
        } else if (now - blocked_since_ > 3 && traffic_gap(-1) > 12) {
            backing_until_ = now + 1.5;
            blocked_since_ = -1;
        }
    } else {
        blocked_since_ = -1;
    }
    if (now < backing_until_) {
        input.throttle = -0.6f;
        input.steer = 0;
        car->set_input(input);
        return;
    }
    if (wanted <= 1.5f && std::fabs(kmh) < 3) {
        input.brake = 1;  // stand, and hold the car there
    } else if (kmh < wanted - 1) {
        input.throttle = std::clamp((wanted - kmh) / 10.0f, 0.25f, 1.0f);
    } else if (kmh > wanted + 2) {
        input.brake = std::clamp((kmh - wanted) / 12.0f, 0.2f, 1.0f);
    }
    car->set_input(input);
}

void register_passenger_autopilot(ComponentRegistry& registry) {
    registry.add<PassengerAutopilot>("PassengerAutopilot")
        .field("cruiseKmh", &PassengerAutopilot::cruiseKmh)
        .field("turnKmh", &PassengerAutopilot::turnKmh);
}

}  // namespace curbside
