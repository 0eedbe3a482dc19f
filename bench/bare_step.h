// The floor of a driving frame: the game's own Bullet world, stepped directly and given, step
// by step, exactly what the game gave it. Nothing is rebuilt or copied, so the bodies, their
// shapes, the broadphase and its pair filter, the car's raycast vehicle and its box-query
// raycaster are the game's.
//
// How: from a set-up, the game plays the frames to be timed while Bullet's pre-step callback
// notes what the game changed in the world since the last step: the poses of the bodies and
// colliders it moved (the traffic, the barrier's boom, the triggers riding on bodies), the
// speeds and pushes it gave dynamic bodies (the tunnelling guard, the hill hold), wakings, and
// the car's engine force, brakes and steering. The same set-up is then run again, and the
// floor replays those changes before each stepSimulation (which runs the car's vehicle
// action: its rays, springs and tyres), then reads every manifold's deepest point, the least
// that contact reports need. So the floor's Bullet does the work the game's Bullet did, on
// the same path; the bench counts whether the replay started from the same state and ended
// on the same poses.
//
// Left out: everything the game does around the step (components, the UI, the autopilot and
// the traffic working out where to go, writing poses back to the objects, contact events),
// which is the overhead the ratio shows.
#pragma once

#include <algorithm>
#include <array>
#include <cstring>
#include <memory>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/core/engine.h"
#include "engine/physics/physics.h"
#include "engine/physics/physics_bullet.h"
#include "engine/physics/vehicle.h"
#include "platform/headless/headless_app.h"

namespace curbside {

// What the game changed in the world between two steps. Objects are named by their place in
// the world's collision-object array, which a set-up run twice lays out the same way.
struct StepChanges {
    struct Pose {
        int object;
        btTransform pose;
    };
    struct Speed {
        int object;
        btVector3 linear, angular;
    };
    struct Push {
        int object;
        btVector3 force, torque;  // beyond gravity
    };
    struct Wake {
        int object;
        int state;
        btScalar deactivation_time;
    };
    struct WheelInputs {
        btScalar engine_force, brake, steering;
        bool operator==(const WheelInputs&) const = default;
    };
    struct Wheels {
        int vehicle;
        std::vector<WheelInputs> inputs;
    };
    struct Join {
        int object;
        int group, mask;
    };
    // A body taken out of the world and put back (a traffic car starting its lane again):
    // Bullet's array order changes, so the same calls are made in the same order.
    std::vector<int> left;
    std::vector<Join> joined;
    std::vector<Pose> poses;
    std::vector<Speed> speeds;
    std::vector<Push> pushes;
    std::vector<Wake> wakes;
    std::vector<Wheels> wheels;
};

// The game's world as the floor sees it: its collision objects in array order, and the
// raycast vehicles of the scene's cars.
struct WorldView {
    explicit WorldView(Engine& engine) : world(*engine.subsystem<PhysicsWorld>().impl().world) {
        const btCollisionObjectArray& array = world.getCollisionObjectArray();
        for (int i = 0; i < array.size(); ++i) {
            objects.push_back(array[i]);
        }
        for (Object* o : engine.scene().objects()) {
            if (auto* car = o->get<CarController>(); car && car->bullet_vehicle()) {
                vehicles.push_back(car->bullet_vehicle());
            }
        }
    }
    static bool dynamic(const btCollisionObject& o) {
        return btRigidBody::upcast(&o) && !o.isStaticOrKinematicObject();
    }
    static std::vector<StepChanges::WheelInputs> inputs(const btRaycastVehicle& v) {
        std::vector<StepChanges::WheelInputs> out;
        for (int i = 0; i < v.getNumWheels(); ++i) {
            const btWheelInfo& w = v.getWheelInfo(i);
            out.push_back({w.m_engineForce, w.m_brake, w.m_steering});
        }
        return out;
    }
    // Every object's pose, in the order of the objects at the start, to tell two states apart.
    std::vector<btTransform> poses() const {
        std::vector<btTransform> out;
        for (const btCollisionObject* o : objects) {
            out.push_back(o->getWorldTransform());
        }
        return out;
    }
    btDiscreteDynamicsWorld& world;
    std::vector<btCollisionObject*> objects;
    std::vector<btRaycastVehicle*> vehicles;
};

inline bool same_bits(const btTransform& a, const btTransform& b) {
    return std::memcmp(&a, &b, sizeof a) == 0;
}
inline bool same_bits(const btVector3& a, const btVector3& b) {
    return std::memcmp(&a, &b, 3 * sizeof(btScalar)) == 0;
}

// The game's next frames, as Bullet saw them step by step.
class StepRecording {
  public:
    // Plays `frames` game frames from the engine's present state.
    StepRecording(Engine& engine, HeadlessApp& app, int frames) : view_(engine) {
        start_ = view_.poses();
        for (size_t i = 0; i < view_.objects.size(); ++i) {
            index_[view_.objects[i]] = static_cast<int>(i);
            order_.push_back(static_cast<int>(i));
            start_flags_.push_back(view_.objects[i]->getCollisionFlags());
        }
        see_all();
        view_.world.setInternalTickCallback(&StepRecording::before_step, this, true);
        view_.world.setInternalTickCallback(&StepRecording::after_step, this, false);
        app.run_frames(frames);
        view_.world.setInternalTickCallback(nullptr, nullptr, true);
        view_.world.setInternalTickCallback(nullptr, nullptr, false);
        end_ = view_.poses();
    }

