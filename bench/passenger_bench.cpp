// One frame of the passenger run at its busiest (the city, the car, a segment and the full
// traffic, every component running) beside bare Bullet stepping the same bodies: the same
// shapes, the car as a dynamic body on its raycast wheels, the traffic cars as kinematic
// bodies moved each step, and the manifolds read for contacts.
#include <BulletDynamics/Vehicle/btRaycastVehicle.h>
#include <benchmark/benchmark.h>
#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "engine/core/engine.h"
#include "engine/physics/physics.h"
#include "engine/physics/vehicle.h"
#include "game_registry.h"
#include "passenger/traffic.h"
#include "platform/headless/headless_app.h"
#include "state/keys.h"
#include "state/progress_store.h"

namespace curbside {
namespace {

struct BusyRun {
    BusyRun()
        : store(ProgressStore::in_memory()),
          engine(EngineConfig{CURBSIDE_ASSETS_DIR, 5}),
          app(engine) {
        set_up_game(engine);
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

// The same colliders as bare Bullet objects, set up as a game with contact reports needs
// them: each body one compound of its solids about its centre of mass (the car, the traffic),
// static solids and triggers objects of their own, the car on a raycast vehicle with the
// same wheels, and every body, kinematic ones too, pairing with what it can touch, since a
// frozen or code-driven body still hears what it meets. Each step moves the traffic, steps
// the world and reads every manifold's deepest point, as contact events would.
struct BareWorld {
    btDefaultCollisionConfiguration config;
    btCollisionDispatcher dispatcher{&config};
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &config};
    btDefaultVehicleRaycaster raycaster{&world};
    btRaycastVehicle::btVehicleTuning tuning;
    std::unique_ptr<btRaycastVehicle> vehicle;
    std::vector<std::unique_ptr<btCollisionShape>> shapes;
    std::vector<std::unique_ptr<btCollisionObject>> objects;
    std::vector<btRigidBody*> kinematic;

    static std::unique_ptr<btCollisionShape> shape_of(const ShapeSpec& desc, Vec3 s) {
        switch (desc.kind) {
            case ShapeKind::Box:
                return std::make_unique<btBoxShape>(
                    btVector3(desc.size.x * s.x, desc.size.y * s.y, desc.size.z * s.z) * 0.5f);
            case ShapeKind::Sphere:
                return std::make_unique<btSphereShape>(desc.radius * s.x);
            case ShapeKind::Capsule:
                return std::make_unique<btCapsuleShape>(
                    desc.radius, std::max(0.0f, desc.height - 2 * desc.radius));
            case ShapeKind::Cylinder:
                return std::make_unique<btCylinderShape>(
                    btVector3(desc.radius, desc.height / 2, desc.radius));
        }
        return std::make_unique<btSphereShape>(0.5f);
    }
    static btTransform pose_of(const Object& o, Vec3 local_offset = {}) {
        Vec3 p = o.transform_point(local_offset);
        Quat q = o.rotation();
        return btTransform(btQuaternion(q.x, q.y, q.z, q.w), btVector3(p.x, p.y, p.z));
    }

    explicit BareWorld(Engine& engine) {
        world.setGravity({0, -9.81f, 0});
        world.setForceUpdateAllAabbs(false);
        std::vector<std::pair<Rigidbody*, std::vector<Collider*>>> bodies;
        for (Object* o : engine.scene().objects()) {
            if (!o->active()) {
                continue;
            }
            for (const auto& c : o->components()) {
                auto* collider = dynamic_cast<Collider*>(c.get());
                if (!collider || !collider->active_and_enabled()) {
                    continue;
                }
                Rigidbody* body = collider->attached_rigidbody();
                if (body && !collider->isTrigger) {
                    auto it = std::find_if(bodies.begin(), bodies.end(),
                                           [&](const auto& b) { return b.first == body; });
                    if (it == bodies.end()) {
                        bodies.push_back({body, {}});
                        it = bodies.end() - 1;
                    }
                    it->second.push_back(collider);
                    continue;
                }
                auto shape = shape_of(collider->shape_spec(), o->lossy_scale());
                std::unique_ptr<btCollisionObject> co;
                if (collider->isTrigger) {
                    co = std::make_unique<btCollisionObject>();
                    co->setCollisionShape(shape.get());
                    int flags = btCollisionObject::CF_NO_CONTACT_RESPONSE;
                    if (body) {
                        flags |= btCollisionObject::CF_KINEMATIC_OBJECT;
                        co->forceActivationState(DISABLE_DEACTIVATION);
                    }
                    co->setCollisionFlags(flags);
                } else {
                    co = std::make_unique<btRigidBody>(
                        btRigidBody::btRigidBodyConstructionInfo(0, nullptr, shape.get()));
                }
                co->setWorldTransform(pose_of(*o, collider->center));
                int group =
                    body ? btBroadphaseProxy::DefaultFilter : btBroadphaseProxy::StaticFilter;
                int mask = body ? btBroadphaseProxy::AllFilter
                                : btBroadphaseProxy::AllFilter ^ btBroadphaseProxy::StaticFilter;
                if (auto* rb = btRigidBody::upcast(co.get())) {
                    world.addRigidBody(rb, group, mask);
                } else {
                    world.addCollisionObject(co.get(), group, mask);
                }
                objects.push_back(std::move(co));
                shapes.push_back(std::move(shape));
            }
        }
        for (auto& [body, solids] : bodies) {
            Object& o = body->object();
            btVector3 com(body->centerOfMass.x, body->centerOfMass.y, body->centerOfMass.z);
            btTransform com_pose = pose_of(o) * btTransform(btQuaternion::getIdentity(), com);
            auto compound = std::make_unique<btCompoundShape>();
            for (Collider* c : solids) {
                shapes.push_back(shape_of(c->shape_spec(), c->object().lossy_scale()));
                compound->addChildShape(com_pose.inverse() * pose_of(c->object(), c->center),
                                        shapes.back().get());
            }
            bool is_kinematic = body->is_kinematic();
            float mass = is_kinematic ? 0 : body->mass;
            btVector3 inertia(0, 0, 0);
            if (!is_kinematic) {
                compound->calculateLocalInertia(mass, inertia);
            }
            auto rb = std::make_unique<btRigidBody>(
                btRigidBody::btRigidBodyConstructionInfo(mass, nullptr, compound.get(), inertia));
            rb->setWorldTransform(com_pose);
            if (is_kinematic) {
                rb->setCollisionFlags(rb->getCollisionFlags() |
                                      btCollisionObject::CF_KINEMATIC_OBJECT);
                kinematic.push_back(rb.get());
            }
            rb->setActivationState(DISABLE_DEACTIVATION);
            world.addRigidBody(rb.get(), btBroadphaseProxy::DefaultFilter,
                               btBroadphaseProxy::AllFilter);
            if (auto* car = o.get<CarController>(); car && !is_kinematic) {
                add_vehicle(*car, rb.get(), com);
            }
            shapes.push_back(std::move(compound));
            objects.push_back(std::move(rb));
        }
    }
    void add_vehicle(const CarController& car, btRigidBody* chassis, const btVector3& com) {
        tuning.m_suspensionStiffness = car.suspensionStiffness;
        tuning.m_suspensionCompression = car.suspensionCompression;
        tuning.m_suspensionDamping = car.suspensionDamping;
        tuning.m_maxSuspensionTravelCm = car.suspensionTravel * 100;
        tuning.m_frictionSlip = car.tyreGrip;
        tuning.m_maxSuspensionForce = chassis->getMass() * 9.81f * 3;
        vehicle = std::make_unique<btRaycastVehicle>(tuning, chassis, &raycaster);
        vehicle->setCoordinateSystem(0, 1, 2);
        float half = car.trackWidth * 0.5f;
        for (int i = 0; i < 4; ++i) {
            btVector3 at(i % 2 ? half : -half, car.wheelHeight + car.suspensionRestLength,
                         i < 2 ? car.frontAxle : car.rearAxle);
            vehicle->addWheel(at - com, {0, -1, 0}, {-1, 0, 0}, car.suspensionRestLength,
                              car.wheelRadius, tuning, i < 2);
        }
        world.addAction(vehicle.get());
    }
    // The deepest point of every touching manifold, as contact reports read them.
    float scan_contacts() {
        float deepest = 0;
        for (int i = 0; i < dispatcher.getNumManifolds(); ++i) {
            const btPersistentManifold* m = dispatcher.getManifoldByIndexInternal(i);
            for (int j = 0; j < m->getNumContacts(); ++j) {
                deepest = std::min(deepest, m->getContactPoint(j).getDistance());
            }
        }
        return deepest;
    }
    ~BareWorld() {
        if (vehicle) {
            world.removeAction(vehicle.get());
        }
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
            body->setWorldTransform(pose);
        }
        bare.world.stepSimulation(1.0f / 60, 0, 1.0f / 60);
        benchmark::DoNotOptimize(bare.scan_contacts());
    }
    state.counters["bodies"] = static_cast<double>(bare.objects.size());
}
BENCHMARK(BM_PassengerRunFrame_Baseline)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace curbside
