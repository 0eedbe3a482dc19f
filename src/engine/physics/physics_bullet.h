// The Bullet side of the physics world, for the .cpp files of src/engine/physics only. A body
// action's own .cpp file uses ActionBody, the conversions and the ray helpers here, never the
// world's records.
#pragma once

#include <btBulletDynamicsCommon.h>

#include <memory>
#include <type_traits>
#include <vector>

#include "engine/core/holed_list.h"
#include "engine/core/object.h"
#include "engine/core/object_ref.h"
#include "engine/physics/physics.h"

namespace curbside {

inline btVector3 to_bt(Vec3 v) {
    return {v.x, v.y, v.z};
}
inline Vec3 from_bt(const btVector3& v) {
    return {static_cast<float>(v.x()), static_cast<float>(v.y()), static_cast<float>(v.z())};
}
inline btQuaternion to_bt(Quat q) {
    return {q.x, q.y, q.z, q.w};
}
inline Quat from_bt(const btQuaternion& q) {
    return Quat{static_cast<float>(q.x()), static_cast<float>(q.y()), static_cast<float>(q.z()),
                static_cast<float>(q.w())}
        .normalized();
}
// The world pose of an object, scale left out (inline: the step asks for it of every object
// that moved).
inline btTransform pose_of(const Object& object) {
    return btTransform(to_bt(object.rotation()), to_bt(object.position()));
}

// Broadphase groups: every pair needs at least one side that can move (a body, dynamic or
// kinematic, or a trigger riding on one). Static colliders never pair with each other.
enum CollisionGroup : int { kMobileGroup = 1, kFixedGroup = 2 };

// Which record a Bullet object belongs to (its user index; the user pointer is the record).
enum class RecordKind : int { Body = 1, Collider = 2 };

struct PhysicsCollider;
struct RayHit;

// What a body action gets of its body. The world keeps one for each body that has had an
// action and puts it in Bullet's step while the body is dynamic.
class ActionBody final : public btActionInterface {
  public:
    ActionBody(PhysicsWorld::Impl& world, PhysicsBody& record) : world_(world), record_(record) {}

    // The body in Bullet; it may be rebuilt between steps, so an action asks each step.
    btRigidBody& body() const;
    // The centre of mass in the object's own axes, from its origin.
    const btVector3& com_offset() const;
    // Counts the world's steps: the same number all through one step.
    uint64_t step_count() const;
    // Tells the builds of the body's shape apart: a new number means a new shape.
    uint64_t shape_build() const;
    // The first solid collider along the ray that is not part of this body.
    RayHit cast_ray(const btVector3& from, const btVector3& to) const;
    // The solid colliders not part of this body whose boxes overlap a world box, in no
    // particular order. The static ones come from one broadphase query of a wider region,
    // kept while the boxes asked about stay inside it and no static collider comes or goes:
    // a car asks about boxes around itself every step, and it moves little in one. Bodies and
    // the static colliders that code moves are looked at each time.
    void solids_in_box(const btVector3& low, const btVector3& high,
                       std::vector<const btCollisionObject*>& out);
    // Of those, the static and kinematic ones only: what nothing in the step pushes.
    void fixed_solids_in_box(const btVector3& low, const btVector3& high,
                             std::vector<const btCollisionObject*>& out);

  private:
    friend class PhysicsWorld::Impl;

    // How far the region of kept static solids reaches beyond the box that asked for it (m).
    static constexpr btScalar kNearbyReach = 6;
    void find_nearby_statics(const btVector3& low, const btVector3& high);
    void gather_solids(const btVector3& low, const btVector3& high, bool dynamic_bodies,
                       std::vector<const btCollisionObject*>& out);

    void updateAction(btCollisionWorld* world, btScalar step_seconds) override;
    void debugDraw(btIDebugDraw* /*drawer*/) override {}

