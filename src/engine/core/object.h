// A scene object: name, tag, active flag, place in the hierarchy, transform and components.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <typeinfo>
#include <vector>

#include "engine/core/block_pool.h"
#include "engine/core/math.h"
#include "engine/core/object_ref.h"

namespace curbside {

class Component;
class Engine;
class ObjectList;
class MoveList;
class SceneGraph;
struct ComponentType;

class Object {
  public:
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;
    ~Object();
    static void* operator new(size_t size);
    static void operator delete(void* block, size_t size) noexcept;

    const std::string& name() const { return name_; }
    void set_name(std::string name);
    const std::string& tag() const { return tag_; }
    void set_tag(std::string tag);
    bool compare_tag(std::string_view tag) const { return tag_ == tag; }

    // Active itself; active() also needs every parent to be active.
    bool active_self() const { return active_self_; }
    bool active() const { return active_in_hierarchy_; }
    void set_active(bool active);

    Object* parent() const { return parent_; }
    const std::vector<Object*>& children() const { return children_; }
    Object* child(size_t index) const {
        return index < children_.size() ? children_[index] : nullptr;
    }
    // Finds a descendant by a path of names ("Body/Wheel0").
    Object* find_child(std::string_view path) const;
    // Reparents the object; with keep_world it stays where it stands in the world.
    void set_parent(Object* parent, bool keep_world = true);

    Vec3 local_position() const { return local_position_; }
    Quat local_rotation() const { return local_rotation_; }
    Vec3 local_scale() const { return local_scale_; }
    void set_local_position(Vec3 p);
    void set_local_rotation(Quat q);
    // Keeps `q` bit for bit, for a caller that has normalised it as set_local_rotation would.
    void set_local_rotation_as_is(Quat q);
    void set_local_scale(Vec3 s);
    // Both at once, as one move.
    void set_local_pose(Vec3 p, Quat q);

    Vec3 position() const {
        refresh_world();
        return world_position_;
    }
    Quat rotation() const {
        refresh_world();
        return world_rotation_;
    }
    // The product of the scales of the object and its parents (no shear is modelled).
    Vec3 lossy_scale() const {
        refresh_world();
        return world_scale_;
    }
    void set_position(Vec3 world);
    void set_rotation(Quat world);
    // As set_position then set_rotation, as one move.
    void set_pose(Vec3 world_position, Quat world_rotation);
    void translate(Vec3 world_delta) { set_position(position() + world_delta); }
    Vec3 transform_point(Vec3 local) const {
        refresh_world();
        return world_position_ + world_rotation_.rotate(local.scaled(world_scale_));
    }
    Vec3 forward() const { return rotation().rotate(Vec3::forward()); }

    // Changes whenever the object's transform or one of its parents' changes.
    uint64_t transform_revision() const {
        refresh_world();
        return world_revision_;
    }

    // From now on a move of the object or of a parent puts it on `list` (see MoveList);
    // `note` is the follower's own, for finding what it keeps of the object. An object has
    // one follower at a time.
    void follow_moves(MoveList& list, void* note);
    void stop_following_moves();
    MoveList* move_list() const { return move_list_; }
    void* move_note() const { return move_note_; }

    // The first component that is a T. Each answer is remembered until a component is
    // added: the engine asks the same objects for the same types every frame, and a failed
    // dynamic_cast costs a string compare of type names.
    template <class T>
    T* get() const {
        const std::type_info* type = &typeid(T);
        for (const Lookup& l : lookups_) {
            if (l.type == type) {
                return static_cast<T*>(l.found);
            }
        }
        T* found = nullptr;
        for (const auto& c : components_) {
            if (auto* t = dynamic_cast<T*>(c.get())) {
                found = t;
                break;
            }
        }
        lookups_.push_back({type, found});
        return found;
    }
    template <class T>
    T* get_in_children() const;
    Component* get(std::string_view type_name) const;
    using ComponentList =
        std::vector<std::unique_ptr<Component>, PoolAllocator<std::unique_ptr<Component>>>;
    const ComponentList& components() const { return components_; }

    // Adds a component of a registered type at run time; its creation and enable hooks run
    // at once when the object is active, and its start hook before its first frame.
    template <class T>
    T& add();
    Component& add(std::string_view type_name);
    Component& add(const ComponentType& type);

    void mark_survives_loads() { survives_loads_ = true; }
    bool survives_loads() const { return survives_loads_; }
    bool destroy_pending() const { return destroy_pending_; }

