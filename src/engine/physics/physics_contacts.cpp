// Contact events: the touching pairs of each step, found in Bullet's manifolds and compared
// with the step before, delivered to the behaviour components of both sides.
#include <algorithm>

#include "engine/core/component_dispatch.h"
#include "engine/core/object.h"
#include "engine/core/scene_graph.h"
#include "engine/physics/physics_bullet.h"

namespace curbside {

namespace {

// Bullet keeps manifold points for shapes that are near but apart, so a pair starts touching
// only with a point at or below zero distance. Once touching it stays so while a point is
// within this distance, so that a box resting on the ground does not flicker.
constexpr btScalar kKeepDistance = 0.01f;

PhysicsCollider* collider_of(const btCollisionObject* object, int child_index) {
    switch (static_cast<RecordKind>(object->getUserIndex())) {
        case RecordKind::Body:
            return static_cast<PhysicsBody*>(object->getUserPointer())->collider_at(child_index);
        case RecordKind::Collider:
            return static_cast<PhysicsCollider*>(object->getUserPointer());
    }
    return nullptr;
}

// The velocity of a collider's side at a world point at the start of the step.
btVector3 velocity_at(const PhysicsCollider& c, const btVector3& point) {
    const PhysicsBody* b = c.owner;
    if (!b || !b->body) {
        return {0, 0, 0};
    }
    return b->step_linear + b->step_angular.cross(point - b->previous.getOrigin());
}

// The collider a manifold's object stands for at each of its points, when that is the same
// at every point: a static collider or trigger, or a body of one solid (or none).
bool one_collider(const btCollisionObject* object, PhysicsCollider*& out) {
    if (static_cast<RecordKind>(object->getUserIndex()) == RecordKind::Body) {
        const auto* b = static_cast<const PhysicsBody*>(object->getUserPointer());
        if (b->solids.size() > 1) {
            return false;
        }
        out = b->solids.empty() ? nullptr : b->solids.front();
        return true;
    }
    out = collider_of(object, -1);
    return true;
}

bool pairs_up(const PhysicsCollider* c0, const PhysicsCollider* c1) {
    return c0 && c1 && c0 != c1 && !(c0->owner && c0->owner == c1->owner);
}

}  // namespace

void ContactTracker::collect(btDispatcher& dispatcher, std::vector<Found>& out) const {
    out.clear();
    int manifolds = dispatcher.getNumManifolds();
    for (int i = 0; i < manifolds; ++i) {
        const btPersistentManifold* m = dispatcher.getManifoldByIndexInternal(i);
        int points = m->getNumContacts();
        if (points == 0) {
            continue;
        }
        // A manifold holds up to four points, mostly of one pair of colliders (more only
        // for compound bodies): keep the deepest point of each pair.
        struct Deepest {
            PhysicsCollider* c0;
            PhysicsCollider* c1;
            int point;
        };
        Deepest deepest[4];
        int pairs = 0;
        PhysicsCollider* c0 = nullptr;
        PhysicsCollider* c1 = nullptr;
        if (one_collider(m->getBody0(), c0) && one_collider(m->getBody1(), c1)) {
            // The same pair at every point: its first deepest point within reach.
            if (!pairs_up(c0, c1)) {
                continue;
            }
            int best = -1;
            for (int j = 0; j < points; ++j) {
                btScalar d = m->getContactPoint(j).getDistance();
                if (d <= kKeepDistance &&
                    (best < 0 || d < m->getContactPoint(best).getDistance())) {
                    best = j;
                }
            }
            if (best >= 0) {
                deepest[pairs++] = {c0, c1, best};
            }
        } else {
            for (int j = 0; j < points; ++j) {
                const btManifoldPoint& p = m->getContactPoint(j);
                if (p.getDistance() > kKeepDistance) {
                    continue;
                }
                c0 = collider_of(m->getBody0(), p.m_index0);
                c1 = collider_of(m->getBody1(), p.m_index1);
                if (!pairs_up(c0, c1)) {
                    continue;
                }
                int k = 0;
                while (k < pairs && (deepest[k].c0 != c0 || deepest[k].c1 != c1)) {
                    ++k;
                }
                if (k == pairs) {
                    deepest[pairs++] = {c0, c1, j};
                } else if (p.getDistance() < m->getContactPoint(deepest[k].point).getDistance()) {
                    deepest[k].point = j;
                }
            }
        }
        for (int k = 0; k < pairs; ++k) {
            PhysicsCollider* a = deepest[k].c0;
            PhysicsCollider* b = deepest[k].c1;
            const btManifoldPoint& p = m->getContactPoint(deepest[k].point);
            btVector3 normal = p.m_normalWorldOnB;  // from body 1 towards body 0
            if (a->id > b->id) {
                std::swap(a, b);
                normal = -normal;
            }
            Found& f = out.emplace_back();
            f.key_a = a->id;
            f.key_b = b->id;
            f.collider_a = a;
            f.collider_b = b;
            f.trigger = a->is_trigger() || b->is_trigger();
            f.distance = static_cast<float>(p.getDistance());
            f.at = p.getPositionWorldOnB();
            f.normal = normal;
        }
    }
    auto before = [](const Found& x, const Found& y) {
        if (x.key_a != y.key_a) {
            return x.key_a < y.key_a;
        }
        return x.key_b != y.key_b ? x.key_b < y.key_b : x.distance < y.distance;
    };
    // Found mostly in order already; a list that rises strictly has one sorted order, itself.
    if (std::adjacent_find(out.begin(), out.end(), [&before](const Found& x, const Found& y) {
            return !before(x, y);
        }) != out.end()) {
        std::sort(out.begin(), out.end(), before);
    }
    // A pair can still come from two manifolds (a compound body against another); the
    // deepest point stands for it.
    out.erase(std::unique(out.begin(), out.end(),
                          [](const Found& x, const Found& y) { return x.same_pair(y); }),
              out.end());
}

// The sides and the speed of a pair that starts touching; a pair that goes on touching keeps
// those it started with (its colliders, their objects and its speed stay the same).
void ContactTracker::begin(Touch& t) const {
    const PhysicsCollider& c0 = *t.collider_a;
    const PhysicsCollider& c1 = *t.collider_b;
    t.a = {c0.id, ObjectRef(&c0.object()), ObjectRef(&c0.owner_object())};
    t.b = {c1.id, ObjectRef(&c1.object()), ObjectRef(&c1.owner_object())};
    t.seen = {&c0.object(), &c0.owner_object(), &c1.object(), &c1.owner_object()};
    t.seen_at = scene_->structure_revision();
    t.speed = static_cast<float>((velocity_at(c0, t.at) - velocity_at(c1, t.at)).length());
}

bool ContactTracker::Touch::operator<(const Found& f) const {
    return key_a != f.key_a ? key_a < f.key_a : key_b < f.key_b;
}

bool ContactTracker::Touch::same_pair(const Found& f) const {
    return key_a == f.key_a && key_b == f.key_b;
}

void ContactTracker::after_step(btDispatcher& dispatcher, const SceneGraph& scene) {
    scene_ = &scene;
    collect(dispatcher, found_);
    uint64_t structure = scene.structure_revision();
    // Mostly a step finds just the pairs that touched before: each goes on where it stands.
    if (found_.size() == touching_.size() &&
        std::equal(found_.begin(), found_.end(), touching_.begin(),
                   [](const Found& f, const Touch& t) { return t.same_pair(f); })) {
        for (size_t k = 0; k < found_.size(); ++k) {
            go_on(touching_[k], found_[k], structure);
        }
        dispatch();
        return;
    }
    // Exits first: a ball that moves from one trigger into the next leaves before it enters.
    // Both lists are sorted by pair, so the pairs that ended are found in one walk.
    for (size_t i = 0, j = 0; i < touching_.size();) {
        if (j == found_.size() || touching_[i] < found_[j]) {
            const Touch& gone = touching_[i++];
            push(gone.trigger ? EventKind::TriggerExit : EventKind::CollisionExit, gone);
        } else if (!touching_[i].same_pair(found_[j])) {
            ++j;
        } else {
            ++i;
            ++j;
        }
    }
    merged_.clear();
    size_t i = 0;
    for (const Found& f : found_) {
        while (i < touching_.size() && touching_[i] < f) {
            ++i;  // ended: its exit is queued above
        }
        if (i < touching_.size() && touching_[i].same_pair(f)) {
            go_on(merged_.emplace_back(touching_[i++]), f, structure);
            continue;
        }
        if (f.distance > 0) {
            continue;  // near, not touching
        }
        Touch& now = merged_.emplace_back();
        now.key_a = f.key_a;
        now.key_b = f.key_b;
        take_step(now, f);
        begin(now);
        push(now.trigger ? EventKind::TriggerEnter : EventKind::CollisionEnter, now);
        if (now.trigger) {
            push(EventKind::TriggerStay, now);
        }
    }
    touching_.swap(merged_);
    dispatch();
}

// A pair that goes on touching keeps the sides and the speed it started with; the point is
// the step's.
void ContactTracker::go_on(Touch& now, const Found& f, uint64_t structure) {
    take_step(now, f);
    if (now.seen_at != structure) {
        now.seen = Sides::of(now);
        now.seen_at = structure;
    }
    if (now.trigger) {
        push(EventKind::TriggerStay, now);
    }
}

void ContactTracker::take_step(Touch& t, const Found& f) {
    t.collider_a = f.collider_a;
    t.collider_b = f.collider_b;
    t.trigger = f.trigger;
    t.distance = f.distance;
    t.at = f.at;
    t.point = from_bt(f.at);
    t.normal = from_bt(f.normal);
}

void ContactTracker::push(EventKind kind, const Touch& touch) {
    queue_.emplace_back(kind, touch);  // built in place: a touch is some 200 bytes
}

void ContactTracker::collider_removed(const PhysicsCollider& collider) {
    uint64_t id = collider.id;
    for (size_t k = dispatching_ ? next_event_ : 0; k < queue_.size(); ++k) {
        Event& e = queue_[k];
        e.to_a = e.to_a && e.touch.a.collider_id != id;
        e.to_b = e.to_b && e.touch.b.collider_id != id;
    }
    if (dispatching_) {
        removed_.push_back(id);
    }
    for (auto it = touching_.begin(); it != touching_.end();) {
        if (it->key_a != id && it->key_b != id) {
            ++it;
            continue;
        }
        Event exit{it->trigger ? EventKind::TriggerExit : EventKind::CollisionExit, *it};
        exit.to_a = it->key_a != id;
        exit.to_b = it->key_b != id;
        queue_.push_back(exit);
        it = touching_.erase(it);
    }
}

void ContactTracker::clear() {
    touching_.clear();
    queue_.clear();
    removed_.clear();
    next_event_ = 0;
}

void ContactTracker::dispatch() {
    if (dispatching_) {
        return;
    }
    dispatching_ = true;
    while (next_event_ < queue_.size()) {
        // What a delivery queues goes on the end of the queue, which may move the events:
        // this one is read by its place, and only what is needed is kept aside.
        size_t at = next_event_++;
        const Event& e = queue_[at];
        EventKind kind = e.kind;
        bool to_b = e.to_b;
        uint64_t b_id = e.touch.b.collider_id;
        uint64_t structure = scene_->structure_revision();
        Sides sides = sides_now(e.touch);
        if (!sides.a_collider || !sides.a_owner || !sides.b_collider || !sides.b_owner) {
            continue;  // one side has been destroyed: nobody hears of the pair again
        }
        auto gone = [this](uint64_t id) {
            return !removed_.empty() &&
                   std::find(removed_.begin(), removed_.end(), id) != removed_.end();
        };
        bool to_a = e.to_a && !gone(e.touch.a.collider_id);
        if (to_a) {
            deliver(kind, e.touch, sides.a_collider, sides.a_owner, sides.b_collider, sides.b_owner,
                    e.touch.normal);
        }
        if (to_b && !gone(b_id)) {
            const Touch& t = queue_[at].touch;
            if (to_a && scene_->structure_revision() != structure) {
                // What A's side did may have destroyed objects of either side (a destroyed
                // object changes the scene's structure).
                sides = Sides::of(t);
            }
            deliver(kind, t, sides.b_collider, sides.b_owner, sides.a_collider, sides.a_owner,
                    -t.normal);
        }
    }
    queue_.clear();
    removed_.clear();
    next_event_ = 0;
    dispatching_ = false;
}

ContactTracker::Sides ContactTracker::sides_now(const Touch& t) const {
    return t.seen_at == scene_->structure_revision() ? t.seen : Sides::of(t);
}

void ContactTracker::deliver(EventKind kind, const Touch& touch, Object* self_collider,
                             Object* self_owner, Object* other_collider, Object* other_owner,
                             Vec3 normal) {
    Contact contact;
    contact.other = other_owner;
    contact.other_collider = other_collider;
    contact.relative_speed = touch.speed;
    contact.point = touch.point;
    contact.normal = normal;
    static constexpr uint8_t kMasks[] = {
        ComponentDispatch::kCollisionEnter, ComponentDispatch::kCollisionExit,
        ComponentDispatch::kTriggerEnter, ComponentDispatch::kTriggerStay,
        ComponentDispatch::kTriggerExit};
    uint8_t mask = kMasks[static_cast<int>(kind)];
    Object* targets[2] = {self_collider, self_owner};
    int count = targets[0] == targets[1] ? 1 : 2;
    for (int k = 0; k < count; ++k) {
        Object* target = targets[k];
        if (!target) {
            continue;
        }
        const auto& components = target->components();
        for (size_t i = 0; i < components.size(); ++i) {
            Component& c = *components[i];
            if (!ComponentDispatch::hears(c, mask)) {
                continue;
            }
            switch (kind) {
                case EventKind::CollisionEnter:
                    ComponentDispatch::collision_enter(c, contact);
                    break;
                case EventKind::CollisionExit:
                    ComponentDispatch::collision_exit(c, contact);
                    break;
                case EventKind::TriggerEnter:
                    ComponentDispatch::trigger_enter(c, contact);
                    break;
                case EventKind::TriggerStay:
                    ComponentDispatch::trigger_stay(c, contact);
                    break;
                case EventKind::TriggerExit:
                    ComponentDispatch::trigger_exit(c, contact);
                    break;
            }
        }
    }
}

}  // namespace curbside
