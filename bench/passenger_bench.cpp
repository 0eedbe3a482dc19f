// One frame of the passenger run at its busiest (the city, the car, a segment and the full
// traffic, every component running) beside bare Bullet stepping the same bodies: the same
// shapes, the car as a dynamic body, the traffic cars as kinematic bodies moved each step.
#include <benchmark/benchmark.h>
#include <btBulletDynamicsCommon.h>

#include <memory>
#include <vector>

#include "game_registry.h"
#include "passenger/traffic.h"
#include "platform/engine.h"
#include "platform/headless/headless_app.h"
#include "platform/physics.h"
#include "state/keys.h"
#include "state/progress_store.h"

namespace curbside {
namespace {

struct BusyRun {
    BusyRun()
        : store(ProgressStore::in_memory()),
          engine(EngineConfig{CURBSIDE_ASSETS_DIR, 5}),
          app(engine) {
        register_all_components(engine.components());
        engine.provide<ProgressStore>(store.get());
        store->write(keys::kLevelno, 3);
        if (auto error = engine.load_scene_now("GamePlayss")) {
            std::fprintf(stderr, "%s\n", error->c_str());
            std::abort();
        }
        app.run_frames(120);  // the traffic has filled up and is driving
    }
    size_t traffic() const { return engine.scene().count_with_tag("TrafficCar"); }
    std::unique_ptr<ProgressStore> store;
    Engine engine;
    HeadlessApp app;
};

void BM_PassengerRunFrame(benchmark::State& state) {
    BusyRun run;
    for (auto _ : state) {
        run.app.run_frame();
    }
    state.counters["traffic"] = static_cast<double>(run.traffic());
}
BENCHMARK(BM_PassengerRunFrame)->Unit(benchmark::kMicrosecond);

// The same colliders, as bare Bullet objects.
struct BareWorld {
    btDefaultCollisionConfiguration config;
    btCollisionDispatcher dispatcher{&config};
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &config};
    std::vector<std::unique_ptr<btCollisionShape>> shapes;
    std::vector<std::unique_ptr<btDefaultMotionState>> states;
    std::vector<std::unique_ptr<btCollisionObject>> objects;
    std::vector<btRigidBody*> kinematic;

    static std::unique_ptr<btCollisionShape> shape_of(const ShapeSpec& spec, Vec3 s) {
        switch (spec.kind) {
            case ShapeKind::Box:
                return std::make_unique<btBoxShape>(
                    btVector3(spec.size.x * s.x, spec.size.y * s.y, spec.size.z * s.z) * 0.5f);
            case ShapeKind::Sphere:
                return std::make_unique<btSphereShape>(spec.radius * s.x);
            case ShapeKind::Capsule:
                return std::make_unique<btCapsuleShape>(
                    spec.radius, std::max(0.0f, spec.height - 2 * spec.radius));
            case ShapeKind::Cylinder:
                return std::make_unique<btCylinderShape>(
                    btVector3(spec.radius, spec.height / 2, spec.radius));
        }
        return std::make_unique<btSphereShape>(0.5f);
    }

    explicit BareWorld(Engine& engine) {
        world.setGravity({0, -9.81f, 0});
        world.setForceUpdateAllAabbs(false);
        for (Object* o : engine.scene().objects()) {
            if (!o->active()) {
                continue;
            }
            for (const auto& c : o->components()) {
                auto* collider = dynamic_cast<Collider*>(c.get());
                if (!collider || !collider->active_and_enabled()) {
                    continue;
                }
                Vec3 p = o->position();
                Quat q = o->rotation();
                btTransform pose(btQuaternion(q.x, q.y, q.z, q.w), btVector3(p.x, p.y, p.z));
                auto shape = shape_of(collider->shape_spec(), o->lossy_scale());
                Rigidbody* body = collider->attached_rigidbody();
                if (body) {
                    float mass = body->is_kinematic() ? 0 : body->mass;
                    btVector3 inertia(0, 0, 0);
                    if (mass > 0) {
                        shape->calculateLocalInertia(mass, inertia);
                    }
                    auto state = std::make_unique<btDefaultMotionState>(pose);
                    auto rb =
                        std::make_unique<btRigidBody>(mass, state.get(), shape.get(), inertia);
                    if (body->is_kinematic()) {
                        rb->setCollisionFlags(rb->getCollisionFlags() |
                                              btCollisionObject::CF_KINEMATIC_OBJECT);
                        rb->setActivationState(DISABLE_DEACTIVATION);
                        kinematic.push_back(rb.get());
                    }
                    if (collider->isTrigger) {
                        rb->setCollisionFlags(rb->getCollisionFlags() |
                                              btCollisionObject::CF_NO_CONTACT_RESPONSE);
                    }
                    world.addRigidBody(rb.get());
                    states.push_back(std::move(state));
                    objects.push_back(std::move(rb));
                } else {
                    auto co = std::make_unique<btCollisionObject>();
                    co->setCollisionShape(shape.get());
                    co->setWorldTransform(pose);
                    if (collider->isTrigger) {
                        co->setCollisionFlags(co->getCollisionFlags() |
                                              btCollisionObject::CF_NO_CONTACT_RESPONSE);
                    }
                    world.addCollisionObject(
                        co.get(), btBroadphaseProxy::StaticFilter,
                        btBroadphaseProxy::AllFilter ^ btBroadphaseProxy::StaticFilter);
                    objects.push_back(std::move(co));
                }
                shapes.push_back(std::move(shape));
            }
        }
    }
    ~BareWorld() {
        for (auto& o : objects) {
            world.removeCollisionObject(o.get());
        }
    }
};

void BM_PassengerRunFrame_Baseline(benchmark::State& state) {
    BusyRun run;
    BareWorld bare(run.engine);
    float t = 0;
    for (auto _ : state) {
        t += 1.0f / 60;
        for (btRigidBody* body : bare.kinematic) {
            btTransform pose = body->getWorldTransform();
            pose.setOrigin(pose.getOrigin() + btVector3(0, 0, 0.15f * std::sin(t)));
            body->getMotionState()->setWorldTransform(pose);
        }
        bare.world.stepSimulation(1.0f / 60, 0);
    }
    state.counters["bodies"] = static_cast<double>(bare.objects.size());
}
BENCHMARK(BM_PassengerRunFrame_Baseline)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace curbside
