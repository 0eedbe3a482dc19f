// One frame of a parking level's physics through our engine (step, contact events, the car's
// controller, the components' frame) beside bare Bullet stepping the same bodies: the car on
// its raycast vehicle, 5 crates and 500 static props around a ground box.
#include <BulletDynamics/Vehicle/btRaycastVehicle.h>
#include <benchmark/benchmark.h>
#include <btBulletDynamicsCommon.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/engine_setup.h"
#include "engine/physics/physics.h"
#include "engine/physics/vehicle.h"
#include "engine/scene/scene_library.h"

namespace {

using namespace curbside;

constexpr float kStep = 1.0f / 60;
constexpr int kCrates = 5;
constexpr int kProps = 500;
constexpr float kThrottle = 0.35f;
constexpr float kSteer = 1.0f;

// The props stand on a 4 m grid around an open square where the car drives in circles.
std::vector<btVector3> prop_places() {
    std::vector<btVector3> out;
    for (int i = -15; i <= 15 && out.size() < kProps; ++i) {
        for (int j = -15; j <= 15 && out.size() < kProps; ++j) {
            if (std::abs(i) > 4 || std::abs(j) > 4) {
                out.emplace_back(i * 4.0f, 0.25f, j * 4.0f);
            }
        }
    }
    return out;
}

btVector3 crate_place(int i) {
    return {-12.0f + i * 3.0f, 0.5f, 14};
}

std::string v3(const btVector3& v) {
    return "[" + std::to_string(v.x()) + ", " + std::to_string(v.y()) + ", " +
           std::to_string(v.z()) + "]";
}

struct EngineLevel {
    EngineLevel() : engine(EngineConfig{CURBSIDE_ASSETS_DIR, 1}) {
        set_up_engine(engine);
        std::string objects = R"({"name": "Ground", "position": [0, -0.5, 0],
            "components": [{"type": "BoxCollider", "fields": {"size": [200, 1, 200]}}]})";
        for (const btVector3& p : prop_places()) {
            objects +=
                R"(, {"name": "Cone", "position": )" + v3(p) +
                R"(, "components": [{"type": "BoxCollider", "fields": {"size": [0.5, 0.5, 0.5]}}]})";
        }
        for (int i = 0; i < kCrates; ++i) {
            objects += R"(, {"name": "Crate", "position": )" + v3(crate_place(i)) +
                       R"(, "components": [{"type": "Rigidbody", "fields": {"mass": 20}},
                                         {"type": "BoxCollider"}]})";
        }
        objects += R"(, {"template": "cars/hatchback", "name": "Car", "position": [0, 0, 0]})";
        auto parsed = engine.library().parse_scene(
            "bench", "bench.json", R"({"format": 1, "objects": [)" + objects + "]}");
        if (auto* error = std::get_if<std::string>(&parsed)) {
            throw std::runtime_error(*error);
        }
        engine.load_scene_def(*std::get<std::shared_ptr<const SceneDef>>(parsed));
        engine.scene().find_named("Car")->get<CarController>()->set_input(
            {kThrottle, 0, kSteer, false});
    }
    Engine engine;
};

