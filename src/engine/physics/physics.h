// Rigid bodies, colliders and the physics world that steps them (Bullet behind our types).
//
// A collider belongs to the nearest Rigidbody on its own object or above it; the solid
// colliders of one body form one compound shape, so a car's chassis and cabin move as one.
// A collider with no Rigidbody above it is static: code may still move its object (a
// barrier, a lift, a door), and the world follows. Triggers report overlaps and never push.
//
// Contacts are found after every fixed step and delivered through the components' contact
// hooks, to both sides. For a pair of colliders A and B, the running components of A's
// object hear about B, and so do those of A's body object when that is another object (a
// chassis collider on a child: the child hears, and so does the car that holds the body).
// The Contact they get names B's body object (or B's own object when B is static) as
// `other`, and B's own object as `other_collider`. Collision enter and exit fire once per
// pair of colliders; trigger enter fires once, stay on every step in which the pair
// overlaps (the entering step too), exit once. When a collider goes away (its object is
// destroyed or deactivated, or the collider or its body is switched off), every pair it
// was in ends with an exit to the other side, so nothing waits for an exit forever; the side
// that went away hears nothing more. The exit goes out at once when the collider goes away
// while contacts are being delivered, otherwise with the next step's events; when the
// object that went away has been destroyed by then, nobody hears of the pair again.
//
// A body's centre of mass is its object's origin moved by `centerOfMass`; Bullet's inertia
// comes from the bounding box of its solid colliders. A body without solid colliders is not
// simulated.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>

#include "engine/core/component.h"
#include "engine/core/engine.h"
#include "engine/core/math.h"

namespace curbside {

class ActionBody;
class ComponentRegistry;
class Object;
class Rigidbody;
struct PhysicsBody;
struct PhysicsCollider;

struct RaycastHit {
    Object* object = nullptr;    // the body's object, or the static collider's own
    Object* collider = nullptr;  // the object of the collider that was hit
    Vec3 point;
    Vec3 normal;
    float distance = 0;
};

// Told before each fixed step, with the step's length in seconds (a driven body turns its
// input into forces here).
class PhysicsStepListener {
  public:
    virtual void before_physics_step(float step_seconds) = 0;

  protected:
    ~PhysicsStepListener() = default;
};

// Work that a component does on one body inside every fixed step, after the world has moved
// the bodies: suspension, wheels, anything that must see the step's own poses. It runs only
// while its body is simulated and dynamic. What it gets of its body (the Bullet body and
// rays that never see the body itself) is ActionBody, which only the physics' own .cpp files
// know (physics_bullet.h).
class BodyAction {
  public:
    virtual void act(ActionBody& body, float step_seconds) = 0;

  protected:
    ~BodyAction() = default;
};

// The engine-owned physics system: engine.subsystem<PhysicsWorld>(). It steps at a fixed
// 1/60 s of game time, at most kMaxStepsPerFrame steps a frame (a longer frame loses the
// rest, so a stall does not snowball), and not at all while the time scale is 0. Drawn
// transforms are interpolated between the two steps around the frame's game time, so a
// frame of exactly one step shows the step's own result.
class PhysicsWorld final : public EngineSystem {
  public:
    static constexpr double kStepSeconds = 1.0 / 60.0;
    static constexpr int kMaxStepsPerFrame = 5;

    explicit PhysicsWorld(Engine& engine);
    ~PhysicsWorld() override;
    PhysicsWorld(const PhysicsWorld&) = delete;
    PhysicsWorld& operator=(const PhysicsWorld&) = delete;

    void simulate(float game_delta) override;
    void scene_loaded() override;

    // The first solid collider along the ray (triggers too when asked), or nothing.
    std::optional<RaycastHit> raycast(Vec3 origin, Vec3 direction, float max_distance,
                                      bool include_triggers = false);

    // What a ray cast again and again (from a car down to the ground) met last time.
    struct RayMemory {
        uint64_t collider_id = 0;  // 0: nothing yet
        size_t index = 0;          // where that collider stood among the world's
    };
    // Whether any solid collider lies along the ray: exactly whether raycast() finds one, but
    // the static collider the ray met last time is tried first, which spares the search
    // through the whole world while the ray stays on the same ground.
    bool ray_hits_solid(Vec3 origin, Vec3 direction, float max_distance, RayMemory& memory);

    Vec3 gravity() const;
    void set_gravity(Vec3 gravity);
    uint64_t step_count() const;
    // Bullet objects in the world (bodies, static colliders, triggers): a scene load that
    // leaves some behind leaks.
    size_t bullet_object_count() const;

