// The parking run's costs beside their floors, measured in the same run:
//   one frame of the heaviest layout (car, HUD, props) against bare Bullet stepping the same
//   bodies, and a level load (scene, layout, car) against parsing the same JSON files bare.
#include <benchmark/benchmark.h>
#include <btBulletDynamicsCommon.h>

#include <fstream>
#include <memory>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/object.h"
#include "engine/physics/physics.h"
#include "game_registry.h"
#include "platform/headless/headless_app.h"
#include "state/progress_store.h"

namespace curbside {
namespace {

constexpr int kHeaviestLevel = 30;

struct ParkingLevel {
    ParkingLevel()
        : store(ProgressStore::in_memory()), engine(EngineConfig{CURBSIDE_ASSETS_DIR, 1}) {
        set_up_game(engine);
        engine.provide<ProgressStore>(store.get());
        store->write("Levelno", kHeaviestLevel);
        if (auto error = engine.load_scene_now("gameplay")) {
            std::fprintf(stderr, "%s\n", error->c_str());
            std::abort();
        }
    }
    std::unique_ptr<ProgressStore> store;
    Engine engine;
};

void BM_ParkingFrame(benchmark::State& state) {
    ParkingLevel level;
    HeadlessApp app(level.engine);
    app.run_frames(30);  // started, settled, the mission typing
    for (auto _ : state) {
        app.run_frame();
    }
}
BENCHMARK(BM_ParkingFrame);

// The same boxes in a bare Bullet world: the layout's static colliders and the car's body,
// with a raycast vehicle of four wheels holding the car up as the game's does.
void BM_ParkingFrame_Baseline(benchmark::State& state) {
    ParkingLevel level;
    HeadlessApp(level.engine).run_frames(30);
    btDefaultCollisionConfiguration config;
    btCollisionDispatcher dispatcher(&config);
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    btDiscreteDynamicsWorld world(&dispatcher, &broadphase, &solver, &config);
    world.setGravity({0, -9.81f, 0});
    std::vector<std::unique_ptr<btCollisionShape>> shapes;
    std::vector<std::unique_ptr<btCollisionObject>> objects;
    btRigidBody* car_body = nullptr;
    for (Object* o : level.engine.scene().objects()) {
        auto* box = o->active() ? o->get<BoxCollider>() : nullptr;
        if (!box) {
            continue;
        }
        Vec3 half = box->size.scaled(o->lossy_scale()) * 0.5f;
        shapes.push_back(std::make_unique<btBoxShape>(btVector3(half.x, half.y, half.z)));
        Vec3 p = o->transform_point(box->center);
        Quat q = o->rotation();
        btTransform pose(btQuaternion(q.x, q.y, q.z, q.w), btVector3(p.x, p.y, p.z));
        bool dynamic = box->attached_rigidbody() != nullptr;
        if (box->isTrigger) {
            auto ghost = std::make_unique<btCollisionObject>();
            ghost->setCollisionShape(shapes.back().get());
            ghost->setWorldTransform(pose);
            ghost->setCollisionFlags(btCollisionObject::CF_NO_CONTACT_RESPONSE |
                                     btCollisionObject::CF_STATIC_OBJECT);
            world.addCollisionObject(ghost.get());
            objects.push_back(std::move(ghost));
            continue;
        }
        float mass = dynamic ? 1000.0f : 0.0f;
        btVector3 inertia(0, 0, 0);
        if (dynamic) {
            shapes.back()->calculateLocalInertia(mass, inertia);
        }
        auto motion = new btDefaultMotionState(pose);  // owned by the body below
        auto body = std::make_unique<btRigidBody>(
            btRigidBody::btRigidBodyConstructionInfo(mass, motion, shapes.back().get(), inertia));
        if (dynamic) {
            body->setActivationState(DISABLE_DEACTIVATION);
            car_body = body.get();
        }
        world.addRigidBody(body.get());
        objects.push_back(std::move(body));
    }
    world.setForceUpdateAllAabbs(false);
    btDefaultVehicleRaycaster raycaster(&world);
    btRaycastVehicle::btVehicleTuning tuning;
    std::unique_ptr<btRaycastVehicle> vehicle;
    if (car_body) {
        vehicle = std::make_unique<btRaycastVehicle>(tuning, car_body, &raycaster);
        vehicle->setCoordinateSystem(0, 1, 2);
        for (int i = 0; i < 4; ++i) {
            btVector3 at((i % 2 ? 0.7f : -0.7f), 0.3f, (i < 2 ? 1.1f : -1.1f));
            vehicle->addWheel(at, {0, -1, 0}, {-1, 0, 0}, 0.2f, 0.3f, tuning, i < 2);
        }
        world.addVehicle(vehicle.get());
    }
    for (auto _ : state) {
        world.stepSimulation(1.0f / 60, 1, 1.0f / 60);
        benchmark::DoNotOptimize(world.getDispatcher()->getNumManifolds());
    }
    if (vehicle) {
        world.removeVehicle(vehicle.get());
    }
    for (auto& o : objects) {
        if (auto* body = btRigidBody::upcast(o.get())) {
            delete body->getMotionState();
        }
        world.removeCollisionObject(o.get());
    }
}
BENCHMARK(BM_ParkingFrame_Baseline);

void BM_LevelLoad(benchmark::State& state) {
    ParkingLevel level;
    for (auto _ : state) {
        level.engine.load_scene_now("gameplay");
        level.engine.run_start_hooks();
    }
}
BENCHMARK(BM_LevelLoad)->Unit(benchmark::kMicrosecond);

std::string slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// Every template a file names, with the templates those name, once each.
void collect_templates(const nlohmann::json& j, std::set<std::string>& out) {
    if (j.is_object()) {
        for (const auto& [key, value] : j.items()) {
            if (key == "template" && value.is_string() &&
                out.insert(value.get<std::string>()).second) {
                collect_templates(
                    nlohmann::json::parse(slurp(std::string(CURBSIDE_ASSETS_DIR) + "/templates/" +
                                                value.get<std::string>() + ".json")),
                    out);
            } else {
                collect_templates(value, out);
            }
        }
    } else if (j.is_array()) {
        for (const auto& v : j) {
            collect_templates(v, out);
        }
    }
}

// Parsing the files of one level load: the scene, the layout and the car with every
// template they use. The game's load reads the scene file again each time and its
// templates from its cache, so this floor is generous.
void BM_LevelLoad_Baseline(benchmark::State& state) {
    std::string dir = CURBSIDE_ASSETS_DIR;
    std::vector<std::string> texts{slurp(dir + "/scenes/gameplay.json")};
    std::set<std::string> used;
    for (std::string t : {"parking/levels/level30", "cars/car0", "parking/ui/dialog_button"}) {
        used.insert(t);
        collect_templates(nlohmann::json::parse(slurp(dir + "/templates/" + t + ".json")), used);
    }
    for (const std::string& t : used) {
        texts.push_back(slurp(dir + "/templates/" + t + ".json"));
    }
    for (auto _ : state) {
        for (const std::string& text : texts) {
            benchmark::DoNotOptimize(nlohmann::json::parse(text));
        }
    }
}
BENCHMARK(BM_LevelLoad_Baseline)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace curbside