    const std::vector<StepChanges>& steps() const { return steps_; }
    const std::vector<btTransform>& start() const { return start_; }
    const std::vector<int>& start_flags() const { return start_flags_; }
    const std::vector<btTransform>& end() const { return end_; }
    // False when the game added or removed a collision object: the steps stop there.
    bool whole() const { return whole_; }

  private:
    static void before_step(btDynamicsWorld* world, btScalar) {
        static_cast<StepRecording*>(world->getWorldUserInfo())->note_changes();
    }
    static void after_step(btDynamicsWorld* world, btScalar) {
        auto* self = static_cast<StepRecording*>(world->getWorldUserInfo());
        if (self->whole_) {
            self->see_all();
        }
    }

    // Bullet's array as indices into the objects at the start; false if the game added an
    // object of its own.
    bool read_order(std::vector<int>& order) const {
        const btCollisionObjectArray& array = view_.world.getCollisionObjectArray();
        order.clear();
        for (int i = 0; i < array.size(); ++i) {
            auto found = index_.find(array[i]);
            if (found == index_.end()) {
                return false;
            }
            order.push_back(found->second);
        }
        return true;
    }

    // Finds which objects left the world and came back, in which order, to turn the order
    // before into the order now; Bullet swaps the last object into a removed one's place and
    // puts a new one last.
    bool explain(const std::vector<int>& now, StepChanges& c) const {
        for (size_t k = now.size() + 1; k-- > 0;) {
            std::vector<int> order = order_;
            std::vector<int> left;
            for (int o : order_) {
                if (std::find(now.begin(), now.end(), o) == now.end()) {
                    left.push_back(o);
                }
            }
            for (size_t i = k; i < now.size(); ++i) {
                if (std::find(order_.begin(), order_.end(), now[i]) != order_.end()) {
                    left.push_back(now[i]);
                }
            }
            for (int o : left) {
                auto at = std::find(order.begin(), order.end(), o);
                *at = order.back();
                order.pop_back();
            }
            order.insert(order.end(), now.begin() + static_cast<long>(k), now.end());
            if (order == now) {
                c.left = left;
                for (size_t i = k; i < now.size(); ++i) {
                    const btBroadphaseProxy* proxy = view_.objects[now[i]]->getBroadphaseHandle();
                    c.joined.push_back(
                        {now[i], proxy->m_collisionFilterGroup, proxy->m_collisionFilterMask});
                }
                return true;
            }
        }
        return false;
    }

    // What Bullet holds after a step: what the game changes next is told from it.
    void see_all() {
        seen_.clear();
        for (const btCollisionObject* o : view_.objects) {
            Seen s{
                o->getWorldTransform(), {}, {}, o->getActivationState(), o->getDeactivationTime()};
            if (const btRigidBody* rb = btRigidBody::upcast(o)) {
                s.linear = rb->getLinearVelocity();
                s.angular = rb->getAngularVelocity();
            }
            seen_.push_back(s);
        }
        wheels_seen_.clear();
        for (const btRaycastVehicle* v : view_.vehicles) {
            wheels_seen_.push_back(WorldView::inputs(*v));
        }
    }

