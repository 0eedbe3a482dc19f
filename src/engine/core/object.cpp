/*
 * Keeps each object's local transform and a cached world pose, and tells the scene graph when
 * names, tags, activity or components change. A transform setter stores local values and then
 * calls bump_revision, which places a root at once but only marks a child stale, along with its
 * clean descendants. Reading a stale pose recomputes it, parents first. Going stale or being
 * placed as a root also puts a followed object on its MoveList. Revisions come from one counter
 * shared through the graph, so a later change has a higher number.
 */
#include "engine/core/object.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <utility>

#include "engine/core/block_pool.h"
#include "engine/core/component.h"
#include "engine/core/engine.h"
#include "engine/core/scene_graph.h"

namespace curbside {

namespace {
// Undoes a scale per axis: 6 over 2 gives 3. An axis scaled to 0 gives 0, which keeps infinities
// and NaNs out of local transforms.
Vec3 divide(Vec3 v, Vec3 s) {
    auto safe = [](float a, float b) { return b == 0 ? 0 : a / b; };
    return {safe(v.x, s.x), safe(v.y, s.y), safe(v.z, s.z)};
}
}  // namespace

// Every move comes through these three; defined first, so each move has them inline.
inline void Object::put_on_move_list() {
    // An object already listed keeps its place; linking it twice would corrupt the chain.
    if (!move_listed_) {
        move_listed_ = true;
        move_prev_ = move_list_->last_;
        move_next_ = nullptr;
        (move_prev_ ? move_prev_->move_next_ : move_list_->first_) = this;
        move_list_->last_ = this;
    }
}

inline void Object::place_root() {
    world_position_ = local_position_;
    world_rotation_ = local_rotation_;
    world_scale_ = local_scale_;
    world_revision_ = revision_;
    // Fresh again, it still gives the news that a stale pose would have given: a root left
    // stale since its last move has given it already, which repeating does not change.
    world_dirty_ = false;
    if (move_list_) {
        put_on_move_list();
    }
    // At zero every child is stale already and has passed the news down, so there is nothing to
    // walk.
    if (clean_children_ > 0) {
        mark_children_dirty();
    }
}

// Call this after the local fields are written: for a root, place_root copies them into the world
// pose straight away.
inline void Object::bump_revision() {
    revision_ = ++graph_.revision_counter_;
    if (parent_) {
        mark_world_dirty();
    } else {
        place_root();
    }
    if (watched_) {
        ++graph_.watched_move_revision_;
    }
}

Object::Object(SceneGraph& graph, uint64_t creation_order)
    : graph_(graph), creation_order_(creation_order) {}

Object::~Object() {
    // The list holds plain pointers, so the object must unlink itself before its memory goes.
    stop_following_moves();
}

// Objects come from the block pool, as components do (block_pool.h).
void* Object::operator new(size_t size) {
    return pool_allocate(size);
}

void Object::operator delete(void* block, size_t size) noexcept {
    pool_free(block, size);
}

Engine& Object::engine() const {
    return graph_.engine();
}

void Object::set_name(std::string name) {
    if (name == name_) {
        return;
    }
    // Only live, active objects are indexed. The object leaves the old name's list before name_
    // changes and joins the new one after; an inactive object just takes the name.
    bool indexed = alive_ && active_in_hierarchy_;
    if (indexed && name_list_) {
        graph_.active_by_name_.erase(*name_list_, this);
        name_list_ = nullptr;
    }
    name_ = std::move(name);
    if (indexed) {
        name_list_ = graph_.active_by_name_.insert(name_, this);
    }
}

void Object::set_tag(std::string tag) {
    if (tag == tag_) {
        return;
    }
    bool indexed = alive_ && active_in_hierarchy_;
    if (indexed && tag_list_) {
        graph_.active_by_tag_.erase(*tag_list_, this);
        tag_list_ = nullptr;
    }
    tag_ = std::move(tag);
    // An object with an empty tag is in no tag list, and tag_list_ stays null.
    if (indexed && !tag_.empty()) {
        tag_list_ = graph_.active_by_tag_.insert(tag_, this);
    }
    if (indexed) {
        ++graph_.structure_revision_;  // what is found by tag has changed
    }
}

void Object::set_active(bool active) {
    if (active == active_self_) {
        return;
    }
    active_self_ = active;
    graph_.refresh_activation(*this);
}

// Takes the first matching child at each level and does not back up: with two children named
// "Body", only the first is searched for "Wheel0". An empty path returns the object itself.
Object* Object::find_child(std::string_view path) const {
    const Object* at = this;
    while (!path.empty()) {
        size_t slash = path.find('/');
        std::string_view part = path.substr(0, slash);
        const Object* next = nullptr;
        for (Object* c : at->children_) {
            if (c->name_ == part) {
                next = c;
                break;
            }
        }
        if (!next) {
            return nullptr;
        }
        at = next;
        path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
    }
    return const_cast<Object*>(at);
}

void Object::set_parent(Object* parent, bool keep_world) {
    if (parent == parent_ || parent == this) {
        return;
    }
    for (Object* p = parent; p; p = p->parent_) {
        if (p == this) {
            return;  // would make a cycle
        }
    }
    // Read before any link changes, since these values come from the old parent. Reading also
    // leaves the pose clean, so the marking below takes it off the old parent's count.
    Vec3 world_pos = position();
    Quat world_rot = rotation();
    Vec3 world_scale = lossy_scale();
    mark_world_dirty();  // while the old parent still counts it among its clean children
    if (parent_) {
        std::erase(parent_->children_, this);
    }
    parent_ = parent;
    own_place_changed_ = true;
    if (parent_) {
        parent_->children_.push_back(this);
    }
    ++graph_.structure_revision_;
    if (keep_world) {
        set_rotation(world_rot);
        set_position(world_pos);
        // Written without its setter, so the bump_revision below is what carries it into the world
        // pose. World scale 2 under a parent of scale 4 becomes 0.5.
        local_scale_ = parent_ ? divide(world_scale, parent_->lossy_scale()) : world_scale;
    }
    bump_revision();
    // The new parent may be active where the old one was not, or the reverse.
    graph_.refresh_activation(*this);
}

void Object::set_local_position(Vec3 p) {
    local_position_ = p;
    own_place_changed_ = true;
    bump_revision();
}

// Leaves own_place_changed_ alone: an object's own rotation affects neither its world position nor
// its scale, and recompute_world works out the rotation every time.
void Object::set_local_rotation(Quat q) {
    local_rotation_ = q.normalized();
    bump_revision();
}

void Object::set_local_rotation_as_is(Quat q) {
    local_rotation_ = q;
    bump_revision();
}

void Object::set_local_pose(Vec3 p, Quat q) {
    local_position_ = p;
    own_place_changed_ = true;
    local_rotation_ = q.normalized();
    bump_revision();
}

void Object::set_local_scale(Vec3 s) {
    local_scale_ = s;
    own_place_changed_ = true;
    bump_revision();
}

void Object::recompute_world() const {
    if (!parent_) {
        world_position_ = local_position_;
        world_rotation_ = local_rotation_;
        world_scale_ = local_scale_;
        world_revision_ = revision_;
    } else {
        // The parent must be fresh first: its pose and world_revision_ are used below, and a clean
        // child under a stale parent would break the rule that mark_world_dirty relies on.
        parent_->refresh_world();
        if (own_place_changed_ || parent_revision_placed_ != parent_->world_revision_) {
            // Scale, then rotate, then shift: with an unrotated parent at x 10 and scale 2, local
            // x 3 lands at 16.
            world_position_ =
                parent_->world_position_ +
                parent_->world_rotation_.rotate(local_position_.scaled(parent_->world_scale_));
            world_scale_ = parent_->world_scale_.scaled(local_scale_);
            own_place_changed_ = false;
            parent_revision_placed_ = parent_->world_revision_;
        }
        world_rotation_ = (parent_->world_rotation_ * local_rotation_).normalized();
        // The later of the two changes wins: own revision 7 under a parent at 12 gives 12. This
        // works because both numbers come from the same growing counter.
        world_revision_ = std::max(revision_, parent_->world_revision_);
    }
    world_dirty_ = false;
    // Runs only on the step from stale to clean, so each increment is matched by one decrement in
    // mark_world_dirty.
    if (parent_) {
        ++parent_->clean_children_;
    }
}

void Object::mark_world_dirty() {
    // A stale object's descendants are stale too, so the whole branch has been told already.
    if (world_dirty_) {
        return;
    }
    world_dirty_ = true;
    if (parent_) {
        --parent_->clean_children_;
    }
    if (move_list_) {
        put_on_move_list();
    }
    if (clean_children_ > 0) {
        mark_children_dirty();
    }
}

void Object::mark_children_dirty() {
    // Most children of a moving car were not read since its last move and are still dirty:
    // the walk stops once none is left clean.
    for (size_t i = 0; clean_children_ > 0 && i < children_.size(); ++i) {
        if (!children_[i]->world_dirty_) {
            children_[i]->mark_world_dirty();
        }
    }
}

// Following the same list again only replaces the note and makes sure the object is listed;
// another list means leaving the old one first.
void Object::follow_moves(MoveList& list, void* note) {
    if (move_list_ != &list) {
        stop_following_moves();
        move_list_ = &list;
    }
    move_note_ = note;
    // It may be stale already, and a stale pose raises no further news: it goes on the list
    // at once, so its follower reads it.
    put_on_move_list();
}

void Object::stop_following_moves() {
    // A missing neighbour means the object is at that end of the list, so the list's own first_ or
    // last_ is changed instead.
    if (move_list_ && move_listed_) {
        (move_prev_ ? move_prev_->move_next_ : move_list_->first_) = move_next_;
        (move_next_ ? move_next_->move_prev_ : move_list_->last_) = move_prev_;
        move_prev_ = nullptr;
        move_next_ = nullptr;
    }
    move_list_ = nullptr;
    move_note_ = nullptr;
    move_listed_ = false;
}

void MoveList::take(std::vector<Object*>& out) {
    out.clear();
    for (Object* o = first_; o;) {
        out.push_back(o);
        // Clearing the flag and links lets the next move list the object again. move_list_ stays
        // set, so it is still followed.
        o->move_listed_ = false;
        o->move_prev_ = nullptr;
        o = std::exchange(o->move_next_, nullptr);
    }
    first_ = nullptr;
    last_ = nullptr;
}

void Object::set_position(Vec3 world) {
    if (!parent_) {
        set_local_position(world);
        return;
    }
    // The reverse of recompute_world: subtract the parent's position, turn back, divide by its
    // scale. World x 16 under an unrotated parent at 10 with scale 2 gives local 3.
    Vec3 rel = parent_->rotation().conjugate().rotate(world - parent_->position());
    set_local_position(divide(rel, parent_->lossy_scale()));
}

void Object::set_rotation(Quat world) {
    if (!parent_) {
        set_local_rotation(world);
        return;
    }
    // The conjugate undoes a unit rotation. It goes on the left because the world rotation is
    // parent times local.
    set_local_rotation(parent_->rotation().conjugate() * world);
}

void Object::set_pose(Vec3 world_position, Quat world_rotation) {
    if (!parent_) {
        set_local_pose(world_position, world_rotation);
        return;
    }
    // As set_position then set_rotation would place it, with the parent's pose read once.
    Quat inverse = parent_->rotation().conjugate();
    Vec3 rel = inverse.rotate(world_position - parent_->position());
    set_local_pose(divide(rel, parent_->lossy_scale()), inverse * world_rotation);
}

// Matches the registered type name exactly, whereas the template get also finds derived classes.
Component* Object::get(std::string_view type_name) const {
    for (const auto& c : components_) {
        if (c->type().name == type_name) {
            return c.get();
        }
    }
    return nullptr;
}

void Object::attach_component(std::unique_ptr<Component> component) {
    component->object_ = this;
    component->engine_ = &graph_.engine();
    component->creation_order_ = ++graph_.revision_counter_;
    if (alive_ && active_in_hierarchy_) {
        // Must come before the move below, which empties `component`.
        graph_.index_component(*this, *component);
    }
    components_.push_back(std::move(component));
    // A remembered null may no longer be true once this component is here.
    lookups_.clear();
    ++graph_.structure_revision_;
}

const ComponentType* Object::component_type_of(std::type_index cpp_type) const {
    return engine().components().find(cpp_type);
}

void Object::unregistered_type(const char* what) {
    std::fprintf(stderr, "no component type registered for %s\n", what);
    std::abort();
}

Component& Object::add(std::string_view type_name) {
    const ComponentType* type = engine().components().find(type_name);
    if (!type) {
        unregistered_type(std::string(type_name).c_str());
    }
    return add(*type);
}

Component& Object::add(const ComponentType& type) {
    auto component = type.create();
    // Set before attaching, because get(type_name) reads the type of every attached component.
    component->type_ = &type;
    // Stays valid after the move: only the owning pointer changes hands, not the component's
    // address.
    Component& ref = *component;
    attach_component(std::move(component));
    // Runs once the component is attached, so its hooks can already find it through the object. On
    // an inactive object no hooks run here.
    if (alive_ && active_in_hierarchy_) {
        graph_.run_activation_hooks(ref);
    }
    return ref;
}

}  // namespace curbside
