// The floor of a driving frame: the game's own Bullet world, stepped directly from the state
// a game frame left it in. Nothing is rebuilt or copied, so the bodies, their shapes, the
// broadphase and its pair filter, the car's raycast vehicle and its box-query raycaster are
// the game's. A step is only what Bullet must be given to go on as the game would: the
// code-driven (kinematic) bodies moved on by the motion of their last game step, one
// stepSimulation (which runs the car's vehicle action: its rays, springs and tyres, with the
// engine force, brakes and steering the game last set), and a read of every manifold's
// deepest point, the least that contact reports need. Left out: everything the game does
// around the step (components, the UI, the autopilot's steering, writing poses back to the
// objects, contact events), which is the overhead the ratio shows.
#pragma once

#include <algorithm>
#include <vector>

#include "engine/core/engine.h"
#include "engine/physics/physics.h"
#include "engine/physics/physics_bullet.h"
#include "platform/headless/headless_app.h"

namespace curbside {

class BareStep {
  public:
    // Runs one more game frame to learn how the code-driven bodies move in a step, then
    // takes over the world as that frame left it.
    BareStep(Engine& engine, HeadlessApp& app) : world_(engine.subsystem<PhysicsWorld>().impl()) {
        std::vector<btTransform> before;
        std::vector<btCollisionObject*> moving;
        for (auto& b : world_.bodies) {
            if (b->body && b->in_world && b->kinematic) {
                moving.push_back(b->body.get());
            }
        }
        for (auto& c : world_.live_colliders()) {
            if (c->own && c->in_world && c->moved_by_code) {
                moving.push_back(c->own.get());
            }
        }
        for (btCollisionObject* o : moving) {
            before.push_back(o->getWorldTransform());
        }
        app.run_frame();
        for (size_t i = 0; i < moving.size(); ++i) {
            btTransform step = before[i].inverse() * moving[i]->getWorldTransform();
            if (!(step.getOrigin().fuzzyZero() && step.getRotation().getAngle() < 1e-6f)) {
                kinematic_.push_back({moving[i], step});
            }
        }
    }

    void step() {
        for (auto& [object, motion] : kinematic_) {
            object->setWorldTransform(object->getWorldTransform() * motion);
        }
        world_.world->stepSimulation(static_cast<btScalar>(PhysicsWorld::kStepSeconds), 0,
                                     static_cast<btScalar>(PhysicsWorld::kStepSeconds));
        btDispatcher& dispatcher = *world_.dispatcher;
        float deepest = 0;
        for (int i = 0; i < dispatcher.getNumManifolds(); ++i) {
            const btPersistentManifold* m = dispatcher.getManifoldByIndexInternal(i);
            for (int j = 0; j < m->getNumContacts(); ++j) {
                deepest =
                    std::min(deepest, static_cast<float>(m->getContactPoint(j).getDistance()));
            }
        }
        deepest_ = deepest;
    }

    size_t moving_bodies() const { return kinematic_.size(); }
    float deepest() const { return deepest_; }

  private:
    PhysicsWorld::Impl& world_;
    std::vector<std::pair<btCollisionObject*, btTransform>> kinematic_;
    float deepest_ = 0;
};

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