// The same bodies in a bare Bullet world: every body a compound, as our engine builds them.
struct BareLevel {
    BareLevel()
        : dispatcher(&configuration),
          world(&dispatcher, &broadphase, &solver, &configuration),
          raycaster(&world) {
        world.setGravity({0, -9.81f, 0});
        world.setForceUpdateAllAabbs(false);
        add_static(btVector3(100, 0.5f, 100), btVector3(0, -0.5f, 0));
        for (const btVector3& p : prop_places()) {
            add_static(btVector3(0.25f, 0.25f, 0.25f), p);
        }
        for (int i = 0; i < kCrates; ++i) {
            add_body(20, {{btVector3(0.5f, 0.5f, 0.5f), btVector3(0, 0, 0)}}, crate_place(i));
        }
        // The hatchback: chassis and cabin about its centre of mass 0.45 m up.
        btVector3 com(0, 0.45f, 0.1f);
        btRigidBody* car =
            add_body(1200,
                     {{btVector3(0.9f, 0.3f, 2.05f), btVector3(0, 0.6f, 0) - com},
                      {btVector3(0.8f, 0.25f, 1.1f), btVector3(0, 1.15f, -0.25f) - com}},
                     com);
        car->setActivationState(DISABLE_DEACTIVATION);
        car->setDamping(0, 0.1f);
        btRaycastVehicle::btVehicleTuning tuning;
        tuning.m_suspensionStiffness = 28;
        tuning.m_suspensionCompression = 2.4f;
        tuning.m_suspensionDamping = 3.2f;
        tuning.m_maxSuspensionTravelCm = 15;
        tuning.m_frictionSlip = 2.2f;
        tuning.m_maxSuspensionForce = 1200 * 9.81f * 3;
        vehicle = std::make_unique<btRaycastVehicle>(tuning, car, &raycaster);
        vehicle->setCoordinateSystem(0, 1, 2);
        for (int i = 0; i < 4; ++i) {
            btVector3 at(i % 2 ? 0.775f : -0.775f, 0.26f + 0.2f, i < 2 ? 1.35f : -1.35f);
            vehicle->addWheel(at - com, {0, -1, 0}, {-1, 0, 0}, 0.2f, 0.34f, tuning, i < 2);
        }
        world.addAction(vehicle.get());
    }
    ~BareLevel() {
        world.removeAction(vehicle.get());
        for (auto& b : bodies) {
            world.removeRigidBody(b.get());
        }
    }

    void add_static(const btVector3& half, const btVector3& at) {
        shapes.push_back(std::make_unique<btBoxShape>(half));
        btRigidBody::btRigidBodyConstructionInfo info(0, nullptr, shapes.back().get());
        bodies.push_back(std::make_unique<btRigidBody>(info));
        bodies.back()->setWorldTransform(btTransform(btQuaternion::getIdentity(), at));
        world.addRigidBody(bodies.back().get(), 2, 1);
    }

    btRigidBody* add_body(float mass, std::vector<std::pair<btVector3, btVector3>> boxes,
                          const btVector3& at) {
        auto compound = std::make_unique<btCompoundShape>();
        for (auto& [half, offset] : boxes) {
            shapes.push_back(std::make_unique<btBoxShape>(half));
            compound->addChildShape(btTransform(btQuaternion::getIdentity(), offset),
                                    shapes.back().get());
        }
        btVector3 inertia;
        compound->calculateLocalInertia(mass, inertia);
        btRigidBody::btRigidBodyConstructionInfo info(mass, nullptr, compound.get(), inertia);
        shapes.push_back(std::move(compound));
        bodies.push_back(std::make_unique<btRigidBody>(info));
        bodies.back()->setWorldTransform(btTransform(btQuaternion::getIdentity(), at));
        world.addRigidBody(bodies.back().get(), 1, 3);
        return bodies.back().get();
    }

    void step() {
        for (int i = 0; i < 2; ++i) {
            vehicle->setSteeringValue(0.6f, i);
            vehicle->applyEngineForce(5600 * kThrottle * 0.5f, i);
        }
        world.stepSimulation(kStep, 0, kStep);
    }

    btDefaultCollisionConfiguration configuration;
    btCollisionDispatcher dispatcher;
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    btDiscreteDynamicsWorld world;
    btDefaultVehicleRaycaster raycaster;
    std::unique_ptr<btRaycastVehicle> vehicle;
    std::vector<std::unique_ptr<btCollisionShape>> shapes;
    std::vector<std::unique_ptr<btRigidBody>> bodies;
};

void BM_PhysicsFrame(benchmark::State& state) {
    EngineLevel level;
    for (int i = 0; i < 120; ++i) {
        level.engine.frame(kStep);  // the crates settle, the car gets going
    }
    for (auto _ : state) {
        level.engine.frame(kStep);
    }
}
BENCHMARK(BM_PhysicsFrame);

void BM_PhysicsFrame_Baseline(benchmark::State& state) {
    BareLevel level;
    for (int i = 0; i < 120; ++i) {
        level.step();
    }
    for (auto _ : state) {
        level.step();
    }
}
BENCHMARK(BM_PhysicsFrame_Baseline);

}  // namespace
