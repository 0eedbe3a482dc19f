// The engine context: the scene graph, the clock, the scheduler and the frame loop. There is
// no global engine; every component reaches its own through its object.
#pragma once

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "engine/core/component_registry.h"
#include "engine/core/input.h"
#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/core/scene_graph.h"
#include "engine/core/scene_source.h"
#include "engine/core/scheduler.h"
#include "engine/core/screen.h"
#include "engine/core/time.h"

namespace curbside {

struct ObjectDef;
struct SceneDef;

// A part of the engine that takes its turn in the frame loop (physics, animation, audio,
// rendering). Hooks run in the order written in Engine::frame.
class EngineSystem {
  public:
    virtual ~EngineSystem() = default;
    // After the start hooks: advance the simulation by this frame's game time.
    virtual void simulate(float /*game_delta*/) { found_idle(kSimulate); }
    // After every component's every-frame hook.
    virtual void late_update() { found_idle(kLateUpdate); }
    // After a scene load has created and enabled the new scene's objects.
    virtual void scene_loaded() {}
    // Last in the frame: draw, play, present.
    virtual void present() { found_idle(kPresent); }

  private:
    friend class Engine;
    // The frame's phases whose hook the system does not override, found at their first call:
    // from then on the frame leaves the system out of them.
    static constexpr uint8_t kSimulate = 1, kLateUpdate = 2, kPresent = 4;
    void found_idle(uint8_t phase) {
        idle_phases_ |= phase;
        idle_marks_.fetch_add(1, std::memory_order_relaxed);
    }
    uint8_t idle_phases_ = 0;
    // Counts the phases found idle, so that the frame asks once a phase whether one turned
    // up instead of asking every system after its call.
    static inline std::atomic<uint64_t> idle_marks_{0};
};

struct EngineConfig {
    std::filesystem::path assets_dir = "assets";
    uint64_t seed = 1;
};

class Engine {
  public:
    explicit Engine(EngineConfig config);
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    SceneGraph& scene() { return scene_; }
    const SceneGraph& scene() const { return scene_; }
    Clock& clock() { return clock_; }
    const Clock& clock() const { return clock_; }
    Scheduler& scheduler() { return scheduler_; }
    Log& log() { return log_; }
    Random& random() { return random_; }
    Input& input() { return input_; }
    Screen& screen() { return screen_; }
    const Screen& screen() const { return screen_; }
    ComponentRegistry& components() { return components_; }
    // The scenes and templates; the scene files unless set_scene_source gave another.
    SceneSource& library() { return *library_; }
    void set_scene_source(std::unique_ptr<SceneSource> source) { library_ = std::move(source); }
    const std::filesystem::path& assets_dir() const { return config_.assets_dir; }

    // Runs one frame that lasted `real_seconds`: start hooks, physics and contacts,
    // every-frame hooks, late systems, due delayed calls and sequences, deferred destroys,
    // a pending scene load, then presentation.
    void frame(double real_seconds);

    // Copies a template: the copy stands at the template's stored position and rotation at
    // the top level, active as the template is, and its creation and enable hooks run
    // during the copy. Returns null (and logs why) for an empty reference.
    Object* instantiate(TemplateRef templ);

    // Asks for a scene load by name or alias; it happens at the end of the frame.
    void load_scene(std::string_view name);
    // Loads a scene at once (start-up, tests). Returns an error text, or nothing.
    std::optional<std::string> load_scene_now(std::string_view name);
    // Replaces the scene with already parsed data at once.
    void load_scene_def(const SceneDef& scene);
    bool load_pending() const { return pending_load_.has_value(); }
    // The registered name of the scene last loaded (aliases resolve to it).
    const std::string& scene_name() const { return scene_name_; }
    // The error of the last refused scene load, cleared by this call.
    std::string take_load_error() { return std::exchange(load_error_, {}); }

    // Runs every pending on_start hook, including those of objects created by other start
    // hooks. The frame does this first; tests call it to start a scene without a frame.
    void run_start_hooks();

    void request_quit() { quit_requested_ = true; }
    bool quit_requested() const { return quit_requested_; }

