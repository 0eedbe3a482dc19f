/*
 * Passes a component's requests on to its engine: delayed operations and sequences to the
 * scheduler, lookups and destroys to the scene, time to the clock. Switching on or off stores the
 * flag here and leaves the hooks to the scene graph. The object and engine pointers are still null
 * inside a constructor, so none of these calls can be made there.
 */
#include "engine/core/component.h"

#include <atomic>

#include "engine/core/block_pool.h"
#include "engine/core/engine.h"
#include "engine/core/object.h"

namespace curbside {

size_t next_component_slot() {
    static std::atomic<size_t> next{0};
    return next++;
}

Component::~Component() = default;

void* Component::operator new(size_t size) {
    return pool_allocate(size);
}

// The virtual destructor makes size that of the whole derived object, as allocated; the pool picks
// its free list from it: 40 bytes gives (40 - 1) / 16 = 2, the 48-byte blocks.
void Component::operator delete(void* block, size_t size) noexcept {
    pool_free(block, size);
}

// Out of line, so that the frame loop calls every component's hook straight through the
// table instead of first testing whether it is this one.
void Component::on_update() {
    // An override that calls this version is left out of the frame loop as well, once the raised
    // count makes run_frame_hooks rebuild its list.
    no_frame_hook_ = true;
    idle_marks_.fetch_add(1, std::memory_order_relaxed);
}

bool Component::active_and_enabled() const {
    return enabled_ && !destroyed_ && object_->active();
}

void Component::set_enabled(bool enabled) {
    if (enabled == enabled_) {
        return;
    }
    // Stored before the hooks run, so a hook sees the new state and repeating the same switch
    // inside it does nothing.
    enabled_ = enabled;
    SceneGraph& graph = engine().scene();
    if (enabled) {
        graph.run_activation_hooks(*this);
    } else {
        graph.run_disable_hook(*this);
    }
}

void Component::invoke(std::string_view operation, double seconds) {
    engine().scheduler().invoke(*this, operation, seconds);
}

void Component::cancel_invokes() {
    engine().scheduler().cancel_invokes(*this);
}

void Component::start_sequence(Sequence sequence) {
    if (destroyed_ || !object_->active()) {
        return;  // a sequence cannot start on an inactive object
    }
    engine().scheduler().start(*this, std::move(sequence));
}

void Component::stop_all_sequences() {
    engine().scheduler().stop_sequences(*this);
}

float Component::delta_time() const {
    return engine().clock().delta_time();
}
double Component::game_time() const {
    return engine().clock().game_time();
}
void Component::log(std::string line) const {
    engine().log().write(std::move(line));
}

Object* Component::find_with_tag(std::string_view tag) const {
    return engine().scene().find_with_tag(tag);
}

std::vector<Object*> Component::find_all_with_tag(std::string_view tag) const {
    return engine().scene().find_all_with_tag(tag);
}

Object* Component::find_named(std::string_view name) const {
    return engine().scene().find_named(name);
}

Object* Component::instantiate(TemplateRef templ) const {
    return engine().instantiate(templ);
}

void Component::destroy(Object* object) const {
    engine().scene().destroy_deferred(object);
}

// Only notes the name; Engine::frame loads it after the pending destroys, and a later request
// before then replaces it.
void Component::load_scene(std::string_view name) const {
    engine().load_scene(name);
}

}  // namespace curbside
