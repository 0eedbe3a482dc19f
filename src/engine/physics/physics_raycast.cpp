// Rays through the world: the broadphase finds the candidates, boxes are hit exactly, other
// shapes go through Bullet's own test.
#include <BulletCollision/BroadphaseCollision/btDbvtBroadphase.h>

#include <cmath>

#include "engine/physics/physics_bullet.h"

namespace curbside {

namespace {

// Where the segment p -> q (0..1) enters the box of half extents `half`, in its own frame.
bool enter_box(const btVector3& p, const btVector3& q, const btVector3& half, btScalar& at,
               btVector3& normal) {
    btVector3 d = q - p;
    // The range is cut down axis by axis, starting as the whole segment. With half 1 on x, p at -3
    // and q at 1, d is 4, so the faces lie at 0.5 and 1: the box is entered at 0.5 with normal -x.
    btScalar enter = 0, leave = 1;
    int axis = -1;
    btScalar side = 0;
    for (int i = 0; i < 3; ++i) {
        // Parallel to this pair of faces, so dividing by d[i] is out: the segment lies between
        // them along its whole length or misses the box.
        if (std::fabs(d[i]) < 1e-9f) {
            if (p[i] < -half[i] || p[i] > half[i]) {
                return false;
            }
            continue;
        }
        btScalar t1 = (-half[i] - p[i]) / d[i];
        btScalar t2 = (half[i] - p[i]) / d[i];
        // Going up the axis the low face comes first, with its normal pointing down; going down
        // it, t1 and t2 come out swapped and the high face is first.
        btScalar face = -1;
        if (t1 > t2) {
            std::swap(t1, t2);
            face = 1;
        }
        // Strictly greater, so a start exactly on a face (t1 of 0) sets no axis, and on a tie the
        // earlier axis keeps the normal.
        if (t1 > enter) {
            enter = t1;
            axis = i;
            side = face;
        }
        leave = std::min(leave, t2);
        // Also drops a box behind p, where t2 is negative, and one beyond q, where t1 is over 1.
        if (enter > leave) {
            return false;
        }
    }
    if (axis < 0) {
        return false;  // starts inside: a ray from within a box does not hit it
    }
    at = enter;
    normal = btVector3(0, 0, 0);
    normal[axis] = side;
    return true;
}

// Hits one object's shape (a compound's children one by one) and keeps the nearest hit.
class ShapeTester {
  public:
    ShapeTester(const btVector3& from, const btVector3& to) : from_(from), to_(to) {}

    void test(const btCollisionObject& object, const btCollisionShape* shape,
              const btTransform& pose, int child) {
        if (shape->isCompound()) {
            auto* compound = static_cast<const btCompoundShape*>(shape);
            for (int i = 0; i < compound->getNumChildShapes(); ++i) {
                // Children replace the index passed in, so in nested compounds the hit names the
                // child within the innermost one.
                test(object, compound->getChildShape(i), pose * compound->getChildTransform(i), i);
            }
            return;
        }
        if (shape->getShapeType() == BOX_SHAPE_PROXYTYPE) {
            auto* box = static_cast<const btBoxShape*>(shape);
            // Moving the ray into the box's frame keeps fractions along it unchanged, so `at`
            // compares directly with hits on other shapes.
            btTransform inverse = pose.inverse();
            btScalar at = 1;
            btVector3 normal;
            if (enter_box(inverse * from_, inverse * to_, box->getHalfExtentsWithMargin(), at,
                          normal) &&
                at < hit.fraction) {
                // A normal is a direction: it takes the pose's turn but not its origin.
                hit = {&object, child, at, pose.getBasis() * normal};
            }
            return;
        }
        // A fresh callback for each shape, so its closest hit is this shape's alone; the
        // comparison below sets it against the earlier ones.
        btCollisionWorld::ClosestRayResultCallback single(from_, to_);
        btCollisionObjectWrapper wrap(nullptr, shape, &object, pose, -1, child);
        btCollisionWorld::rayTestSingleInternal(btTransform(btQuaternion::getIdentity(), from_),
                                                btTransform(btQuaternion::getIdentity(), to_),
                                                &wrap, single);
        if (single.hasHit() && single.m_closestHitFraction < hit.fraction) {
            hit = {&object, child, single.m_closestHitFraction,
                   single.m_hitNormalWorld.normalized()};
        }
    }

    // Carried from one test() to the next, so a tester serves a single ray.
    RayHit hit;

