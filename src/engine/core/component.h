// The base of every behaviour component, with the lifecycle hooks the engine calls.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <new>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/contact.h"
#include "engine/core/object_ref.h"
#include "engine/core/sequence.h"

namespace curbside {

class Engine;
class Object;
struct ComponentType;

// A small number per component class, the same in every engine of the process: the scene keeps
// its objects by component type in a list by this number, so a lookup hashes nothing.
size_t next_component_slot();
template <class T>
size_t component_slot() {
    static const size_t slot = next_component_slot();
    return slot;
}

// Hook order for a component on an active object: on_create, on_enable, on_start (before its
// first frame), then on_update every frame; on_disable when it or its object is switched
// off; on_destroy when its object is destroyed (after on_disable). Contact hooks come after
// each physics step. Components of inactive objects get on_create when first activated.
class Component {
  public:
    Component() = default;
    Component(const Component&) = delete;
    Component& operator=(const Component&) = delete;
    virtual ~Component();
    // Components come from the engine's block pool (block_pool.h).
    static void* operator new(size_t size);
    static void operator delete(void* block, size_t size) noexcept;
    // A type aligned wider than the pool's blocks comes from the heap.
    static void* operator new(size_t size, std::align_val_t align) {
        return ::operator new(size, align);
    }
    static void operator delete(void* block, size_t size, std::align_val_t align) noexcept {
        ::operator delete(block, size, align);
    }

    Object& object() const { return *object_; }
    Engine& engine() const { return *engine_; }
    const ComponentType& type() const { return *type_; }

    // The component's own switch; it only runs while it is enabled and its object active.
    bool enabled() const { return enabled_; }
    void set_enabled(bool enabled);
    bool active_and_enabled() const;

    // Schedules one of this component's registered operations after `seconds` of game time.
    // The call runs while the component is switched off too, but not after its object has
    // been destroyed.
    void invoke(std::string_view operation, double seconds);
    void cancel_invokes();
    // Starts a timed sequence owned by this component; it runs to its first wait at once.
    void start_sequence(Sequence sequence);
    void stop_all_sequences();

  protected:
    virtual void on_create() {}
    virtual void on_enable() {}
    virtual void on_start() {}
    // A type without frame work keeps this one; its first call tells the frame loop to leave
    // the component out from then on.
    virtual void on_update();
    virtual void on_disable() {}
    virtual void on_destroy() {}
    // A type that keeps one of these is told of that kind of contact once: the first call
    // marks the kind as unheard and the physics stops delivering it to the component.
    virtual void on_collision_enter(const Contact&) { unheard_contacts_ |= kCollisionEnter; }
    virtual void on_collision_exit(const Contact&) { unheard_contacts_ |= kCollisionExit; }
    virtual void on_trigger_enter(const Contact&) { unheard_contacts_ |= kTriggerEnter; }
    virtual void on_trigger_stay(const Contact&) { unheard_contacts_ |= kTriggerStay; }
    virtual void on_trigger_exit(const Contact&) { unheard_contacts_ |= kTriggerExit; }

    // Shortcuts to the engine that most components use.
    float delta_time() const;
    double game_time() const;
    void log(std::string line) const;
    Object* find_with_tag(std::string_view tag) const;
    std::vector<Object*> find_all_with_tag(std::string_view tag) const;
    Object* find_named(std::string_view name) const;
    Object* instantiate(TemplateRef templ) const;
    void destroy(Object* object) const;
    void load_scene(std::string_view name) const;

  private:
    friend class Object;
    friend class SceneGraph;
    friend class Engine;
    friend class ComponentDispatch;

    Object* object_ = nullptr;
    // Its object's engine, kept beside the object: components ask for it many times a frame.
    Engine* engine_ = nullptr;
    const ComponentType* type_ = nullptr;
    bool enabled_ = true;
    bool created_ = false;
    bool started_ = false;
    bool running_ = false;  // on_enable has run and on_disable has not
    bool destroyed_ = false;
    bool no_frame_hook_ = false;
    // Counts the components found without frame work, so that the frame loop asks once a
    // pass whether one turned up instead of asking every component after its call.
    static inline std::atomic<uint64_t> idle_marks_{0};
    // The contact kinds (bits below) whose hook this type does not override.
    static constexpr uint8_t kCollisionEnter = 1, kCollisionExit = 2, kTriggerEnter = 4,
                             kTriggerStay = 8, kTriggerExit = 16;
    uint8_t unheard_contacts_ = 0;
    uint64_t creation_order_ = 0;
};

}  // namespace curbside
