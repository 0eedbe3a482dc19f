// The objects of the running game, with lookups by tag and name kept as indexes.
#pragma once

#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <typeinfo>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/object.h"

namespace curbside {

class Engine;

// Objects of the scene in creation order, each once (the scene's lookups keep one per name,
// tag and component type). Objects mostly arrive newest last and leave oldest first (a scene
// is built, then torn down in creation order), so both ends are kept cheap: an insert at the
// back, an erase at the front moves nothing.
class ObjectList {
  public:
    using iterator = std::vector<Object*>::const_iterator;
    iterator begin() const { return items_.begin() + static_cast<long>(head_); }
    iterator end() const { return items_.end(); }
    size_t size() const { return items_.size() - head_; }
    bool empty() const { return head_ == items_.size(); }
    void insert(Object* o);
    void erase(Object* o);

  private:
    iterator find_place(const Object* o) const;
    std::vector<Object*> items_;
    size_t head_ = 0;  // items_ before it have left
};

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
        if (const ObjectList* list = active_by_tag_.find(tag)) {
            for (Object* o : *list) {
                fn(*o);
            }
        }
    }

    // The component T of the first active object (in creation order) carrying a component
    // whose own type is T (not a type derived from it), or null. Kept as an index, so the
    // answer costs the same in a scene of any size.
    template <class T>
    T* first_with() const {
        size_t slot = component_slot<T>();
        if (slot >= active_by_component_.size() || active_by_component_[slot].empty()) {
            return nullptr;
        }
        return (*active_by_component_[slot].begin())->get<T>();
    }

    // Every live object in creation order (active or not, destroy pending or not).
    const std::vector<Object*>& objects() const {
        if (dead_in_order_ > 0) {
            compact_order();
        }
        return order_;
    }
    size_t size() const { return order_.size() - dead_in_order_; }

    // Changes whenever an object that a system watches (set_watched) moves: the UI's
    // layout follows its objects' moves by this, and skips frames in which none moved.
    uint64_t watched_move_revision() const { return watched_move_revision_; }
    static void set_watched(Object& o, bool watched);

    // Marks an object (and its children) to be destroyed at the end of the frame.
    void destroy_deferred(Object* object);
    void apply_pending_destroys();
    // Destroys at once every object that does not survive scene loads.
    void destroy_all_but_survivors();
    void destroy_everything();

    // Changes whenever an object is made, destroyed, reparented, switched on or off or
    // retagged, or gains a component: the frame loop's list of components and the UI layout
    // follow it.
    uint64_t structure_revision() const { return structure_revision_; }

    // Components whose object became active (or which were enabled) and that have not
    // started yet; the engine drains this before each frame.
    std::vector<Component*> take_pending_starts() { return std::exchange(pending_start_, {}); }

    // Objects made by the scene builder stay unregistered (not found, no hooks) until the
    // whole tree is built and its fields are set; then register_built brings them in and
    // runs their creation and enable hooks.
    // `components` is how many it will be given, so that its list is made once; `parent`, if
    // any, takes it as its last child, its local pose kept as given.
    Object& create_unregistered(std::string name, size_t components = 0, Object* parent = nullptr);
    void register_built(const std::vector<Object*>& objects);

    // Runs on_create (once) and on_enable for a component whose object is active.
    void run_activation_hooks(Component& c);
    void run_disable_hook(Component& c);

  private:
    friend class Object;
    friend class ObjectRef;

    struct StringHash {
        using is_transparent = void;
        size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
    };
    // Objects by a name or a tag. A key's list stays when it empties: the next load brings the
    // same names back, and finds the list (and its room) where it was.
    class Index {
      public:
        // The objects under the key, or null for none.
        const ObjectList* find(std::string_view key) const {
            auto it = lists_.find(key);
            return it == lists_.end() || it->second.empty() ? nullptr : &it->second;
        }
        // Adds the object under the key; the list it joins stays where it is while the object
        // is in it, so taking it out again needs no hashing.
        ObjectList* insert(const std::string& key, Object* o);
        void erase(ObjectList& list, Object* o) {
            list.erase(o);
            if (list.empty()) {
                ++empty_lists_;
            }
        }

      private:
        std::unordered_map<std::string, ObjectList, StringHash, std::equal_to<>> lists_;
        size_t empty_lists_ = 0;
    };

    using Slot = ObjectSlot;

    void refresh_activation(Object& root);
    void collect_activation_changes(Object& o, std::vector<Object*>& on, std::vector<Object*>& off);
    void index_insert(Object& o);
    void index_erase(Object& o);
    void index_component(Object& o, const Component& c);
    void destroy_now(Object& o);
    void compact_order() const;
    void collect_subtree(Object& o, std::vector<Object*>& out);

    Engine& engine_;
    uint64_t next_creation_order_ = 1;
    // In creation order; a destroyed object's entry (at its order_index_) is nulled and the
    // entries closed up before the list is next read, so destroying one object does not
    // move every other.
    mutable std::vector<Object*> order_;
    mutable size_t dead_in_order_ = 0;
    // Never shrinks: an ObjectRef reads its place here without a bounds check.
    std::vector<Slot> slots_;
    std::vector<uint32_t> free_slots_;
    Index active_by_tag_;
    Index active_by_name_;
    // By the component_slot of each component's own type.
    std::vector<ObjectList> active_by_component_;
    uint64_t watched_move_revision_ = 0;
    std::vector<Object*> pending_destroy_;
    std::vector<Component*> pending_start_;
    uint64_t revision_counter_ = 0;
    uint64_t structure_revision_ = 0;
};

}  // namespace curbside
