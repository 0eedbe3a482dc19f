// The Bullet world behind PhysicsWorld: building bodies and colliders from the scene,
// following objects that code moves, the fixed step and writing poses back.
#include <BulletCollision/BroadphaseCollision/btDbvtBroadphase.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/core/engine.h"
#include "engine/core/object.h"
#include "engine/physics/physics_bullet.h"

namespace curbside {

namespace {

btTransform offset_by(const btVector3& v) {
    return btTransform(btQuaternion::getIdentity(), v);
}

bool same_place(const btVector3& a, const btVector3& b) {
    return (a - b).length2() < 1e-10f;
}

bool same_turn(const btQuaternion& a, const btQuaternion& b) {
    return std::fabs(a.dot(b)) > 1 - 1e-6f;
}

bool same_pose(const btTransform& a, const btTransform& b) {
    return same_place(a.getOrigin(), b.getOrigin()) && same_turn(a.getRotation(), b.getRotation());
}

// The turn of a pure offset's pose, as its basis gives it back.
const btQuaternion kUnturned = offset_by(btVector3(0, 0, 0)).getRotation();

btTransform lerp_pose(const btTransform& a, const btTransform& b, btScalar t) {
    return btTransform(a.getRotation().slerp(b.getRotation(), t),
                       a.getOrigin().lerp(b.getOrigin(), t));
}

// One step's part of a move that has more steps left.
void advance_part(const KinematicMove& move, btCollisionObject& object) {
    btScalar share = btScalar(1) / static_cast<btScalar>(move.steps_left);
    object.setWorldTransform(lerp_pose(object.getWorldTransform(), move.target, share));
}

// Moves a kinematic object one step of the way to where code put it (inline: the step moves
// every kinematic body, mostly in one part).
inline void advance(KinematicMove& move, btCollisionObject& object) {
    if (move.steps_left <= 0) {
        return;
    }
    if (move.steps_left == 1) {
        object.setWorldTransform(move.target);  // the last part: no turning arc to work out
    } else {
        advance_part(move, object);
    }
    --move.steps_left;
}

// Keeps the broadphase groups, and keeps a body's own triggers from pairing with the body
// (they share its id as user index 2; 0 is "no body").
class PairFilter final : public btOverlapFilterCallback {
  public:
    bool needBroadphaseCollision(btBroadphaseProxy* a, btBroadphaseProxy* b) const override {
        if (!(a->m_collisionFilterGroup & b->m_collisionFilterMask) ||
            !(b->m_collisionFilterGroup & a->m_collisionFilterMask)) {
            return false;
        }
        int ia = static_cast<const btCollisionObject*>(a->m_clientObject)->getUserIndex2();
        int ib = static_cast<const btCollisionObject*>(b->m_clientObject)->getUserIndex2();
        return ia == 0 || ia != ib;
    }
};

int mobile_mask() {
    return kMobileGroup | kFixedGroup;
}

}  // namespace

// --- Records ---------------------------------------------------------------------------------

// A pose moved by an offset in its own axes: the product with a pure offset, without the
// matrix product with identity (which gives the same basis, bit for bit).
btTransform PhysicsBody::object_pose(const btTransform& com) const {
    return btTransform(com.getBasis(), com(-com_offset));
}

btTransform PhysicsBody::com_pose(const btTransform& object_pose) const {
    return btTransform(object_pose.getBasis(), object_pose(com_offset));
}

// --- The world -------------------------------------------------------------------------------

PhysicsWorld::Impl::Impl(Engine& e) : engine(e) {
    // Bullet's default pools hold 4096 contact manifolds and pair algorithms, written through
    // when made, so 3.6 MB stay resident in every scene; a level keeps far fewer pairs
    // touching, and past a pool's end Bullet allocates as it goes.
    btDefaultCollisionConstructionInfo pools;
    pools.m_defaultMaxPersistentManifoldPoolSize = 512;
    pools.m_defaultMaxCollisionAlgorithmPoolSize = 512;
    configuration = std::make_unique<btDefaultCollisionConfiguration>(pools);
    dispatcher = std::make_unique<btCollisionDispatcher>(configuration.get());
    broadphase = std::make_unique<btDbvtBroadphase>();
    pair_filter = std::make_unique<PairFilter>();
    broadphase->getOverlappingPairCache()->setOverlapFilterCallback(pair_filter.get());
    solver = std::make_unique<btSequentialImpulseConstraintSolver>();
    world = std::make_unique<btDiscreteDynamicsWorld>(dispatcher.get(), broadphase.get(),
                                                      solver.get(), configuration.get());
    world->setGravity(gravity);
    // Static colliders keep their boxes until code moves them; updating all of them every
    // step doubles the cost of a step in a level of 500 props.
    world->setForceUpdateAllAabbs(false);
    seen_game_time = engine.clock().game_time();
}

PhysicsWorld::Impl::~Impl() {
    for (auto& c : live_colliders()) {
        take_collider_out(*c);
        c->object_ptr->stop_following_moves();
        c->component->record_ = nullptr;
    }
    for (auto& b : bodies) {
        take_body_out(*b);
        b->component->record_ = nullptr;
    }
}

void PhysicsWorld::simulate(float /*game_delta*/) {
    Impl& w = *impl_;
    // Counted from the clock's own double game time, so that 1/60 s frames meet 1/60 s steps
    // exactly instead of drifting by a float's rounding every frame.
    double now = w.engine.clock().game_time();
    double delta = now - w.seen_game_time;
    w.seen_game_time = now;
    if (delta <= 0) {
        return;  // time stands still: no steps, no contacts
    }
    w.accumulator += delta;
    int steps = static_cast<int>(std::ceil(w.accumulator / kStepSeconds - 1e-6));
    double after = w.accumulator - steps * kStepSeconds;
    if (steps > kMaxStepsPerFrame) {
        steps = kMaxStepsPerFrame;
        after = 0;
    }
    for (int i = 0; i < steps; ++i) {
        w.step(steps - i);
    }
    w.accumulator = after;
    // Each step wrote its own result; a frame that ends between steps draws in between.
    float alpha = static_cast<float>(1 + after / kStepSeconds);
    if (steps == 0 || alpha < 0.999f) {
        w.write_back(std::min(alpha, 1.0f));
    }
}

void PhysicsWorld::scene_loaded() {
    impl_->seen_game_time = impl_->engine.clock().game_time();
    impl_->accumulator = 0;
}

void PhysicsWorld::Impl::add_body(Rigidbody& rb) {
    auto record = std::make_unique<PhysicsBody>();
    record->component = &rb;
    record->id = next_id++;
    rb.record_ = record.get();
    bodies.push_back(std::move(record));
    structure_dirty = true;
    body_lists_stale = true;
}

void PhysicsWorld::Impl::remove_body(Rigidbody& rb) {
    PhysicsBody* b = rb.record_;
    if (!b) {
        return;
    }
    // Its colliders leave the world with it; they come back as static ones, or as part of a
    // body further up, at the next step.
    for (auto& c : live_colliders()) {
        if (c->owner == b) {
            contacts.collider_removed(*c);
            take_collider_out(*c);
            c->owner = nullptr;
            c->child_index = -1;
            c->needs_rebuild = true;
        }
    }
    take_body_out(*b);
    rb.record_ = nullptr;
    std::erase_if(bodies, [b](const auto& p) { return p.get() == b; });
    structure_dirty = true;
    body_lists_stale = true;
}

void PhysicsWorld::Impl::add_collider(Collider& c) {
    auto record = std::make_unique<PhysicsCollider>();
    record->component = &c;
    record->object_ptr = &c.object();
    record->id = next_id++;
    c.record_ = record.get();
    // The object's colliders hang on its move note, newest first.
    Object& o = c.object();
    if (o.move_list() == &moved) {
        record->next_on_object = static_cast<PhysicsCollider*>(o.move_note());
    }
    o.follow_moves(moved, record.get());
    colliders.add(std::move(record));
    structure_dirty = true;
}

void PhysicsWorld::Impl::remove_collider(Collider& c) {
    PhysicsCollider* r = c.record_;
    if (!r) {
        return;
    }
    contacts.collider_removed(*r);
    take_collider_out(*r);
    if (PhysicsBody* owner = r->owner) {
        std::erase(owner->solids, r);
        std::erase(owner->triggers, r);
        owner->needs_rebuild = true;
        body_lists_stale = true;
    }
    c.record_ = nullptr;
    Object& o = r->object();
    auto* head = static_cast<PhysicsCollider*>(o.move_note());
    if (head == r) {
        if (r->next_on_object) {
            o.follow_moves(moved, r->next_on_object);
        } else {
            o.stop_following_moves();
        }
    } else {
        for (PhysicsCollider* p = head; p; p = p->next_on_object) {
            if (p->next_on_object == r) {
                p->next_on_object = r->next_on_object;
                break;
            }
        }
    }
    if (r->moved_by_code) {
        std::erase(moving_statics, r);
    }
    colliders.remove(*r);  // the record goes with it
    structure_dirty = true;
}

PhysicsBody* PhysicsWorld::Impl::resolve_owner(const PhysicsCollider& c) const {
    for (Object* o = &c.object(); o; o = o->parent()) {
        if (auto* rb = o->get<Rigidbody>(); rb && rb->record_) {
            return rb->record_;
        }
    }
    return nullptr;
}

void PhysicsWorld::Impl::assign_owner(PhysicsCollider& c, PhysicsBody* owner) {
    if (c.owner == owner) {
        return;
    }
    contacts.collider_removed(c);
    take_collider_out(c);
    if (c.owner) {
        std::erase(c.owner->solids, &c);
        std::erase(c.owner->triggers, &c);
        c.owner->needs_rebuild = true;
        body_lists_stale = true;
    }
    c.owner = owner;
    c.child_index = -1;
    c.needs_rebuild = true;
    if (owner) {
        owner->needs_rebuild = true;
    }
}

inline void PhysicsWorld::Impl::own_collider_moved(PhysicsCollider& c, const Object& object,
                                                   uint64_t revision) {
    // Exactly the case in which sync_collider would only note the revision: on the body's
    // own object, not waiting for a rebuild, at the scale it was built with, its pose held.
    if (c.revision != revision && c.object_ptr == &object && !c.needs_rebuild &&
        c.holds_on_own_object() && object.lossy_scale() == c.built_scale) {
        c.revision = revision;
    }
}

void PhysicsWorld::Impl::sync(int steps_left) {
    moved.take(moved_objects_);
    bool every_collider = structure_dirty || collider_rebuild_pending;
    if (structure_dirty) {
        structure_dirty = false;
        for (auto& c : live_colliders()) {
            assign_owner(*c, resolve_owner(*c));
        }
    }
    for (auto& bp : bodies) {
        PhysicsBody& b = *bp;
        uint64_t revision = b.object().transform_revision();
        if (revision == b.revision) {
            continue;
        }
        b.revision = revision;
        Object& object = b.object();
        if (b.body && b.in_world && !b.needs_rebuild) {
            if (b.kinematic) {
                // Worked out in place, as com_pose(pose_of(object)) would; the basis comes
                // from the turn alone, so the same turn, bit for bit, gives the same basis.
                btTransform& target = b.move.target;
                Quat turn = object.rotation();
                // The centre of mass's offset turned with it likewise: target(com_offset) is
                // that turned offset plus the place.
                if (!b.move.turn_known || std::memcmp(&turn, &b.move.turn, sizeof turn) != 0) {
                    btMatrix3x3& basis = target.getBasis();
                    basis.setRotation(to_bt(turn));
                    b.move.turn = turn;
                    b.move.turn_known = true;
                    b.move.turned_offset = b.com_offset.dot3(basis[0], basis[1], basis[2]);
                }
                target.setOrigin(b.move.turned_offset + to_bt(object.position()));
                b.move.steps_left = steps_left;
            } else {
                teleport(b, b.com_pose(pose_of(object)));
            }
        }
        // The colliders on the body's own object moved with it; one whose shape still fits
        // as built has nothing to do but note the revision, which spares the search below.
        for (PhysicsCollider* c : b.solids) {
            own_collider_moved(*c, object, revision);
        }
        for (PhysicsCollider* c : b.triggers) {
            own_collider_moved(*c, object, revision);
        }
    }
    if (every_collider) {
        collider_rebuild_pending = false;
        for (auto& c : live_colliders()) {
            sync_collider(*c, steps_left);
        }
    } else if (!moved_objects_.empty()) {
        // Only a collider whose object moved can have a new revision; they are taken in the
        // world's own order (ids rise along it), so Bullet sees the same changes in the same
        // order as when every collider is looked at.
        // One already at its object's revision and not waiting for a rebuild has nothing to
        // do (a dynamic body's colliders after the write-back, a moved body's checked above).
        to_sync_.clear();
        for (Object* o : moved_objects_) {
            for (auto* c = static_cast<PhysicsCollider*>(o->move_note()); c;
                 c = c->next_on_object) {
                if (c->needs_rebuild || c->revision != o->transform_revision()) {
                    to_sync_.push_back(c);
                }
            }
        }
        auto by_id = [](const PhysicsCollider* x, const PhysicsCollider* y) {
            return x->id < y->id;
        };
        // Mostly taken in order already (the same objects move in the same order each frame).
        if (!std::is_sorted(to_sync_.begin(), to_sync_.end(), by_id)) {
            std::sort(to_sync_.begin(), to_sync_.end(), by_id);
        }
        for (PhysicsCollider* c : to_sync_) {
            sync_collider(*c, steps_left);
        }
    }
    for (auto& b : bodies) {
        if (b->needs_rebuild) {
            rebuild_body(*b);
        }
    }
}

void PhysicsWorld::Impl::sync_collider(PhysicsCollider& c, int steps_left) {
    uint64_t revision = c.object_ptr->transform_revision();
    if (revision != c.revision) {
        c.revision = revision;
        // A move can put a collider under another body, unless it sits on its body's own
        // object: that one is found first however the object moves, and only a body or
        // collider coming or going (resolved above) can change it.
        // The owner is found again only when the scene's objects were re-parented or gained
        // components since; a body coming or going is resolved above.
        uint64_t structure = engine.scene().structure_revision();
        if ((!c.owner || c.object_ptr != &c.owner->object()) && c.owner_resolved != structure) {
            assign_owner(c, resolve_owner(c));
            c.owner_resolved = structure;
        }
        if (!c.needs_rebuild) {
            if (!(c.object().lossy_scale() == c.built_scale)) {
                c.needs_rebuild = true;
                if (c.owner) {
                    c.owner->needs_rebuild = true;
                }
            } else if (c.owner) {
                if (!local_pose_holds(c)) {
                    if (c.is_trigger()) {
                        c.set_local(local_pose(c));
                    } else {
                        c.owner->needs_rebuild = true;
                    }
                }
            } else if (c.own) {
                static_moved(c, collider_pose(*c.component), steps_left);
            }
        }
    }
    if (c.needs_rebuild) {
        rebuild_collider(c);
    }
}

btVector3 PhysicsWorld::Impl::own_offset(const PhysicsCollider& c) const {
    return to_bt(c.component->center.scaled(c.built_scale)) - c.owner->com_offset;
}

btTransform PhysicsWorld::Impl::local_pose(const PhysicsCollider& c) const {
    const PhysicsBody& owner = *c.owner;
    if (c.object_ptr == &owner.object()) {
        // On the body's own object, whatever its pose: only the two offsets count (and a
        // moving car is spared working its pose out twice a step).
        return offset_by(own_offset(c));
    }
    return owner.com_pose(pose_of(owner.object())).inverse() * collider_pose(*c.component);
}

bool PhysicsWorld::Impl::local_pose_holds(PhysicsCollider& c) const {
    if (c.object_ptr != &c.owner->object()) {
        return same_pose(local_pose(c), c.local);
    }
    // A pure offset: its place is the offset itself and its turn always the same, so only
    // the kept pose's turn needs comparing, and that once until the pose changes.
    if (!same_place(own_offset(c), c.local.getOrigin())) {
        return false;
    }
    if (c.local_turn == PhysicsCollider::Turn::Unknown) {
        c.local_turn = same_turn(kUnturned, c.local.getRotation()) ? PhysicsCollider::Turn::Unturned
                                                                   : PhysicsCollider::Turn::Turned;
    }
    if (c.local_turn != PhysicsCollider::Turn::Unturned) {
        return false;
    }
    c.held = true;
    c.held_center = c.component->center;
    return true;
}

void PhysicsWorld::Impl::rebuild_if_needed(PhysicsBody& b) {
    if (structure_dirty || b.needs_rebuild) {
        sync(1);
    }
}

btRigidBody* PhysicsWorld::Impl::bullet_body(Rigidbody& rb) {
    if (!rb.record_) {
        return nullptr;
    }
    rebuild_if_needed(*rb.record_);
    return rb.record_ ? rb.record_->body.get() : nullptr;
}

void PhysicsWorld::Impl::take_collider_out(PhysicsCollider& c) {
    if (!c.own || !c.in_world) {
        return;
    }
    if (!c.owner) {
        ++statics_revision;
    }
    if (auto* body = btRigidBody::upcast(c.own.get())) {
        world->removeRigidBody(body);
    } else {
        world->removeCollisionObject(c.own.get());
    }
    c.in_world = false;
}

void PhysicsWorld::Impl::put_collider_in(PhysicsCollider& c) {
    if (!c.owner) {
        ++statics_revision;
    }
    int group = c.owner ? kMobileGroup : kFixedGroup;
    int mask = kMobileGroup;
    if (c.owner && (!c.is_trigger() || c.component->sensesStatic)) {
        mask = mobile_mask();
    }
    if (auto* body = btRigidBody::upcast(c.own.get())) {
        world->addRigidBody(body, group, mask);
    } else {
        world->addCollisionObject(c.own.get(), group, mask);
    }
    c.in_world = true;
}

void PhysicsWorld::Impl::rebuild_collider(PhysicsCollider& c) {
    c.needs_rebuild = false;
    c.placed = false;
    c.held = false;  // the built scale changes
    c.built_scale = c.object().lossy_scale();
    c.revision = c.object().transform_revision();
    take_collider_out(c);
    c.own.reset();
    c.shape.reset();
    bool trigger = c.is_trigger();
    if (c.owner && !trigger) {
        c.owner->needs_rebuild = true;  // a child of the body's compound shape
        return;
    }
    c.shape = make_shape(c.component->shape_spec(), c.built_scale);
    if (trigger) {
        c.own = std::make_unique<btCollisionObject>();
        c.own->setCollisionShape(c.shape.get());
        int flags = btCollisionObject::CF_NO_CONTACT_RESPONSE;
        if (c.owner) {
            flags |= btCollisionObject::CF_KINEMATIC_OBJECT;
        }
        c.own->setCollisionFlags(flags);
    } else {
        btRigidBody::btRigidBodyConstructionInfo info(0, nullptr, c.shape.get());
        info.m_friction = c.component->friction;
        info.m_restitution = c.component->bounciness;
        auto body = std::make_unique<btRigidBody>(info);
        if (c.moved_by_code) {
            body->setCollisionFlags(
                (body->getCollisionFlags() & ~btCollisionObject::CF_STATIC_OBJECT) |
                btCollisionObject::CF_KINEMATIC_OBJECT);
            body->setActivationState(DISABLE_DEACTIVATION);
        }
        c.own = std::move(body);
    }
    c.own->setUserPointer(&c);
    c.own->setUserIndex(static_cast<int>(RecordKind::Collider));
    c.own->setUserIndex2(c.owner ? static_cast<int>(c.owner->id) : 0);
    btTransform pose = collider_pose(*c.component);
    if (c.owner) {
        c.own->forceActivationState(DISABLE_DEACTIVATION);
        c.set_local(c.owner->com_pose(pose_of(c.owner->object())).inverse() * pose);
    }
    c.own->setWorldTransform(pose);
    c.own->setInterpolationWorldTransform(pose);
    put_collider_in(c);
}

void PhysicsWorld::Impl::take_body_out(PhysicsBody& b) {
    if (!b.in_world) {
        return;
    }
    take_action_out(b);
    world->removeRigidBody(b.body.get());
    b.in_world = false;
    body_lists_stale = true;
}

void PhysicsWorld::Impl::put_body_in(PhysicsBody& b) {
    world->addRigidBody(b.body.get(), kMobileGroup, mobile_mask());
    b.in_world = true;
    body_lists_stale = true;
    const Rigidbody& rb = *b.component;
    b.body->setGravity(rb.useGravity && !b.kinematic ? gravity : btVector3(0, 0, 0));
    sync_action(b);
}

ActionBody& PhysicsWorld::Impl::action_of(PhysicsBody& b) {
    if (!b.action) {
        b.action = std::make_unique<ActionBody>(*this, b);
    }
    return *b.action;
}

void PhysicsWorld::Impl::take_action_out(PhysicsBody& b) {
    if (b.action && b.action->in_world_) {
        world->removeAction(b.action.get());
        b.action->in_world_ = false;
    }
}

void PhysicsWorld::Impl::sync_action(PhysicsBody& b) {
    if (!b.action) {
        return;
    }
    bool wanted = b.action->action_ && b.in_world && !b.kinematic;
    if (wanted && !b.action->in_world_) {
        world->addAction(b.action.get());
    } else if (!wanted && b.action->in_world_) {
        world->removeAction(b.action.get());
    }
    b.action->in_world_ = wanted;
}

void PhysicsWorld::Impl::set_body_action(Rigidbody& rb, BodyAction* action) {
    PhysicsBody* b = rb.record_;
    if (!b || (b->action ? b->action->action_ : nullptr) == action) {
        return;
    }
    take_action_out(*b);
    action_of(*b).action_ = action;
    sync_action(*b);
}

ActionBody* PhysicsWorld::Impl::action_body(Rigidbody& rb) {
    return bullet_body(rb) ? &action_of(*rb.record_) : nullptr;
}

// --- What an action gets of its body ---------------------------------------------------------

void ActionBody::updateAction(btCollisionWorld* /*world*/, btScalar step_seconds) {
    action_->act(*this, static_cast<float>(step_seconds));
}

btRigidBody& ActionBody::body() const {
    return *record_.body;
}

const btVector3& ActionBody::com_offset() const {
    return record_.com_offset;
}

uint64_t ActionBody::step_count() const {
    return world_.steps;
}

uint64_t ActionBody::shape_build() const {
    return record_.shape_build;
}

RayHit ActionBody::cast_ray(const btVector3& from, const btVector3& to) const {
    int self = static_cast<int>(record_.id);
    return curbside::cast_ray(*world_.world, from, to, [self](const btCollisionObject& o) {
        return o.hasContactResponse() && o.getUserIndex2() != self;
    });
}

namespace {

// Whether an object's box in the broadphase overlaps a world box, tested as the broadphase's
// own box query tests its leaves (the world's broadphase is a dynamic tree).
bool leaf_overlaps(const btCollisionObject& object, const btDbvtVolume& box) {
    return Intersect(static_cast<const btDbvtProxy*>(object.getBroadphaseHandle())->leaf->volume,
                     box);
}

bool inside(const btVector3& low, const btVector3& high, const btVector3& region_low,
            const btVector3& region_high) {
    return region_low.x() <= low.x() && region_low.y() <= low.y() && region_low.z() <= low.z() &&
           high.x() <= region_high.x() && high.y() <= region_high.y() &&
           high.z() <= region_high.z();
}

}  // namespace

void ActionBody::find_nearby_statics(const btVector3& low, const btVector3& high) {
    btVector3 reach(kNearbyReach, kNearbyReach, kNearbyReach);
    nearby_low_ = low - reach;
    nearby_high_ = high + reach;
    objects_in_box(*world_.world, nearby_low_, nearby_high_, nearby_statics_);
    // A static solid stays where it is until code moves it, and then it is kinematic.
    std::erase_if(nearby_statics_, [](const btCollisionObject* o) {
        return !o->hasContactResponse() || !o->isStaticObject();
    });
    nearby_revision_ = world_.statics_revision;
}

void ActionBody::gather_solids(const btVector3& low, const btVector3& high, bool dynamic_bodies,
                               std::vector<const btCollisionObject*>& out) {
    if (nearby_revision_ != world_.statics_revision ||
        !inside(low, high, nearby_low_, nearby_high_)) {
        find_nearby_statics(low, high);
    }
    const btDbvtVolume box = btDbvtVolume::FromMM(low, high);
    out.clear();
    for (const btCollisionObject* o : nearby_statics_) {
        if (leaf_overlaps(*o, box)) {
            out.push_back(o);
        }
    }
    for (const auto& b : world_.bodies) {
        if (b.get() != &record_ && b->in_world && (dynamic_bodies || b->kinematic) &&
            leaf_overlaps(*b->body, box)) {
            out.push_back(b->body.get());
        }
    }
    for (const PhysicsCollider* c : world_.moving_statics) {
        if (c->in_world && leaf_overlaps(*c->own, box)) {
            out.push_back(c->own.get());
        }
    }
}

void ActionBody::solids_in_box(const btVector3& low, const btVector3& high,
                               std::vector<const btCollisionObject*>& out) {
    gather_solids(low, high, true, out);
}

void ActionBody::fixed_solids_in_box(const btVector3& low, const btVector3& high,
                                     std::vector<const btCollisionObject*>& out) {
    gather_solids(low, high, false, out);
}

void PhysicsWorld::Impl::rebuild_body(PhysicsBody& b) {
    b.needs_rebuild = false;
    Object& object = b.object();
    const Rigidbody& rb = *b.component;
    b.revision = object.transform_revision();
    b.solids.clear();
    b.triggers.clear();
    body_lists_stale = true;
    for (auto& c : live_colliders()) {
        if (c->owner == &b) {
            (c->is_trigger() ? b.triggers : b.solids).push_back(c.get());
        }
    }
    b.com_offset = to_bt(rb.centerOfMass);
    b.move.turn_known = false;  // its turned offset is worked out afresh
    btTransform com = b.com_pose(pose_of(object));
    btTransform to_local = com.inverse();

    btVector3 linear(0, 0, 0), angular(0, 0, 0);
    if (b.body) {
        linear = b.body->getLinearVelocity();
        angular = b.body->getAngularVelocity();
    }
    take_body_out(b);
    for (PhysicsCollider* t : b.triggers) {
        t->set_local(to_local * collider_pose(*t->component));
    }
    if (b.solids.empty()) {
        b.body.reset();
        b.shape.reset();
        b.child_shapes.clear();
        return;  // nothing to collide with: the object stays where code puts it
    }

    auto compound = std::make_unique<btCompoundShape>();
    std::vector<std::unique_ptr<btCollisionShape>> shapes;
    for (size_t i = 0; i < b.solids.size(); ++i) {
        PhysicsCollider& c = *b.solids[i];
        c.built_scale = c.object().lossy_scale();
        c.revision = c.object().transform_revision();
        c.needs_rebuild = false;
        c.child_index = static_cast<int>(i);
        c.set_local(to_local * collider_pose(*c.component));
        auto shape = make_shape(c.component->shape_spec(), c.built_scale);
        compound->addChildShape(c.local, shape.get());
        shapes.push_back(std::move(shape));
    }

    bool kinematic = rb.isKinematic;
    btScalar mass = kinematic ? 0 : std::max(rb.mass, 1e-3f);
    btVector3 inertia(0, 0, 0);
    if (!kinematic) {
        compound->calculateLocalInertia(mass, inertia);
    }
    if (!b.body) {
        btRigidBody::btRigidBodyConstructionInfo info(mass, nullptr, compound.get(), inertia);
        b.body = std::make_unique<btRigidBody>(info);
    } else {
        b.body->setCollisionShape(compound.get());
        b.body->setMassProps(mass, inertia);
        b.body->updateInertiaTensor();
    }
    b.shape = std::move(compound);
    b.child_shapes = std::move(shapes);
    b.shape_build = ++shape_builds;
    b.kinematic = kinematic;

    btRigidBody& body = *b.body;
    int flags = body.getCollisionFlags() &
                ~(btCollisionObject::CF_KINEMATIC_OBJECT | btCollisionObject::CF_STATIC_OBJECT);
    body.setCollisionFlags(kinematic ? flags | btCollisionObject::CF_KINEMATIC_OBJECT : flags);
    body.setDamping(std::clamp(rb.drag, 0.0f, 1.0f), std::clamp(rb.angularDrag, 0.0f, 1.0f));
    body.setFlags(rb.useGravity ? 0 : BT_DISABLE_WORLD_GRAVITY);
    const Collider& first = *b.solids.front()->component;
    body.setFriction(first.friction);
    body.setRestitution(first.bounciness);
    body.setUserPointer(&b);
    body.setUserIndex(static_cast<int>(RecordKind::Body));
    body.setUserIndex2(static_cast<int>(b.id));
    body.setWorldTransform(com);
    body.setInterpolationWorldTransform(com);
    body.setLinearVelocity(kinematic ? btVector3(0, 0, 0) : linear);
    body.setAngularVelocity(kinematic ? btVector3(0, 0, 0) : angular);
    body.forceActivationState(kinematic || rb.never_sleeps() ? DISABLE_DEACTIVATION : ACTIVE_TAG);
    body.setDeactivationTime(0);
    b.previous = b.current = com;
    b.move.steps_left = 0;
    b.settled_written = false;
    put_body_in(b);
}

void PhysicsWorld::Impl::apply_kinematic(PhysicsBody& b, bool kinematic) {
    if (!b.body || !b.in_world || b.needs_rebuild || structure_dirty) {
        b.needs_rebuild = true;  // built with the new setting at the next step
        return;
    }
    if (kinematic == b.kinematic) {
        return;
    }
    // Bullet changes a body between kinematic and dynamic only out of the world.
    take_body_out(b);
    btRigidBody& body = *b.body;
    btTransform pose = b.com_pose(pose_of(b.object()));  // where it is seen to stand
    int flags = body.getCollisionFlags() &
                ~(btCollisionObject::CF_KINEMATIC_OBJECT | btCollisionObject::CF_STATIC_OBJECT);
    if (kinematic) {
        body.setMassProps(0, btVector3(0, 0, 0));
        body.setCollisionFlags(flags | btCollisionObject::CF_KINEMATIC_OBJECT);
        body.forceActivationState(DISABLE_DEACTIVATION);
    } else {
        const Rigidbody& rb = *b.component;
        btScalar mass = std::max(rb.mass, 1e-3f);
        btVector3 inertia(0, 0, 0);
        b.shape->calculateLocalInertia(mass, inertia);
        body.setMassProps(mass, inertia);
        body.setCollisionFlags(flags);
        body.forceActivationState(rb.never_sleeps() ? DISABLE_DEACTIVATION : ACTIVE_TAG);
        body.setDeactivationTime(0);
    }
    body.updateInertiaTensor();
    body.setLinearVelocity(btVector3(0, 0, 0));
    body.setAngularVelocity(btVector3(0, 0, 0));
    body.clearForces();
    body.setWorldTransform(pose);
    body.setInterpolationWorldTransform(pose);
    b.kinematic = kinematic;
    b.previous = b.current = pose;
    b.move.steps_left = 0;
    b.settled_written = false;
    b.revision = b.object().transform_revision();
    put_body_in(b);
}

void PhysicsWorld::Impl::teleport(PhysicsBody& b, const btTransform& com) {
    btRigidBody& body = *b.body;
    body.setWorldTransform(com);
    body.setInterpolationWorldTransform(com);
    body.activate(true);
    b.previous = b.current = com;
    b.settled_written = false;
    if (b.in_world) {
        world->updateSingleAabb(&body);
    }
}

void PhysicsWorld::Impl::static_moved(PhysicsCollider& c, const btTransform& pose, int steps_left) {
    if (c.is_trigger()) {
        c.own->setWorldTransform(pose);
        if (c.in_world) {
            world->updateSingleAabb(c.own.get());
        }
        return;
    }
    if (!c.moved_by_code) {
        // From now on a kinematic body, so that Bullet gives it a speed and what it meets is
        // pushed along (a lift carries the car, a barrier comes down on it).
        c.moved_by_code = true;
        moving_statics.insert(
            std::upper_bound(
                moving_statics.begin(), moving_statics.end(), &c,
                [](const PhysicsCollider* x, const PhysicsCollider* y) { return x->id < y->id; }),
            &c);
        take_collider_out(c);
        c.own->setCollisionFlags(
            (c.own->getCollisionFlags() & ~btCollisionObject::CF_STATIC_OBJECT) |
            btCollisionObject::CF_KINEMATIC_OBJECT);
        c.own->forceActivationState(DISABLE_DEACTIVATION);
        c.own->setInterpolationWorldTransform(c.own->getWorldTransform());
        put_collider_in(c);
    }
    c.move.target = pose;
    c.move.steps_left = steps_left;
}

void PhysicsWorld::Impl::step(int steps_left) {
    sync(steps_left);
    // By index: a listener may add or remove listeners.
    for (size_t i = 0; i < listeners.size(); ++i) {
        listeners[i]->before_physics_step(static_cast<float>(kStepSeconds));
    }
    for (auto& bp : bodies) {
        PhysicsBody& b = *bp;
        if (!b.body || !b.in_world) {
            continue;
        }
        if (b.kinematic) {
            advance(b.move, *b.body);
        } else {
            b.previous = b.current;
        }
        b.step_linear = b.body->getLinearVelocity();
        b.step_angular = b.body->getAngularVelocity();
    }
    for (PhysicsCollider* c : moving_statics) {
        if (c->move.steps_left > 0) {
            advance(c->move, *c->own);
        }
    }
    world->stepSimulation(static_cast<btScalar>(kStepSeconds), 0,
                          static_cast<btScalar>(kStepSeconds));
    ++steps;
    write_back(1.0f, true);
    place_triggers();
    contacts.after_step(*dispatcher, engine.scene());
}

const std::vector<PhysicsBody*>& PhysicsWorld::Impl::dynamic_bodies() {
    if (body_lists_stale) {
        make_body_lists();
    }
    return dynamic_bodies_;
}

const std::vector<PhysicsBody*>& PhysicsWorld::Impl::trigger_carriers() {
    if (body_lists_stale) {
        make_body_lists();
    }
    return trigger_carriers_;
}

void PhysicsWorld::Impl::make_body_lists() {
    body_lists_stale = false;
    dynamic_bodies_.clear();
    trigger_carriers_.clear();
    for (auto& b : bodies) {
        if (b->body && b->in_world && !b->kinematic) {
            dynamic_bodies_.push_back(b.get());
        }
        if (!b->triggers.empty()) {
            trigger_carriers_.push_back(b.get());
        }
    }
}

void PhysicsWorld::Impl::place_triggers() {
    for (PhysicsBody* b : trigger_carriers()) {
        for (PhysicsCollider* t : b->triggers) {
            if (!t->own) {
                continue;
            }
            if (b->body) {
                const btTransform& pose = b->body->getWorldTransform();
                if (!t->placed || std::memcmp(&pose, &t->placed_from, sizeof pose) != 0) {
                    t->own->setWorldTransform(pose * t->local);
                    t->placed_from = pose;
                    t->placed = true;
                }
                continue;
            }
            uint64_t revision = t->object().transform_revision();
            if (!t->placed || t->placed_revision != revision ||
                !(t->placed_center == t->component->center)) {
                t->own->setWorldTransform(collider_pose(*t->component));
                t->placed_revision = revision;
                t->placed_center = t->component->center;
                t->placed = true;
            }
        }
    }
}

void PhysicsWorld::Impl::write_back(float alpha, bool stepped) {
    for (PhysicsBody* bp : dynamic_bodies()) {
        PhysicsBody& b = *bp;
        if (stepped) {
            b.current = b.body->getWorldTransform();
        }
        if (!b.body->isActive()) {
            if (b.settled_written) {
                continue;
            }
            b.settled_written = true;
        } else {
            b.settled_written = false;
        }
        btTransform between;
        const btTransform* com = &b.current;
        if (alpha < 1) {
            between = lerp_pose(b.previous, b.current, alpha);
            com = &between;
        }
        // The object's pose, as object_pose(*com) gives it, without copying the basis.
        btQuaternion turn;
        com->getBasis().getRotation(turn);
        Object& object = b.object();
        Vec3 place = from_bt((*com)(-b.com_offset));
        if (!object.parent()) {
            object.set_local_pose(place, from_bt(turn));  // the world pose itself, as one move
        } else {
            object.set_rotation(from_bt(turn));
            object.set_position(place);
        }
        note_written(b);
    }
}

void PhysicsWorld::Impl::note_written(PhysicsBody& b) {
    // The body's object has just moved, so its revision is the newest of all; its colliders
    // sit on it or below it, so theirs is the same, and their poses need not be worked out.
    b.revision = b.object().transform_revision();
    for (PhysicsCollider* c : b.solids) {
        c->revision = b.revision;
    }
    for (PhysicsCollider* c : b.triggers) {
        c->revision = b.revision;
    }
}

}  // namespace curbside