    void note_changes() {
        if (!whole_) {
            return;
        }
        StepChanges c;
        std::vector<int> now;
        if (!read_order(now) || (now != order_ && !explain(now, c))) {
            whole_ = false;
            return;
        }
        order_ = std::move(now);
        for (int i : order_) {
            const btCollisionObject& o = *view_.objects[i];
            const Seen& s = seen_[i];
            int index = i;
            if (WorldView::dynamic(o)) {
                const btRigidBody& rb = *btRigidBody::upcast(&o);
                if (!same_bits(rb.getLinearVelocity(), s.linear) ||
                    !same_bits(rb.getAngularVelocity(), s.angular)) {
                    c.speeds.push_back({index, rb.getLinearVelocity(), rb.getAngularVelocity()});
                }
                // Bullet has just added gravity, as it will in the floor's step.
                btVector3 gravity = rb.getGravity() * (btScalar(1) / rb.getInvMass());
                if (!same_bits(rb.getTotalForce(), gravity) || !rb.getTotalTorque().fuzzyZero()) {
                    c.pushes.push_back({index, rb.getTotalForce() - gravity, rb.getTotalTorque()});
                }
            } else if (!same_bits(o.getWorldTransform(), s.pose)) {
                c.poses.push_back({index, o.getWorldTransform()});
            }
            if (o.getActivationState() != s.state ||
                o.getDeactivationTime() != s.deactivation_time) {
                c.wakes.push_back({index, o.getActivationState(), o.getDeactivationTime()});
            }
        }
        for (size_t v = 0; v < view_.vehicles.size(); ++v) {
            auto inputs = WorldView::inputs(*view_.vehicles[v]);
            if (inputs != wheels_seen_[v]) {
                c.wheels.push_back({static_cast<int>(v), std::move(inputs)});
            }
        }
        steps_.push_back(std::move(c));
    }

    struct Seen {
        btTransform pose;
        btVector3 linear, angular;
        int state;
        btScalar deactivation_time;
    };
    WorldView view_;
    std::vector<Seen> seen_;
    std::vector<std::vector<StepChanges::WheelInputs>> wheels_seen_;
    std::vector<StepChanges> steps_;
    std::unordered_map<const btCollisionObject*, int> index_;
    std::vector<int> order_;
    std::vector<int> start_flags_;
    std::vector<btTransform> start_, end_;
    bool whole_ = true;
};

// How many of a floor's stretches followed the game's path bit for bit, for its counter.
struct PathTally {
    int stretches = 0;
    int same = 0;
    double share() const { return stretches ? static_cast<double>(same) / stretches : 0; }
};

class BareStep {
  public:
    // Takes over the world, which must be in the state the recording started from.
    BareStep(Engine& engine, std::shared_ptr<const StepRecording> recording, PathTally& tally)
        : view_(engine), recording_(std::move(recording)), tally_(tally) {
        same_start_ = match_objects();
    }

    void step() {
        const std::vector<StepChanges>& steps = recording_->steps();
        if (next_ < steps.size()) {
            replay(steps[next_]);
        }
        ++next_;
        view_.world.stepSimulation(static_cast<btScalar>(PhysicsWorld::kStepSeconds), 0,
                                   static_cast<btScalar>(PhysicsWorld::kStepSeconds));
        btDispatcher& dispatcher = *view_.world.getDispatcher();
        float deepest = 0;
        for (int i = 0; i < dispatcher.getNumManifolds(); ++i) {
            const btPersistentManifold* m = dispatcher.getManifoldByIndexInternal(i);
            for (int j = 0; j < m->getNumContacts(); ++j) {
                deepest =
                    std::min(deepest, static_cast<float>(m->getContactPoint(j).getDistance()));
            }
        }
        deepest_ = deepest;
        if (next_ == steps.size()) {
            same_end_ = view_.poses() == recording_->end();
            ++tally_.stretches;
            tally_.same += same_path() ? 1 : 0;
        }
    }

    size_t replayed_steps() const { return recording_->steps().size(); }
    // The floor started from the game's state and ended on the game's poses, bit for bit:
    // then its Bullet did just the game's work.
    bool same_path() const { return same_end_ && same_path_so_far(); }
    bool same_path_so_far() const { return same_start_ && recording_->whole(); }
    float deepest() const { return deepest_; }