    PhysicsWorld::Impl& world_;
    PhysicsBody& record_;
    BodyAction* action_ = nullptr;
    bool in_world_ = false;  // in Bullet's list of actions
    // The static solids whose boxes overlap the region, as of the world's statics revision.
    std::vector<const btCollisionObject*> nearby_statics_;
    btVector3 nearby_low_{0, 0, 0}, nearby_high_{0, 0, 0};
    uint64_t nearby_revision_ = ~uint64_t{0};
};

// A pose that code set for a kinematic body or a moved static collider, reached in even
// parts over the physics steps left in the frame, so that Bullet sees a steady speed.
struct KinematicMove {
    btTransform target = btTransform::getIdentity();
    int steps_left = 0;
    // The object's turn that the target's basis was last worked out from, so that a body
    // that goes on in the same direction does not work the same basis out again, and a body's
    // centre-of-mass offset turned by that basis.
    Quat turn;
    btVector3 turned_offset{0, 0, 0};
    bool turn_known = false;
};

struct PhysicsBody {
    Rigidbody* component = nullptr;
    uint64_t id = 0;
    std::unique_ptr<btRigidBody> body;  // made on the first build, kept until removal
    std::unique_ptr<btCompoundShape> shape;
    std::vector<std::unique_ptr<btCollisionShape>> child_shapes;
    uint64_t shape_build = 0;                           // which build of the world's `shape` is
    std::vector<PhysicsCollider*> solids;               // in compound child order
    std::vector<PhysicsCollider*> triggers;             // triggers riding on the body
    btVector3 com_offset{0, 0, 0};                      // centre of mass in the object's axes
    btTransform previous = btTransform::getIdentity();  // centre-of-mass pose, step before
    btTransform current = btTransform::getIdentity();   // and at the last step
    btVector3 step_linear{0, 0, 0};                     // velocities at the start of the last step
    btVector3 step_angular{0, 0, 0};
    KinematicMove move;
    uint64_t revision = 0;   // the object's transform revision when the world last agreed
    bool kinematic = false;  // as Bullet has it
    bool in_world = false;
    bool needs_rebuild = true;
    bool settled_written = false;        // asleep and its final pose written
    std::unique_ptr<ActionBody> action;  // made when an action first asks for the body

    Object& object() const { return component->object(); }
    PhysicsCollider* collider_at(int child_index) const {
        if (child_index >= 0 && static_cast<size_t>(child_index) < solids.size()) {
            return solids[static_cast<size_t>(child_index)];
        }
        return solids.empty() ? nullptr : solids.front();
    }
    // The object's pose for a centre-of-mass pose, and back.
    btTransform object_pose(const btTransform& com_pose) const;
    btTransform com_pose(const btTransform& object_pose) const;
};

struct PhysicsCollider {
    Collider* component = nullptr;
    Object* object_ptr = nullptr;  // the component's object, which never changes
    uint64_t id = 0;
    size_t slot = ~size_t{0};      // where it stands in the world's list of colliders
    PhysicsBody* owner = nullptr;  // the body it belongs to; null when static
    std::unique_ptr<btCollisionShape> shape;
    // Static solids and all triggers have a Bullet object of their own; solids of a body
    // are children of its compound shape.
    std::unique_ptr<btCollisionObject> own;
    int child_index = -1;
    // Pose in the owner's centre-of-mass frame; set through set_local.
    btTransform local = btTransform::getIdentity();
    // Whether `local` turns no more than a pose's comparison lets pass, once asked.
    enum class Turn : unsigned char { Unknown, Unturned, Turned } local_turn = Turn::Unknown;
    KinematicMove move;
    uint64_t revision = 0;
    Vec3 built_scale{1, 1, 1};
    bool needs_rebuild = true;
    bool moved_by_code = false;  // a static solid that code has moved: kinematic since
    bool in_world = false;
    PhysicsCollider* next_on_object = nullptr;  // the object's next collider, for its moves
    // The scene's structure revision when the owner was last looked for on a move.
    uint64_t owner_resolved = ~uint64_t{0};