    void add_step_listener(PhysicsStepListener* listener);
    void remove_step_listener(PhysicsStepListener* listener);

    // Runs `action` on the body inside every step while the body is dynamic; null takes the
    // body's action off. A body has at most one action, and a body that goes away takes its
    // action with it.
    void set_body_action(Rigidbody& body, BodyAction* action);
    // What an action gets of its body, brought up to date with the scene first; null while
    // the body is not simulated (switched off, or without solid colliders). Valid until the
    // body goes away.
    ActionBody* action_body(Rigidbody& body);

    // The Bullet side, for the physics' own .cpp files; see physics_bullet.h.
    class Impl;
    Impl& impl() { return *impl_; }

  private:
    std::unique_ptr<Impl> impl_;
};

class Rigidbody : public Component {
  public:
    float mass = 1;  // kg
    // Moved only by code (its object's transform); nothing pushes it, it pushes others.
    bool isKinematic = false;
    bool useGravity = true;
    // Bullet's damping, 0..1: the share of linear and angular speed lost per second.
    float drag = 0;
    float angularDrag = 0.05f;
    // The centre of mass, in the object's own axes, from its origin.
    Vec3 centerOfMass;

    bool is_kinematic() const { return isKinematic; }
    // Freezing takes effect at once: the body stays where it stands, with no speed left,
    // until code moves its object or makes it dynamic again.
    void set_kinematic(bool kinematic);

    // World velocity of the centre of mass (m/s) and angular velocity (rad/s).
    Vec3 velocity() const;
    Vec3 angular_velocity() const;
    void set_velocity(Vec3 velocity);
    void set_angular_velocity(Vec3 velocity);
    // A force (N) through the centre of mass for the next physics step.
    void add_force(Vec3 force);
    void add_impulse(Vec3 impulse);
    // The player's car must never fall asleep: its controller pushes it every step.
    void set_never_sleep(bool never);
    bool never_sleeps() const { return never_sleep_; }
    // Applies changed fields (mass, drag, gravity, centre of mass) to the body.
    void refresh();

  protected:
    void on_enable() override;
    void on_disable() override;

  private:
    friend class PhysicsWorld::Impl;
    PhysicsBody* record_ = nullptr;
    bool never_sleep_ = false;
};

enum class ShapeKind { Box, Sphere, Capsule, Cylinder };

// A collider's shape in its object's own units, before the object's scale.
struct ShapeSpec {
    ShapeKind kind = ShapeKind::Box;
    Vec3 size{1, 1, 1};  // box edges
    float radius = 0.5f;
    float height = 1;  // capsule and cylinder, end to end
    int axis = 1;      // capsule and cylinder: 0 = X, 1 = Y, 2 = Z
};

class Collider : public Component {
  public:
    bool isTrigger = false;
    // A trigger riding on a body: whether it meets static colliders (the ground, walls, props)
    // at all. One that only waits for things that move leaves them out, which spares the
    // overlap tests and the contact events of the scenery it stands in.
    bool sensesStatic = true;
    Vec3 center;  // offset in the object's own axes
    float friction = 0.5f;
    float bounciness = 0;

    virtual ShapeSpec shape_spec() const = 0;
    // Rebuilds the collider after code changed its fields.
    void refresh();
    // The Rigidbody this collider belongs to, or null when it is static.
    Rigidbody* attached_rigidbody() const;

  protected:
    void on_enable() override;
    void on_disable() override;

  private:
    friend class PhysicsWorld::Impl;
    PhysicsCollider* record_ = nullptr;
};

class BoxCollider final : public Collider {
  public:
    Vec3 size{1, 1, 1};
    ShapeSpec shape_spec() const override;
};

class SphereCollider final : public Collider {
  public:
    float radius = 0.5f;
    ShapeSpec shape_spec() const override;
};

// Height is end to end, caps included; direction is the long axis (0 = X, 1 = Y, 2 = Z).
class CapsuleCollider final : public Collider {
  public:
    float radius = 0.5f;
    float height = 2;
    int direction = 1;
    ShapeSpec shape_spec() const override;
};

class CylinderCollider final : public Collider {
  public:
    float radius = 0.5f;
    float height = 2;
    int direction = 1;
    ShapeSpec shape_spec() const override;
};

void register_physics_components(ComponentRegistry& registry);

}  // namespace curbside