    void add_system(EngineSystem* system) {
        systems_.push_back(system);
        phases_stale_ = true;
    }
    // The engine-owned system of type T (constructed from the engine on first use), such as
    // the physics world; it takes its turn in the frame loop from then on.
    template <class T>
    T& subsystem() {
        // Frames ask for the same systems many times over: a slot per type answers without
        // hashing, and the answer is small enough to be inlined where it is asked.
        size_t slot = type_slot<T>();
        if (slot < system_slots_.size() && system_slots_[slot]) {
            return static_cast<T&>(*system_slots_[slot]);
        }
        return first_subsystem<T>(slot);
    }
    template <class T>
    T* find_subsystem() const {
        // Components ask on every switch on and off: the slot answers without hashing.
        size_t slot = type_slot<T>();
        if (slot < system_slots_.size() && system_slots_[slot]) {
            return static_cast<T*>(system_slots_[slot]);
        }
        auto it = owned_systems_.find(std::type_index(typeid(T)));
        return it == owned_systems_.end() ? nullptr : static_cast<T*>(it->second.get());
    }
    void remove_system(EngineSystem* system);

    // Typed services that the platform or the game hands to the components (the progress
    // store, the ad sources). The engine does not own them.
    template <class T>
    void provide(T* service) {
        services_[std::type_index(typeid(T))] = service;
    }
    template <class T>
    T* service() const {
        auto it = services_.find(std::type_index(typeid(T)));
        return it == services_.end() ? nullptr : static_cast<T*>(it->second);
    }

    // Builds objects from parsed scene data; used by scene loads and template copies.
    std::vector<Object*> build(const std::vector<const ObjectDef*>& defs);

  private:
    // The systems with work in each phase of the frame, in the order of systems_; made again
    // when a system comes or goes or turns out to have nothing to do in a phase.
    struct PhaseSystems {
        std::vector<EngineSystem*> simulate, late_update, present;
    };
    void run_frame_hooks();
    const PhaseSystems& phase_systems() {
        if (phases_stale_) {
            sort_systems_into_phases();
        }
        return phase_systems_;
    }
    void sort_systems_into_phases();

    // subsystem() the first time T is asked for: made if the engine has none yet, then slotted.
    template <class T>
    [[gnu::noinline]] T& first_subsystem(size_t slot) {
        auto it = owned_systems_.find(std::type_index(typeid(T)));
        if (it == owned_systems_.end()) {
            auto system = std::make_unique<T>(*this);
            it = owned_systems_.emplace(std::type_index(typeid(T)), std::move(system)).first;
            add_system(it->second.get());
        }
        if (slot >= system_slots_.size()) {
            system_slots_.resize(slot + 1, nullptr);
        }
        system_slots_[slot] = it->second.get();
        return static_cast<T&>(*it->second);
    }
    // A small number per C++ type, the same in every engine of the process.
    static size_t next_type_slot();
    template <class T>
    static size_t type_slot() {
        static const size_t slot = next_type_slot();
        return slot;
    }

    EngineConfig config_;
    Log log_;
    Clock clock_;
    Random random_;
    Input input_;
    Screen screen_;
    ComponentRegistry components_;
    Scheduler scheduler_;
    SceneGraph scene_;
    std::unique_ptr<SceneSource> library_;
    std::vector<EngineSystem*> systems_;
    // The systems with work in each phase of the frame, in the order of systems_.
    PhaseSystems phase_systems_;
    bool phases_stale_ = true;
    std::unordered_map<std::type_index, std::unique_ptr<EngineSystem>> owned_systems_;
    std::vector<EngineSystem*> system_slots_;  // by type_slot, filled as systems are asked for
    std::unordered_map<std::type_index, void*> services_;
    std::optional<std::string> pending_load_;
    std::string scene_name_;
    std::string load_error_;
    bool quit_requested_ = false;
    // The components with frame work, in creation order of their objects, as of a structure
    // revision of the scene.
    std::vector<Component*> updaters_;
    // Those of updaters_ on active objects, with their places in it.
    struct ActiveUpdater {
        Component* component;
        size_t index;
    };
    std::vector<ActiveUpdater> active_updaters_;
    uint64_t updaters_revision_ = ~uint64_t{0};
};

}  // namespace curbside