    void set_local(const btTransform& pose) {
        local = pose;
        local_turn = Turn::Unknown;
        held = false;
        placed = false;
    }
    // On its body's own object: the centre for which `local` was last found to hold. The
    // check reads only the centre, the built scale and the body's centre of mass, and the
    // last two change only where `local` is set again, so the same centre holds again.
    bool held = false;
    Vec3 held_center;
    // Whether the check above lets this collider's object move without anything to do.
    bool holds_on_own_object() const {
        return held && local_turn == Turn::Unturned && component->center == held_center;
    }
    // What a trigger riding on a body was last placed from (its body's pose, or without a
    // built body its own object's revision and centre), so that one whose inputs are the same
    // is not placed again.
    bool placed = false;
    btTransform placed_from = btTransform::getIdentity();
    uint64_t placed_revision = 0;
    Vec3 placed_center;
    Object& object() const { return *object_ptr; }
    bool is_trigger() const { return component->isTrigger; }
    // The object that stands for this collider's side of a contact: its body's object, or
    // its own when static.
    Object& owner_object() const { return owner ? owner->object() : object(); }
};

// Finds the touching pairs after each step and delivers enter, stay and exit.
class ContactTracker {
  public:
    // Scans the manifolds of the last step and delivers what changed; `scene` holds the
    // objects of every side.
    void after_step(btDispatcher& dispatcher, const SceneGraph& scene);
    // Ends every pair of a collider that leaves the world, with an exit to the other side.
    void collider_removed(const PhysicsCollider& collider);
    void clear();
    bool idle() const { return touching_.empty() && queue_.empty(); }
    size_t touching_count() const { return touching_.size(); }

  private:
    struct Side {
        uint64_t collider_id = 0;
        ObjectRef collider_object;
        ObjectRef owner_object;
    };
    enum class EventKind { CollisionEnter, CollisionExit, TriggerEnter, TriggerStay, TriggerExit };
    struct Touch;
    struct Found;
    // The objects of a pair's sides, as their references give them now.
    struct Sides {
        Object* a_collider = nullptr;
        Object* a_owner = nullptr;
        Object* b_collider = nullptr;
        Object* b_owner = nullptr;
        // The pair's four objects as they are now (null where one is gone).
        static Sides of(const Touch& t) {
            return {t.a.collider_object.get(), t.a.owner_object.get(), t.b.collider_object.get(),
                    t.b.owner_object.get()};
        }
    };
    struct Touch {
        uint64_t key_a = 0, key_b = 0;  // collider ids, a < b
        Side a, b;
        bool trigger = false;
        float distance = 0;  // the deepest point's signed distance
        Vec3 point;
        Vec3 normal;  // from b towards a
        float speed = 0;
        // The colliders, while the step's touches are compared with the last step's only.
        const PhysicsCollider* collider_a = nullptr;
        const PhysicsCollider* collider_b = nullptr;
        btVector3 at{0, 0, 0};  // the point, as Bullet has it
        // The sides' objects as their references gave them at the scene's structure revision
        // `seen_at`: an object is destroyed only with a new revision, so while the revision
        // stands the references give the same objects.
        Sides seen;
        uint64_t seen_at = ~uint64_t{0};
        bool operator<(const Touch& o) const {
            return key_a != o.key_a ? key_a < o.key_a : key_b < o.key_b;
        }
        bool same_pair(const Touch& o) const { return key_a == o.key_a && key_b == o.key_b; }
        // Against a pair of the step's, by the same order.
        bool operator<(const Found& f) const;
        bool same_pair(const Found& f) const;
    };
    // A pair as the manifolds of a step show it, before it is compared with the last step's:
    // only what a touch takes from the step, so that sorting the step's pairs moves little.
    struct Found {
        uint64_t key_a = 0, key_b = 0;  // collider ids, a < b
        const PhysicsCollider* collider_a = nullptr;
        const PhysicsCollider* collider_b = nullptr;
        float distance = 0;
        bool trigger = false;
        btVector3 at{0, 0, 0};
        btVector3 normal{0, 0, 0};  // from b towards a
        bool same_pair(const Found& o) const { return key_a == o.key_a && key_b == o.key_b; }
    };
    struct Event {
        // Spelled out for the browser build's compiler, which cannot build an aggregate in
        // place from parentheses.
        Event(EventKind k, const Touch& t) : kind(k), touch(t) {}
        EventKind kind;
        Touch touch;
        bool to_a = true;
        bool to_b = true;
    };