  private:
    btVector3 from_, to_;
};

// The ray as the broadphase walks its tree with it.
void set_up_ray(btBroadphaseRayCallback& ray, const btVector3& from, const btVector3& to) {
    btVector3 dir = (to - from).normalized();
    for (int i = 0; i < 3; ++i) {
        // A huge reciprocal stands in for dividing by zero on an axis the ray does not move along.
        ray.m_rayDirectionInverse[i] = dir[i] == 0 ? btScalar(BT_LARGE_FLOAT) : 1 / dir[i];
        ray.m_signs[i] = ray.m_rayDirectionInverse[i] < 0;
    }
    // A length, not a fraction, as dir is a unit vector: from (0,0,0) to (3,0,4) it is 0.6 * 3 +
    // 0.8 * 4 = 5.
    ray.m_lambda_max = dir.dot(to - from);
}

class Collector final : public btBroadphaseRayCallback {
  public:
    Collector(const btVector3& from, const btVector3& to,
              bool (*accept)(const btCollisionObject&, const void*), const void* context)
        : from_(from), to_(to), accept_(accept), context_(context), tester_(from, to) {
        // The tree reads these inherited fields as it walks, so they must be set before rayTest
        // gets this object.
        set_up_ray(*this, from, to);
    }

    bool process(const btBroadphaseProxy* proxy) override {
        auto* object = static_cast<const btCollisionObject*>(proxy->m_clientObject);
        // Asked before the shape test, so a rejected object costs no exact test and cannot hide
        // one behind it.
        if (accept_(*object, context_)) {
            tester_.test(*object, object->getCollisionShape(), object->getWorldTransform(), -1);
        }
        return true;
    }

    const RayHit& hit() const { return tester_.hit; }

  private:
    btVector3 from_, to_;
    bool (*accept_)(const btCollisionObject&, const void*);
    const void* context_;
    ShapeTester tester_;
};

}  // namespace

RayHit cast_ray_filtered(btCollisionWorld& world, const btVector3& from, const btVector3& to,
                         bool (*accept)(const btCollisionObject&, const void*),
                         const void* context) {
    Collector collector(from, to, accept, context);
    world.getBroadphase()->rayTest(from, to, collector);
    return collector.hit();
}

// Goes by the broadphase's boxes alone, so an object can be listed though its shape stays outside
// the given box.
void objects_in_box(btCollisionWorld& world, const btVector3& low, const btVector3& high,
                    std::vector<const btCollisionObject*>& out) {
    struct Gather final : btBroadphaseAabbCallback {
        explicit Gather(std::vector<const btCollisionObject*>& o) : found(o) {}
        std::vector<const btCollisionObject*>& found;
        bool process(const btBroadphaseProxy* proxy) override {
            found.push_back(static_cast<const btCollisionObject*>(proxy->m_clientObject));
            return true;
        }
    } gather(out);
    out.clear();
    world.getBroadphase()->aabbTest(low, high, gather);
}

bool ray_meets(const btCollisionObject& object, const btVector3& from, const btVector3& to) {
    struct Ray final : btBroadphaseRayCallback {
        // Not called here: the struct only holds the fields that set_up_ray fills, and the base
        // class demands the override.
        bool process(const btBroadphaseProxy* /*proxy*/) override { return true; }
    } ray;
    set_up_ray(ray, from, to);
    // The world's broadphase is a dynamic tree: its ray test reaches an object when the ray
    // crosses the box of its leaf (every box above a leaf holds the leaf's, and the test is
    // the same), so the leaf's box is tested as the tree tests it.
    const btDbvtNode* leaf = static_cast<const btDbvtProxy*>(object.getBroadphaseHandle())->leaf;
    // The tree widens a leaf by the box being cast; a plain ray's is empty, hence the zero
    // vectors.
    btVector3 bounds[2] = {leaf->volume.Mins() - btVector3(0, 0, 0),
                           leaf->volume.Maxs() - btVector3(0, 0, 0)};
    btScalar tmin = 1;
    if (!btRayAabb2(from, ray.m_rayDirectionInverse, ray.m_signs, bounds, tmin, 0,
                    ray.m_lambda_max)) {
        return false;
    }
    ShapeTester tester(from, to);
    tester.test(object, object.getCollisionShape(), object.getWorldTransform(), -1);
    return tester.hit.object != nullptr;
}

// Skips the broadphase and the filter: the caller has already chosen the candidates, and their
// order matters only between equally near hits.
RayHit cast_ray_among(const std::vector<const btCollisionObject*>& candidates,
                      const btVector3& from, const btVector3& to) {
    ShapeTester tester(from, to);
    for (const btCollisionObject* object : candidates) {
        tester.test(*object, object->getCollisionShape(), object->getWorldTransform(), -1);
    }
    return tester.hit;
}

}  // namespace curbside