    uint64_t creation_order() const { return creation_order_; }
    ObjectRef ref() { return ObjectRef(this); }
    Engine& engine() const;

  private:
    friend class SceneGraph;
    friend class ObjectRef;
    friend class MoveList;
    Object(SceneGraph& graph, uint64_t creation_order);

    void attach_component(std::unique_ptr<Component> component);
    const ComponentType* component_type_of(std::type_index cpp_type) const;
    [[noreturn]] static void unregistered_type(const char* what);
    void refresh_active_in_hierarchy(bool notify);
    void bump_revision();
    // The world pose is kept until the object or a parent moves: reading it walks up the
    // parents only after a move, instead of on every read.
    void mark_world_dirty();
    // An object without a parent takes its world pose at once from its local pose, which is
    // all that pose is: the move costs no later walk, and its children go stale as usual.
    void place_root();
    void mark_children_dirty();
    void refresh_world() const {
        if (world_dirty_) {
            recompute_world();
        }
    }
    void recompute_world() const;
    void put_on_move_list();

    SceneGraph& graph_;
    uint64_t creation_order_;
    uint32_t slot_ = 0;
    mutable size_t order_index_ = 0;  // its entry in the graph's list in creation order
    std::string name_;
    std::string tag_;
    bool active_self_ = true;
    bool active_in_hierarchy_ = false;
    bool survives_loads_ = false;
    bool destroy_pending_ = false;
    bool alive_ = false;    // true once the graph has registered the object
    bool watched_ = false;  // its moves count in the graph's watched_move_revision
    // The scene's lists of active objects by this name and by this tag, while it is in them.
    ObjectList* name_list_ = nullptr;
    ObjectList* tag_list_ = nullptr;
    Object* parent_ = nullptr;
    std::vector<Object*> children_;
    Vec3 local_position_;
    Quat local_rotation_;
    Vec3 local_scale_{1, 1, 1};
    uint64_t revision_ = 0;
    // Dirty here means every child is dirty too, so a move stops at the first dirty one.
    mutable bool world_dirty_ = true;
    // How many children have a clean world pose, so that a move need not look at the rest.
    mutable uint32_t clean_children_ = 0;
    mutable Vec3 world_position_;
    mutable Quat world_rotation_;
    mutable Vec3 world_scale_{1, 1, 1};
    mutable uint64_t world_revision_ = 0;
    // The world position and scale of a child follow from its own local position and scale
    // and its parent's world pose: they are worked out again only when one of those changed
    // (a spinning or swinging child keeps its place). own_place_changed_ covers its local
    // position, scale and parent; parent_revision_placed_ is the parent's world revision then.
    mutable bool own_place_changed_ = true;
    mutable uint64_t parent_revision_placed_ = 0;
    MoveList* move_list_ = nullptr;  // the follower's list of moved objects, or null
    void* move_note_ = nullptr;
    // Its neighbours on move_list_ while move_listed_: the list runs through the objects
    // themselves, so going on it costs no allocation and leaving it no search.
    Object* move_prev_ = nullptr;
    Object* move_next_ = nullptr;
    bool move_listed_ = false;  // on move_list_ now
    struct Lookup {
        const std::type_info* type;
        void* found;  // a T* for the T of `type`, or null
    };
    mutable std::vector<Lookup> lookups_;
    ComponentList components_;
};

// The objects a system follows (Object::follow_moves) that moved, they or a parent, since
// the system last took the list, each once. The physics follows the objects that carry
// colliders this way, so a step looks at the few that moved instead of asking every one.
// An object goes on the list when its kept world pose goes stale, and a taker reads each
// taken object's pose or revision, which keeps it fresh until its next move.
class MoveList {
  public:
    MoveList() = default;
    MoveList(const MoveList&) = delete;
    MoveList& operator=(const MoveList&) = delete;

    bool empty() const { return first_ == nullptr; }
    // Hands the moved objects over into `out` (emptied first, then in no particular order)
    // and starts a new list.
    void take(std::vector<Object*>& out);

  private:
    friend class Object;
    Object* first_ = nullptr;  // in the order they went on the list
    Object* last_ = nullptr;
};

// Shows or hides the object a field refers to; a reference to nothing, or to an object that
// is gone, is left alone (scene data may leave an optional piece out).
inline void set_shown(const ObjectRef& ref, bool shown) {
    if (Object* o = ref.get()) {
        o->set_active(shown);
    }
}

}  // namespace curbside

#include "engine/core/object_inl.h"