    void collect(btDispatcher& dispatcher, std::vector<Found>& out) const;
    // What a touch takes from the step that found it (its colliders, point and normal).
    static void take_step(Touch& t, const Found& f);
    // A touch going on into this step, its stay queued if it is a trigger's; `structure` is
    // the scene's structure revision now.
    void go_on(Touch& t, const Found& f, uint64_t structure);
    void begin(Touch& touch) const;
    void push(EventKind kind, const Touch& touch);
    void dispatch();
    // Sides::of(t), from what the touch saw while the scene's structure stands.
    Sides sides_now(const Touch& t) const;
    static void deliver(EventKind kind, const Touch& touch, Object* self_collider,
                        Object* self_owner, Object* other_collider, Object* other_owner,
                        Vec3 normal);

    std::vector<Touch> touching_;  // sorted by pair
    std::vector<Found> found_;
    std::vector<Touch> merged_;
    std::vector<Event> queue_;
    std::vector<uint64_t> removed_;  // colliders gone during this dispatch
    size_t next_event_ = 0;
    bool dispatching_ = false;
    const SceneGraph* scene_ = nullptr;
};

class PhysicsWorld::Impl {
  public:
    explicit Impl(Engine& engine);
    ~Impl();

    Engine& engine;
    std::unique_ptr<btDefaultCollisionConfiguration> configuration;
    std::unique_ptr<btCollisionDispatcher> dispatcher;
    std::unique_ptr<btBroadphaseInterface> broadphase;
    std::unique_ptr<btOverlapFilterCallback> pair_filter;
    std::unique_ptr<btSequentialImpulseConstraintSolver> solver;
    std::unique_ptr<btDiscreteDynamicsWorld> world;
    std::vector<std::unique_ptr<PhysicsBody>> bodies;
    // Of those, in the same order, the ones whose poses the step writes back (dynamic, in
    // Bullet's world) and the ones that carry triggers; made again once a body comes or goes,
    // enters or leaves Bullet's world, or its triggers change (body_lists_stale).
    const std::vector<PhysicsBody*>& dynamic_bodies();
    const std::vector<PhysicsBody*>& trigger_carriers();
    bool body_lists_stale = true;
    // In the order of their ids.
    HoledList<std::unique_ptr<PhysicsCollider>, PhysicsCollider, &PhysicsCollider::slot> colliders;
    std::vector<std::unique_ptr<PhysicsCollider>>& live_colliders() { return colliders.members(); }
    std::vector<PhysicsStepListener*> listeners;
    ContactTracker contacts;
    btVector3 gravity{0, -9.81f, 0};
    double accumulator = 0;  // game time not yet stepped; below 0 when stepped ahead
    double seen_game_time = 0;
    uint64_t steps = 0;
    uint64_t next_id = 1;
    uint64_t shape_builds = 0;  // the bodies' shapes built so far
    // Changes whenever a static collider enters or leaves Bullet's world.
    uint64_t statics_revision = 0;
    bool structure_dirty = false;
    // A collider was told to rebuild outside a step (Collider::refresh): the next sync looks
    // at every collider.
    bool collider_rebuild_pending = false;
    // The objects carrying colliders that moved since the last sync: it looks at their
    // colliders only.
    MoveList moved;
    // The static solids that code has moved (kinematic since), in id order.
    std::vector<PhysicsCollider*> moving_statics;

    void add_body(Rigidbody& rb);
    void remove_body(Rigidbody& rb);
    void add_collider(Collider& c);
    void remove_collider(Collider& c);
    // Brings Bullet up to date with the scene: new and changed bodies and colliders, and
    // objects that code has moved; `steps_left` is how many steps the frame still takes.
    void sync(int steps_left);
    void step(int steps_left);
    // Writes the bodies' poses to their objects, `alpha` of the way from the step before;
    // `stepped` takes each body's pose of the step just taken from Bullet first.
    void write_back(float alpha, bool stepped = false);

    // A body in Bullet (building it first), or null.
    btRigidBody* bullet_body(Rigidbody& rb);
    // Keeps a body's action in Bullet's step while the body is dynamic.
    void set_body_action(Rigidbody& rb, BodyAction* action);
    ActionBody* action_body(Rigidbody& rb);
    void apply_kinematic(PhysicsBody& body, bool kinematic);
    void rebuild_if_needed(PhysicsBody& body);

