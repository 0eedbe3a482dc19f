// The objects of the running game, with lookups by tag and name kept as indexes.
#pragma once

#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/core/object.h"

namespace curbside {

class Engine;

class SceneGraph {
  public:
    explicit SceneGraph(Engine& engine);
    ~SceneGraph();
    SceneGraph(const SceneGraph&) = delete;
    SceneGraph& operator=(const SceneGraph&) = delete;

    Engine& engine() const { return engine_; }

    // Creates an empty, active object at the top level. Hooks of components added to it
    // run as the object is activated (see Engine::instantiate for template copies).
    Object& create_object(std::string name);

    // First active object with the tag, in creation order; every active one; the active
    // object with the name (the first created when several share it).
    Object* find_with_tag(std::string_view tag) const;
    std::vector<Object*> find_all_with_tag(std::string_view tag) const;
    Object* find_named(std::string_view name) const;
    size_t count_with_tag(std::string_view tag) const;
    // Calls fn(Object&) for every active object with the tag, in creation order, without
    // the copy that find_all_with_tag makes; fn must not create, destroy, retag or
    // (de)activate objects.
    template <class Fn>
    void for_each_with_tag(std::string_view tag, Fn&& fn) const {
        auto it = active_by_tag_.find(tag);
        if (it != active_by_tag_.end()) {
            for (Object* o : it->second) {
                fn(*o);
            }
        }
    }

    // Every live object in creation order (active or not, destroy pending or not).
    const std::vector<Object*>& objects() const { return order_; }
    size_t size() const { return order_.size(); }

    // Marks an object (and its children) to be destroyed at the end of the frame.
    void destroy_deferred(Object* object);
    void apply_pending_destroys();
    // Destroys at once every object that does not survive scene loads.
    void destroy_all_but_survivors();
    void destroy_everything();

    Object* resolve(uint32_t slot, uint32_t generation) const;

    // Changes whenever an object is made, destroyed, reparented or switched on or off, or
    // gains a component: the frame loop's list of components and the UI layout follow it.
    uint64_t structure_revision() const { return structure_revision_; }

    // Components whose object became active (or which were enabled) and that have not
    // started yet; the engine drains this before each frame.
    std::vector<Component*> take_pending_starts() { return std::exchange(pending_start_, {}); }

    // Objects made by the scene builder stay unregistered (not found, no hooks) until the
    // whole tree is built and its fields are set; then register_built brings them in and
    // runs their creation and enable hooks.
    Object& create_unregistered(std::string name);
    void register_built(const std::vector<Object*>& objects);

    // Runs on_create (once) and on_enable for a component whose object is active.
    void run_activation_hooks(Component& c);
    void run_disable_hook(Component& c);

  private:
    friend class Object;
    friend class ObjectRef;

    struct ByCreation {
        bool operator()(const Object* a, const Object* b) const {
            return a->creation_order() < b->creation_order();
        }
    };
    using OrderedSet = std::set<Object*, ByCreation>;
    struct StringHash {
        using is_transparent = void;
        size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
    };
    using Index = std::unordered_map<std::string, OrderedSet, StringHash, std::equal_to<>>;

    struct Slot {
        std::unique_ptr<Object> object;
        uint32_t generation = 1;
    };

    void refresh_activation(Object& root);
    void collect_activation_changes(Object& o, std::vector<Object*>& on, std::vector<Object*>& off);
    void index_insert(Object& o);
    void index_erase(Object& o);
    static void erase_from(Index& index, const std::string& key, Object& o);
    void destroy_now(Object& o);
    void collect_subtree(Object& o, std::vector<Object*>& out);

    Engine& engine_;
    uint64_t next_creation_order_ = 1;
    std::vector<Object*> order_;
    std::vector<Slot> slots_;
    std::vector<uint32_t> free_slots_;
    Index active_by_tag_;
    Index active_by_name_;
    std::vector<Object*> pending_destroy_;
    std::vector<Component*> pending_start_;
    uint64_t revision_counter_ = 0;
    uint64_t structure_revision_ = 0;
};

}  // namespace curbside
