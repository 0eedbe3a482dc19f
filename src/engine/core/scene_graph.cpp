/*
 * Keeps the scene's objects in a table of reusable slots, lists them in creation order, and
 * indexes the active ones by tag, name and component type. A new object gets its slot and its
 * place in the order first; register_built then marks it alive, indexes it if active and runs its
 * hooks. Switching a tree on or off settles flags and indexes for the whole tree before the first
 * hook runs. Destruction runs hooks first, then unlinks the tree, and frees the slots last,
 * raising their generations so that old handles give null.
 */
#include "engine/core/scene_graph.h"

#include <algorithm>

#include "engine/core/component.h"
#include "engine/core/engine.h"
#include "engine/core/scene_def.h"

namespace curbside {

// A null object leaves the default handle, whose get() gives null. Otherwise the slot's present
// generation is copied, which ties the handle to this occupant and not to a later one.
ObjectRef::ObjectRef(Object* object) {
    if (object) {
        slots_ = &object->graph_.slots_;
        index_ = object->slot_;
        generation_ = (*slots_)[index_].generation;
    }
}

const TemplateDef* TemplateRef::def() const {
    if (def_ && def_->read_back) {
        // Taken out before it runs, so the read happens once.
        std::function<void()> read;
        read.swap(def_->read_back);
        read();
    }
    return def_;
}

// Binary search, so the entries from head_ on must stay sorted by creation order. Those numbers
// are unique within a scene, so the result is either the object itself or the place where it
// belongs.
ObjectList::iterator ObjectList::find_place(const Object* o) const {
    return std::lower_bound(begin(), end(), o, [](const Object* a, const Object* b) {
        return a->creation_order() < b->creation_order();
    });
}

void ObjectList::insert(Object* o) {
    // An empty list may still hold stale pointers before head_. They are cleared here, so that
    // back() below is a present member.
    if (empty()) {
        items_.clear();
        head_ = 0;
        items_.push_back(o);
        return;
    }
    // The comparison is strict: an object that is already last falls through to the search, which
    // finds it and adds nothing.
    if (items_.back()->creation_order() < o->creation_order()) {
        items_.push_back(o);
        return;
    }
    iterator at = find_place(o);
    if (at != end() && *at == o) {
        return;
    }
    // An older object coming back takes the room left by one that went: with head_ at 2 it is
    // written to place 1, and nothing moves.
    if (at == begin() && head_ > 0) {
        items_[--head_] = o;
        return;
    }
    items_.insert(at, o);
}

void ObjectList::erase(Object* o) {
    // A scene is torn down in creation order, so the one leaving is mostly the first.
    iterator at = !empty() && *begin() == o ? begin() : find_place(o);
    // Erasing an absent object does nothing. index_erase relies on this when an object has two
    // components of one type: the list holds it once but is asked twice.
    if (at == end() || *at != o) {
        return;
    }
    if (at == begin()) {
        ++head_;
    } else {
        items_.erase(at);
    }
    if (empty()) {
        items_.clear();
        head_ = 0;
    } else if (head_ > 16 && head_ * 2 > items_.size()) {
        // With 33 items and head_ at 17, 34 > 33, so the 16 remaining move to the front. Fewer
        // entries move than have left, which keeps the average cost of an erase small.
        items_.erase(items_.begin(), items_.begin() + static_cast<long>(head_));
        head_ = 0;
    }
}

ObjectList* SceneGraph::Index::insert(const std::string& key, Object* o) {
    auto it = lists_.find(key);
    if (it == lists_.end()) {
        // Names made at run time ("Spark12") come and go: once most lists are empty, and a new
        // name would add one more, the empty ones go.
        if (empty_lists_ > 64 && empty_lists_ * 2 > lists_.size()) {
            // Objects keep pointers to the lists they are in. Dropping only empty lists leaves
            // those pointers valid, and growth of the map does not move its entries.
            std::erase_if(lists_, [](const auto& entry) { return entry.second.empty(); });
            empty_lists_ = 0;
        }
        it = lists_.try_emplace(key).first;
    } else if (it->second.empty()) {
        // The list was counted as empty when its last object left, and is about to gain one.
        --empty_lists_;
    }
    it->second.insert(o);
    return &it->second;
}

SceneGraph::SceneGraph(Engine& engine) : engine_(engine) {}

SceneGraph::~SceneGraph() {
    // Hooks run from here and the scheduler is told of each component, so the engine's scheduler
    // must still exist when the scene goes.
    destroy_everything();
}

Object& SceneGraph::create_unregistered(std::string name, size_t components, Object* parent) {
    uint32_t slot;
    if (!free_slots_.empty()) {
        // The generation was raised when the former occupant was destroyed, so handles to that
        // object do not match the new one.
        slot = free_slots_.back();
        free_slots_.pop_back();
    } else {
        slot = static_cast<uint32_t>(slots_.size());
        slots_.emplace_back();
    }
    auto object = std::unique_ptr<Object>(new Object(*this, next_creation_order_++));
    object->slot_ = slot;
    object->name_ = std::move(name);
    object->components_.reserve(components);
    Object& ref = *object;
    if (parent) {
        // What set_parent does for an object not yet registered and not yet placed, without
        // reading poses that nothing has placed yet.
        ref.parent_ = parent;
        parent->children_.push_back(&ref);
        ref.revision_ = ++revision_counter_;
        ++structure_revision_;
    }
    slots_[slot].object = std::move(object);
    // A scene that makes and destroys objects without reading the list still closes it up,
    // at a cost spread over the destroys.
    if (dead_in_order_ > 64 && dead_in_order_ * 2 > order_.size()) {
        compact_order();
    }
    // Taken after any compaction, which renumbers the entries and shortens the list.
    ref.order_index_ = order_.size();
    order_.push_back(&ref);
    return ref;
}

Object& SceneGraph::create_object(std::string name) {
    Object& o = create_unregistered(std::move(name));
    register_built({&o});
    return o;
}

void SceneGraph::register_built(const std::vector<Object*>& objects) {
    ++structure_revision_;
    for (Object* o : objects) {
        o->alive_ = true;
    }
    // Flags and indexes first, so that every creation hook finds the whole new tree.
    std::vector<Object*> activated;
    for (Object* o : objects) {
        // Reads the parent's settled flag, so a parent made in the same batch must come before its
        // children in the list.
        bool active = o->active_self_ && (!o->parent_ || o->parent_->active_in_hierarchy_);
        o->active_in_hierarchy_ = active;
        if (active) {
            index_insert(*o);
            activated.push_back(o);
        }
    }
    // All creation hooks run before the first enable hook. The loops go by index and read the size
    // again each time, because a hook may add components; the flags are checked again because a
    // hook may switch an object off.
    for (Object* o : activated) {
        for (size_t i = 0; i < o->components_.size(); ++i) {
            Component& c = *o->components_[i];
            if (o->active_in_hierarchy_ && !c.created_ && !c.destroyed_) {
                c.created_ = true;
                c.on_create();
            }
        }
    }
    for (Object* o : activated) {
        for (size_t i = 0; i < o->components_.size(); ++i) {
            Component& c = *o->components_[i];
            if (o->active_in_hierarchy_ && c.created_ && c.enabled_ && !c.running_) {
                run_activation_hooks(c);
            }
        }
    }
}

void SceneGraph::run_activation_hooks(Component& c) {
    if (c.destroyed_ || !c.object_->active_in_hierarchy_) {
        return;
    }
    if (!c.created_) {
        c.created_ = true;
        c.on_create();
    }
    // Checked again after on_create, which may have disabled the component or switched its object
    // off.
    if (c.enabled_ && !c.running_ && c.object_->active_in_hierarchy_) {
        c.running_ = true;
        c.on_enable();
        if (!c.started_) {
            pending_start_.push_back(&c);
        }
    }
}

// Only a component that is running gets on_disable, so it pairs with on_enable. The flag falls
// before the hook, so a nested call does nothing.
void SceneGraph::run_disable_hook(Component& c) {
    if (c.running_) {
        c.running_ = false;
        c.on_disable();
    }
}

void SceneGraph::refresh_activation(Object& root) {
    ++structure_revision_;
    // An object still being built is left to register_built, which works out its flag and runs its
    // hooks.
    if (!root.alive_) {
        return;
    }
    std::vector<Object*> on;
    std::vector<Object*> off;
    collect_activation_changes(root, on, off);
    // A deactivated object's sequences end with it; its delayed calls run on.
    for (Object* o : off) {
        for (size_t i = 0; i < o->components_.size(); ++i) {
            Component& c = *o->components_[i];
            engine_.scheduler().stop_sequences(c);
            run_disable_hook(c);
        }
    }
    for (Object* o : on) {
        for (size_t i = 0; i < o->components_.size(); ++i) {
            run_activation_hooks(*o->components_[i]);
        }
    }
}

void SceneGraph::collect_activation_changes(Object& o, std::vector<Object*>& on,
                                            std::vector<Object*>& off) {
    // The parent is visited before its children, so its flag is already the new one. A child
    // switched off by itself stays off when its parent comes on, and lands in neither list.
    bool active = o.alive_ && o.active_self_ && (!o.parent_ || o.parent_->active_in_hierarchy_);
    if (active != o.active_in_hierarchy_) {
        o.active_in_hierarchy_ = active;
        if (active) {
            index_insert(o);
            on.push_back(&o);
        } else {
            index_erase(o);
            off.push_back(&o);
        }
    }
    for (Object* c : o.children_) {
        collect_activation_changes(*c, on, off);
    }
}

void SceneGraph::index_insert(Object& o) {
    if (!o.tag_.empty()) {
        o.tag_list_ = active_by_tag_.insert(o.tag_, &o);
    }
    o.name_list_ = active_by_name_.insert(o.name_, &o);
    for (const auto& c : o.components_) {
        index_component(o, *c);
    }
}

void SceneGraph::index_component(Object& o, const Component& c) {
    size_t slot = c.type_->slot;
    if (slot >= active_by_component_.size()) {
        active_by_component_.resize(slot + 1);
    }
    active_by_component_[slot].insert(&o);
}

void SceneGraph::index_erase(Object& o) {
    // Goes through the list pointer kept at insertion, so no key is looked up again.
    if (o.tag_list_) {
        active_by_tag_.erase(*o.tag_list_, &o);
        o.tag_list_ = nullptr;
    }
    if (o.name_list_) {
        active_by_name_.erase(*o.name_list_, &o);
        o.name_list_ = nullptr;
    }
    for (const auto& c : o.components_) {
        size_t slot = c->type_->slot;
        if (slot < active_by_component_.size()) {
            active_by_component_[slot].erase(&o);
        }
    }
}

void SceneGraph::set_watched(Object& o, bool watched) {
    o.watched_ = watched;
}

// Closes the gaps in place: [A, null, C, null] becomes [A, C], and C's index goes from 2 to 1. The
// indexes must follow, since destroy_now finds an object's entry by them.
void SceneGraph::compact_order() const {
    size_t kept = 0;
    for (size_t i = 0; i < order_.size(); ++i) {
        if (order_[i]) {
            order_[kept] = order_[i];
            order_[kept]->order_index_ = kept;
            ++kept;
        }
    }
    order_.resize(kept);
    dead_in_order_ = 0;
}

Object* SceneGraph::find_with_tag(std::string_view tag) const {
    const ObjectList* list = active_by_tag_.find(tag);
    // The index answers null for an emptied list too, so there is a first entry to read.
    return list ? *list->begin() : nullptr;
}

std::vector<Object*> SceneGraph::find_all_with_tag(std::string_view tag) const {
    const ObjectList* list = active_by_tag_.find(tag);
    if (!list) {
        return {};
    }
    return {list->begin(), list->end()};
}

size_t SceneGraph::count_with_tag(std::string_view tag) const {
    const ObjectList* list = active_by_tag_.find(tag);
    return list ? list->size() : 0;
}

Object* SceneGraph::find_named(std::string_view name) const {
    const ObjectList* list = active_by_name_.find(name);
    return list ? *list->begin() : nullptr;
}

void SceneGraph::collect_subtree(Object& o, std::vector<Object*>& out) {
    out.push_back(&o);
    for (Object* c : o.children_) {
        collect_subtree(*c, out);
    }
}

void SceneGraph::destroy_deferred(Object* object) {
    if (!object || object->destroy_pending_) {
        return;
    }
    std::vector<Object*> subtree;
    collect_subtree(*object, subtree);
    for (Object* o : subtree) {
        o->destroy_pending_ = true;
    }
    // Only the top is queued, because destroy_now takes the objects below it along.
    pending_destroy_.push_back(object);
}

void SceneGraph::destroy_now(Object& root) {
    ++structure_revision_;
    std::vector<Object*> subtree;
    collect_subtree(root, subtree);
    for (Object* o : subtree) {
        o->destroy_pending_ = true;
        for (size_t i = 0; i < o->components_.size(); ++i) {
            Component& c = *o->components_[i];
            run_disable_hook(c);
            if (c.created_ && !c.destroyed_) {
                c.destroyed_ = true;
                c.on_destroy();
            }
            // Also marks components that were never created; they get no on_destroy, but can no
            // longer be activated.
            c.destroyed_ = true;
            engine_.scheduler().forget(c);
        }
    }
    for (Object* o : subtree) {
        if (o->active_in_hierarchy_) {
            index_erase(*o);
            o->active_in_hierarchy_ = false;
        }
        o->alive_ = false;
    }
    if (root.parent_) {
        root.mark_world_dirty();  // while its parent still counts it among its clean children
        std::erase(root.parent_->children_, &root);
        root.parent_ = nullptr;
    }
    if (!pending_start_.empty()) {
        // Must come before the slots are freed: the queue holds raw pointers, and the test reads
        // the components themselves.
        std::erase_if(pending_start_, [](Component* c) { return c->destroyed_; });
    }
    for (Object* o : subtree) {
        if (o->order_index_ < order_.size() && order_[o->order_index_] == o) {
            order_[o->order_index_] = nullptr;
            ++dead_in_order_;
        }
    }
    // The newest objects are the ones most often gone again (a spent effect): their entries
    // leave the end of the list at once, so the list is not closed up over every object.
    while (!order_.empty() && !order_.back()) {
        order_.pop_back();
        --dead_in_order_;
    }
    for (Object* o : subtree) {
        Slot& slot = slots_[o->slot_];
        // Raised before the object is freed, so handles already give null while its destructor
        // runs.
        ++slot.generation;
        free_slots_.push_back(o->slot_);
        slot.object.reset();
    }
}

void SceneGraph::apply_pending_destroys() {
    while (!pending_destroy_.empty()) {
        // Destroys asked for by hooks land in the fresh queue and are taken in the next round.
        auto batch = std::exchange(pending_destroy_, {});
        std::vector<ObjectRef> refs(batch.begin(), batch.end());
        for (ObjectRef& r : refs) {
            if (Object* o = r.get()) {
                destroy_now(*o);
            }
        }
    }
}

namespace {
// One survivor anywhere below keeps the whole tree, its other objects included.
bool holds_survivor(const Object& o) {
    if (o.survives_loads()) {
        return true;
    }
    for (const Object* c : o.children()) {
        if (holds_survivor(*c)) {
            return true;
        }
    }
    return false;
}
}  // namespace

void SceneGraph::destroy_all_but_survivors() {
    // Roots are gathered as handles first, since destroying changes the list being walked and a
    // hook may destroy another root.
    std::vector<ObjectRef> doomed;
    for (Object* o : objects()) {
        if (!o->parent_ && !holds_survivor(*o)) {
            doomed.emplace_back(o);
        }
    }
    for (ObjectRef& r : doomed) {
        if (Object* o = r.get()) {
            destroy_now(*o);
        }
    }
    pending_destroy_.clear();
}

void SceneGraph::destroy_everything() {
    std::vector<ObjectRef> roots;
    for (Object* o : objects()) {
        if (!o->parent_) {
            roots.emplace_back(o);
        }
    }
    for (ObjectRef& r : roots) {
        if (Object* o = r.get()) {
            destroy_now(*o);
        }
    }
    // The queue holds raw pointers, which may now be to destroyed objects.
    pending_destroy_.clear();
}

}  // namespace curbside