  private:
    // Brings one collider up to date with its object; `steps_left` as for sync.
    void sync_collider(PhysicsCollider& c, int steps_left);
    PhysicsBody* resolve_owner(const PhysicsCollider& c) const;
    void assign_owner(PhysicsCollider& c, PhysicsBody* owner);
    void rebuild_body(PhysicsBody& b);
    void rebuild_collider(PhysicsCollider& c);
    // A collider's pose in its owner's centre-of-mass frame, as the scene has it now.
    btTransform local_pose(const PhysicsCollider& c) const;
    // Whether that pose is still the one the owner's shape was built with (the same to
    // within a pose's comparison).
    bool local_pose_holds(PhysicsCollider& c) const;
    // Notes a move of a body's object for one of its colliders when nothing else is to do.
    static void own_collider_moved(PhysicsCollider& c, const Object& object, uint64_t revision);
    // The offset of a collider on its body's own object from the centre of mass.
    btVector3 own_offset(const PhysicsCollider& c) const;
    void take_body_out(PhysicsBody& b);
    void put_body_in(PhysicsBody& b);
    void take_collider_out(PhysicsCollider& c);
    void put_collider_in(PhysicsCollider& c);
    void teleport(PhysicsBody& b, const btTransform& com_pose);
    void static_moved(PhysicsCollider& c, const btTransform& pose, int steps_left);
    void place_triggers();
    void note_written(PhysicsBody& b);
    ActionBody& action_of(PhysicsBody& b);
    std::vector<Object*> moved_objects_;     // kept to spare an allocation a step
    std::vector<PhysicsCollider*> to_sync_;  // likewise
    void make_body_lists();
    std::vector<PhysicsBody*> dynamic_bodies_;
    std::vector<PhysicsBody*> trigger_carriers_;
    void take_action_out(PhysicsBody& b);
    void sync_action(PhysicsBody& b);
};

// The first hit of a ray. Bullet's own ray test strays by centimetres on a large box (the
// convex cast converges relative to the shape's size), which a wheel on a 400 m road feels, so
// boxes are hit exactly here and other shapes through Bullet.
struct RayHit {
    const btCollisionObject* object = nullptr;
    int child = -1;  // the compound child that was hit, or -1
    btScalar fraction = 1;
    btVector3 normal{0, 1, 0};
};
template <class Accept>
RayHit cast_ray(btCollisionWorld& world, const btVector3& from, const btVector3& to,
                Accept&& accept);
RayHit cast_ray_filtered(btCollisionWorld& world, const btVector3& from, const btVector3& to,
                         bool (*accept)(const btCollisionObject&, const void*),
                         const void* context);

// The objects whose bounding boxes overlap a world box, and the first hit of a ray among
// them only: one broadphase query serves a bundle of short rays.
void objects_in_box(btCollisionWorld& world, const btVector3& low, const btVector3& high,
                    std::vector<const btCollisionObject*>& out);
RayHit cast_ray_among(const std::vector<const btCollisionObject*>& candidates,
                      const btVector3& from, const btVector3& to);
// Whether the world's ray test from `from` to `to` would hit `object` (which must be in the
// world): the broadphase's own test of the object's box there, then the shape's.
bool ray_meets(const btCollisionObject& object, const btVector3& from, const btVector3& to);

// Builds the Bullet shape of a collider at the given world scale.
std::unique_ptr<btCollisionShape> make_shape(const ShapeSpec& desc, Vec3 scale);
// The pose of a collider's shape in the world: its object's pose moved by its centre.
inline btTransform collider_pose(const Collider& c) {
    btTransform pose = pose_of(c.object());
    Vec3 offset = c.center.scaled(c.object().lossy_scale());
    return btTransform(pose.getBasis(), pose(to_bt(offset)));  // as pose * offset, cheaper
}

template <class Accept>
RayHit cast_ray(btCollisionWorld& world, const btVector3& from, const btVector3& to,
                Accept&& accept) {
    return cast_ray_filtered(
        world, from, to,
        [](const btCollisionObject& o, const void* c) {
            return (*static_cast<const std::remove_reference_t<Accept>*>(c))(o);
        },
        &accept);
}

}  // namespace curbside