  private:
    // A set-up run twice builds the same world, but the traffic may come into Bullet's array
    // in another order: each recorded object is found again by its pose (a moving object's
    // is its own). False when some object has no twin.
    bool match_objects() {
        const std::vector<btTransform>& then = recording_->start();
        std::vector<btCollisionObject*> now = view_.objects;
        if (now.size() != then.size()) {
            return false;
        }
        std::vector<bool> taken(now.size(), false);
        std::vector<btCollisionObject*> twins(then.size(), nullptr);
        for (size_t i = 0; i < then.size(); ++i) {
            if (!taken[i] && same_bits(now[i]->getWorldTransform(), then[i])) {
                twins[i] = now[i];
                taken[i] = true;
                continue;
            }
            for (size_t j = 0; j < now.size(); ++j) {
                if (!taken[j] && same_bits(now[j]->getWorldTransform(), then[i])) {
                    twins[i] = now[j];
                    taken[j] = true;
                    break;
                }
            }
        }
        // What is left stood somewhere else before its first step (a traffic car that the
        // game places again at its next move): the nearest of its kind.
        for (size_t i = 0; i < then.size(); ++i) {
            if (twins[i]) {
                continue;
            }
            int kind = recording_->start_flags()[i];
            btScalar nearest = BT_LARGE_FLOAT;
            size_t best = now.size();
            for (size_t j = 0; j < now.size(); ++j) {
                btScalar d = now[j]->getWorldTransform().getOrigin().distance2(then[i].getOrigin());
                if (!taken[j] && now[j]->getCollisionFlags() == kind && d < nearest) {
                    nearest = d;
                    best = j;
                }
            }
            if (best == now.size()) {
                return false;
            }
            twins[i] = now[best];
            taken[best] = true;
        }
        view_.objects = std::move(twins);
        return true;
    }

    void replay(const StepChanges& c) {
        for (int o : c.left) {
            view_.world.removeCollisionObject(view_.objects[o]);
        }
        for (const auto& j : c.joined) {
            if (btRigidBody* rb = btRigidBody::upcast(view_.objects[j.object])) {
                view_.world.addRigidBody(rb, j.group, j.mask);
            } else {
                view_.world.addCollisionObject(view_.objects[j.object], j.group, j.mask);
            }
        }
        for (const auto& p : c.poses) {
            view_.objects[p.object]->setWorldTransform(p.pose);
        }
        for (const auto& s : c.speeds) {
            btRigidBody* rb = btRigidBody::upcast(view_.objects[s.object]);
            rb->setLinearVelocity(s.linear);
            rb->setAngularVelocity(s.angular);
        }
        for (const auto& p : c.pushes) {
            btRigidBody* rb = btRigidBody::upcast(view_.objects[p.object]);
            rb->applyCentralForce(p.force);
            rb->applyTorque(p.torque);
        }
        for (const auto& w : c.wakes) {
            view_.objects[w.object]->forceActivationState(w.state);
            view_.objects[w.object]->setDeactivationTime(w.deactivation_time);
        }
        for (const auto& w : c.wheels) {
            btRaycastVehicle& v = *view_.vehicles[w.vehicle];
            for (size_t i = 0; i < w.inputs.size(); ++i) {
                btWheelInfo& wheel = v.getWheelInfo(static_cast<int>(i));
                wheel.m_engineForce = w.inputs[i].engine_force;
                wheel.m_brake = w.inputs[i].brake;
                wheel.m_steering = w.inputs[i].steering;
            }
        }
    }

    WorldView view_;
    std::shared_ptr<const StepRecording> recording_;
    PathTally& tally_;
    size_t next_ = 0;
    bool same_start_ = false, same_end_ = false;
    float deepest_ = 0;
};

// Brings the engine to the floor's starting state: the set-up runs once to record the game's
// next `frames` frames, and once more to hand the world over in the state they started from.
// A few tries are made for a recording in which the game neither adds nor removes a body (a
// traffic car leaving the city and another coming in), which the floor cannot copy.
template <class SetUp>
std::unique_ptr<BareStep> bare_step_after(SetUp&& set_up, Engine& engine, HeadlessApp& app,
                                          int frames, PathTally& tally) {
    std::unique_ptr<BareStep> bare;
    for (int tries = 0; tries < 4 && !(bare && bare->same_path_so_far()); ++tries) {
        set_up();
        auto recording = std::make_shared<const StepRecording>(engine, app, frames);
        set_up();
        bare = std::make_unique<BareStep>(engine, std::move(recording), tally);
    }
    return bare;
}

// Runs a driving benchmark in stretches of `stretch` frames, each from the same state: the
// set-up (untimed) loads the level and starts the drive, then the frames are timed. A long
// run thus never drives off the course or into the end of a level.
template <class SetUp, class Frame>
void in_stretches(benchmark::State& state, int stretch, SetUp&& set_up, Frame&& frame) {
    set_up();
    int left = stretch;
    for (auto _ : state) {
        if (left == 0) {
            state.PauseTiming();
            set_up();
            left = stretch;
            state.ResumeTiming();
        }
        frame();
        --left;
    }
}

}  // namespace curbside
