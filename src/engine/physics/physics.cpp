// The physics components and the world's public face; the Bullet work is in physics_world.cpp.
#include "engine/physics/physics.h"

#include <algorithm>
#include <cmath>

#include "engine/core/object.h"
#include "engine/physics/physics_bullet.h"

namespace curbside {

namespace {

PhysicsWorld::Impl& world_of(Component& c) {
    return c.engine().subsystem<PhysicsWorld>().impl();
}

// Unlike world_of(), this may return null, so a component can be disabled when the engine has no
// physics world to take it out of.
PhysicsWorld::Impl* existing_world_of(const Component& c) {
    auto* world = c.engine().find_subsystem<PhysicsWorld>();
    return world ? &world->impl() : nullptr;
}

// Sizes count by magnitude and are at least 0.0001: a mirrored scale of -2 counts as 2 and a flat
// 0 becomes 0.0001.
float positive(float v) {
    return std::max(std::fabs(v), 1e-4f);
}

}  // namespace

// --- Rigidbody -------------------------------------------------------------------------------

void Rigidbody::on_enable() {
    world_of(*this).add_body(*this);
}

void Rigidbody::on_disable() {
    if (auto* world = existing_world_of(*this)) {
        world->remove_body(*this);
    }
}

void Rigidbody::set_kinematic(bool kinematic) {
    isKinematic = kinematic;
    if (record_) {
        world_of(*this).apply_kinematic(*record_, kinematic);
    }
}

// Only sets a mark, so changed fields have not reached Bullet when this returns. Without a record
// there is nothing to mark.
void Rigidbody::refresh() {
    if (record_) {
        record_->needs_rebuild = true;
    }
}

Vec3 Rigidbody::velocity() const {
    return record_ && record_->body ? from_bt(record_->body->getLinearVelocity()) : Vec3{};
}

Vec3 Rigidbody::angular_velocity() const {
    return record_ && record_->body ? from_bt(record_->body->getAngularVelocity()) : Vec3{};
}

// The call is dropped, not kept for later, when there is no Bullet body or the body is kinematic.
// Setting a speed does not wake a sleeping Bullet body, so activate() must follow or it would stay
// put. The three methods below work the same way.
void Rigidbody::set_velocity(Vec3 v) {
    if (btRigidBody* body = world_of(*this).bullet_body(*this); body && !isKinematic) {
        body->setLinearVelocity(to_bt(v));
        body->activate(true);
    }
}

void Rigidbody::set_angular_velocity(Vec3 v) {
    if (btRigidBody* body = world_of(*this).bullet_body(*this); body && !isKinematic) {
        body->setAngularVelocity(to_bt(v));
        body->activate(true);
    }
}

void Rigidbody::add_force(Vec3 force) {
    if (btRigidBody* body = world_of(*this).bullet_body(*this); body && !isKinematic) {
        body->applyCentralForce(to_bt(force));
        body->activate(true);
    }
}

void Rigidbody::add_impulse(Vec3 impulse) {
    if (btRigidBody* body = world_of(*this).bullet_body(*this); body && !isKinematic) {
        body->applyCentralImpulse(to_bt(impulse));
        body->activate(true);
    }
}

void Rigidbody::set_never_sleep(bool never) {
    never_sleep_ = never;
    refresh();
}

// --- Colliders -------------------------------------------------------------------------------

void Collider::on_enable() {
    world_of(*this).add_collider(*this);
}

void Collider::on_disable() {
    if (auto* world = existing_world_of(*this)) {
        world->remove_collider(*this);
    }
}

// A solid collider is part of its body's compound shape, so the owner is marked along with the
// collider. The world-wide flag records that some collider waits for a rebuild. Without a record
// the call does nothing.
void Collider::refresh() {
    if (record_) {
        record_->needs_rebuild = true;
        world_of(*this).collider_rebuild_pending = true;
        if (record_->owner) {
            record_->owner->needs_rebuild = true;
        }
    }
}

Rigidbody* Collider::attached_rigidbody() const {
    return record_ && record_->owner ? record_->owner->component : nullptr;
}

ShapeSpec BoxCollider::shape_spec() const {
    ShapeSpec s;
    s.kind = ShapeKind::Box;
    s.size = size;
    return s;
}

ShapeSpec SphereCollider::shape_spec() const {
    ShapeSpec s;
    s.kind = ShapeKind::Sphere;
    s.radius = radius;
    return s;
}

ShapeSpec CapsuleCollider::shape_spec() const {
    ShapeSpec s;
    s.kind = ShapeKind::Capsule;
    s.radius = radius;
    s.height = height;
    // Keeps make_shape() consistent: with an axis of 3 it would scale the length along Z yet build
    // a shape that stands along Y. Here 3 becomes 2 and -1 becomes 0.
    s.axis = std::clamp(direction, 0, 2);
    return s;
}

ShapeSpec CylinderCollider::shape_spec() const {
    ShapeSpec s;
    s.kind = ShapeKind::Cylinder;
    s.radius = radius;
    s.height = height;
    s.axis = std::clamp(direction, 0, 2);
    return s;
}

// The caller owns the shape. Round shapes keep a circular section, so under an uneven scale the
// largest factor across the axis sets the radius and the factor along it the length: scale (1, 2,
// 3) on axis Y widens by 3 and lengthens by 2.
std::unique_ptr<btCollisionShape> make_shape(const ShapeSpec& desc, Vec3 scale) {
    Vec3 s{positive(scale.x), positive(scale.y), positive(scale.z)};
    auto along = [&](int axis) { return axis == 0 ? s.x : axis == 1 ? s.y : s.z; };
    auto across = [&](int axis) {
        return axis == 0 ? std::max(s.y, s.z) : axis == 1 ? std::max(s.x, s.z) : std::max(s.x, s.y);
    };
    switch (desc.kind) {
        case ShapeKind::Box: {
            // Bullet wants half extents: an edge of 2 scaled by 3 gives 3. The result goes through
            // positive() again because the size field itself may be zero or negative.
            Vec3 half = desc.size.scaled(s) * 0.5f;
            return std::make_unique<btBoxShape>(
                btVector3(positive(half.x), positive(half.y), positive(half.z)));
        }
        case ShapeKind::Sphere:
            return std::make_unique<btSphereShape>(positive(desc.radius) *
                                                   std::max({s.x, s.y, s.z}));
        case ShapeKind::Capsule: {
            float r = positive(desc.radius) * across(desc.axis);
            // Bullet measures a capsule between the centres of its caps, ours runs end to end, so
            // both radii come off: height 2 with radius 0.5 leaves 1. Height 1 with radius 1 would
            // give -1 and is held at 0, which leaves a ball.
            float h = std::max(positive(desc.height) * along(desc.axis) - 2 * r, 0.0f);
            if (desc.axis == 0) {
                return std::make_unique<btCapsuleShapeX>(r, h);
            }
            if (desc.axis == 2) {
                return std::make_unique<btCapsuleShapeZ>(r, h);
            }
            return std::make_unique<btCapsuleShape>(r, h);
        }
        case ShapeKind::Cylinder: {
            float r = positive(desc.radius) * across(desc.axis);
            // A cylinder has no caps to take off, so height 2 simply gives 1. Below, this value
            // goes in the slot of the long axis.
            float half = positive(desc.height) * along(desc.axis) * 0.5f;
            if (desc.axis == 0) {
                return std::make_unique<btCylinderShapeX>(btVector3(half, r, r));
            }
            if (desc.axis == 2) {
                return std::make_unique<btCylinderShapeZ>(btVector3(r, r, half));
            }
            return std::make_unique<btCylinderShape>(btVector3(r, half, r));
        }
    }
    return std::make_unique<btSphereShape>(0.5f);
}

// --- The world's public face -----------------------------------------------------------------

PhysicsWorld::PhysicsWorld(Engine& engine) : impl_(std::make_unique<Impl>(engine)) {}

// Defaulted here rather than in the header, where Impl is only declared and the unique_ptr could
// not delete it.
PhysicsWorld::~PhysicsWorld() = default;

std::optional<RaycastHit> PhysicsWorld::raycast(Vec3 origin, Vec3 direction, float max_distance,
                                                bool include_triggers) {
    impl_->sync(1);
    Vec3 dir = direction.normalized();
    btVector3 from = to_bt(origin);
    btVector3 to = to_bt(origin + dir * max_distance);

    RayHit found =
        cast_ray(*impl_->world, from, to, [include_triggers](const btCollisionObject& o) {
            return include_triggers || o.hasContactResponse();
        });
    if (!found.object) {
        return std::nullopt;
    }
    RaycastHit hit;
    const btCollisionObject* hit_object = found.object;
    // The user pointer is untyped; the user index says which kind of record it points to and must
    // be checked before the cast.
    if (hit_object->getUserIndex() == static_cast<int>(RecordKind::Body)) {
        auto* body = static_cast<PhysicsBody*>(hit_object->getUserPointer());
        hit.object = &body->object();
        // One body is a single Bullet object holding several colliders, and the child index tells
        // which was hit. If none matches, the body's own object stands in.
        PhysicsCollider* child = body->collider_at(found.child);
        hit.collider = child ? &child->object() : hit.object;
    } else {
        auto* collider = static_cast<PhysicsCollider*>(hit_object->getUserPointer());
        hit.object = &collider->owner_object();
        hit.collider = &collider->object();
    }
    hit.point = from_bt(from.lerp(to, found.fraction));
    hit.normal = from_bt(found.normal);
    // The fraction runs from 0 at the origin to 1 at the far end: 0.25 of a 40 m ray is 10 m.
    hit.distance = static_cast<float>(found.fraction) * max_distance;
    return hit;
}

bool PhysicsWorld::ray_hits_solid(Vec3 origin, Vec3 direction, float max_distance,
                                  RayMemory& memory) {
    // As raycast() does it, so that the answer is the same.
    impl_->sync(1);
    Vec3 dir = direction.normalized();
    btVector3 from = to_bt(origin);
    btVector3 to = to_bt(origin + dir * max_distance);

    auto& colliders = impl_->live_colliders();
    // The remembered collider can only answer yes. When the ray misses it or it can no longer be
    // used, the full search below decides, so an outdated memory costs time, not correctness.
    if (memory.collider_id != 0) {
        // Colliders stand in the order of their ids; one that went away, or one before it,
        // moves the rest down.
        if (memory.index >= colliders.size() || colliders[memory.index]->id != memory.collider_id) {
            // With ids 3, 5, 9 and 9 remembered at index 2, the loss of 3 leaves two entries, and
            // the search finds 9 at index 1.
            auto at = std::lower_bound(colliders.begin(), colliders.end(), memory.collider_id,
                                       [](const auto& c, uint64_t id) { return c->id < id; });
            memory.index = static_cast<size_t>(at - colliders.begin());
        }
        // The search lands on the next higher id or the end when the remembered collider is gone,
        // so the id is compared again.
        if (memory.index < colliders.size() && colliders[memory.index]->id == memory.collider_id) {
            const PhysicsCollider& c = *colliders[memory.index];
            // A collider may still be listed but be out of the world, have no Bullet object of its
            // own or have become a trigger; each of these leads to the full search.
            if (c.own && c.in_world && c.own->hasContactResponse() && ray_meets(*c.own, from, to)) {
                return true;
            }
        }
    }
    RayHit found = cast_ray(*impl_->world, from, to,
                            [](const btCollisionObject& o) { return o.hasContactResponse(); });
    if (!found.object) {
        return false;
    }
    // Only a collider with its own Bullet object is remembered; a hit on a body leaves the memory
    // as it was.
    if (found.object->getUserIndex() == static_cast<int>(RecordKind::Collider)) {
        const auto* c = static_cast<const PhysicsCollider*>(found.object->getUserPointer());
        memory.collider_id = c->id;
        auto at = std::lower_bound(colliders.begin(), colliders.end(), c->id,
                                   [](const auto& r, uint64_t id) { return r->id < id; });
        memory.index = static_cast<size_t>(at - colliders.begin());
    }
    return true;
}

Vec3 PhysicsWorld::gravity() const {
    return from_bt(impl_->gravity);
}

void PhysicsWorld::set_gravity(Vec3 g) {
    impl_->gravity = to_bt(g);
    impl_->world->setGravity(impl_->gravity);
    // Each Bullet body holds its own gravity, and the Bullet world passes a new one only to bodies
    // that are awake. The loop also reaches the sleeping ones and wakes them, or they would go on
    // resting as before.
    for (auto& b : impl_->bodies) {
        if (b->body && b->component->useGravity) {
            b->body->setGravity(impl_->gravity);
            b->body->activate(true);
        }
    }
}

uint64_t PhysicsWorld::step_count() const {
    return impl_->steps;
}

size_t PhysicsWorld::bullet_object_count() const {
    return static_cast<size_t>(impl_->world->getNumCollisionObjects());
}

// The list holds plain pointers and owns nothing, so a listener must be removed before it is
// destroyed. One added twice is listed twice, and a single removal takes out both entries.
void PhysicsWorld::add_step_listener(PhysicsStepListener* listener) {
    impl_->listeners.push_back(listener);
}

void PhysicsWorld::remove_step_listener(PhysicsStepListener* listener) {
    std::erase(impl_->listeners, listener);
}

void PhysicsWorld::set_body_action(Rigidbody& body, BodyAction* action) {
    impl_->set_body_action(body, action);
}

ActionBody* PhysicsWorld::action_body(Rigidbody& body) {
    return impl_->action_body(body);
}

// --- Registration ----------------------------------------------------------------------------

namespace {

template <class T>
void collider_fields(ComponentRegistry::Builder<T>& b) {
    // The shared fields belong to Collider; the registry wants them as members of T.
    b.field("isTrigger", static_cast<bool T::*>(&T::isTrigger))
        .field("sensesStatic", static_cast<bool T::*>(&T::sensesStatic))
        .field("center", static_cast<Vec3 T::*>(&T::center))
        .field("friction", static_cast<float T::*>(&T::friction))
        .field("bounciness", static_cast<float T::*>(&T::bounciness));
}

}  // namespace

void register_physics_components(ComponentRegistry& registry) {
    registry.add<Rigidbody>("Rigidbody")
        .field("mass", &Rigidbody::mass)
        .field("isKinematic", &Rigidbody::isKinematic)
        .field("useGravity", &Rigidbody::useGravity)
        .field("drag", &Rigidbody::drag)
        .field("angularDrag", &Rigidbody::angularDrag)
        .field("centerOfMass", &Rigidbody::centerOfMass);
    // The collider builders are named variables because collider_fields() takes a non-const
    // reference, which cannot bind to a temporary.
    auto box = registry.add<BoxCollider>("BoxCollider");
    collider_fields(box);
    box.field("size", &BoxCollider::size);
    auto sphere = registry.add<SphereCollider>("SphereCollider");
    collider_fields(sphere);
    sphere.field("radius", &SphereCollider::radius);
    auto capsule = registry.add<CapsuleCollider>("CapsuleCollider");
    collider_fields(capsule);
    capsule.field("radius", &CapsuleCollider::radius)
        .field("height", &CapsuleCollider::height)
        .field("direction", &CapsuleCollider::direction);
    auto cylinder = registry.add<CylinderCollider>("CylinderCollider");
    collider_fields(cylinder);
    cylinder.field("radius", &CylinderCollider::radius)
        .field("height", &CylinderCollider::height)
        .field("direction", &CylinderCollider::direction);
}

}  // namespace curbside
