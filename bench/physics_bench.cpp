// One frame of a parking level's physics through our engine (step, contact events, the car's
// controller, the components' frame) beside its own Bullet world stepped bare from the same
// state: the car on its raycast vehicle, 5 crates and 500 static props around a ground box.
#include <BulletDynamics/Vehicle/btRaycastVehicle.h>
#include <benchmark/benchmark.h>
#include <btBulletDynamicsCommon.h>

#include <memory>
#include <string>
#include <vector>

#include "bare_step.h"
#include "engine/core/engine.h"
#include "engine/engine_setup.h"
#include "engine/physics/physics.h"
#include "engine/physics/vehicle.h"
#include "engine/scene/scene_library.h"
#include "platform/headless/headless_app.h"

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

// Timed in stretches of frames, each from a fresh level settled the same way, so that every
// run times the same frames (a run that went on and on would drive the car into the props
// after a number of frames that depends on how long the run is).
constexpr int kStretch = 120;
constexpr int kSettle = 120;  // frames: the crates settle, the car gets going

void BM_PhysicsFrame(benchmark::State& state) {
    std::unique_ptr<EngineLevel> level;
    in_stretches(
        state, kStretch,
        [&] {
            level.reset();
            level = std::make_unique<EngineLevel>();
            for (int i = 0; i < kSettle; ++i) {
                level->engine.frame(kStep);
            }
        },
        [&] { level->engine.frame(kStep); });
}
BENCHMARK(BM_PhysicsFrame);

// The same level's own Bullet world stepped bare from the same state (see bare_step.h): the
// car circles on with the throttle and steering the game gave it.
void BM_PhysicsFrame_Floor(benchmark::State& state) {
    std::unique_ptr<EngineLevel> level;
    std::unique_ptr<HeadlessApp> app;
    std::unique_ptr<BareStep> bare;
    PathTally tally;
    in_stretches(
        state, kStretch,
        [&] {
            auto settled = [&] {
                bare.reset();
                app.reset();
                level.reset();
                level = std::make_unique<EngineLevel>();
                app = std::make_unique<HeadlessApp>(level->engine, kStep);
                app->run_frames(kSettle);
            };
            settled();
            auto recording = std::make_shared<const StepRecording>(level->engine, *app, kStretch);
            settled();
            bare = std::make_unique<BareStep>(level->engine, std::move(recording), tally);
        },
        [&] { bare->step(); });
    state.counters["same_path"] = tally.share();
}
BENCHMARK(BM_PhysicsFrame_Floor);

}  // namespace
