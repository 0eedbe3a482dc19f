// Rotation arithmetic: the product and the turning of a point keep the bits of their sums
// written out part by part, and normalising keeps a unit rotation as it is.
#include <gtest/gtest.h>

#include <vector>

#include "engine/core/math.h"

namespace curbside {
namespace {

// Checks quaternion arithmetic against formulas spelled out in the test, over one shared set of
// rotations. Products and turned points are compared by bit pattern, so a rewrite that is equal in
// algebra but adds in another order can fail. Normalising is checked on a unit, a longer and a
// zero quaternion.
Quat written_out_product(const Quat& a, const Quat& b) {
    return {a.w * b.x + a.x * b.w + a.y * b.z - a.z * b.y,
            a.w * b.y - a.x * b.z + a.y * b.w + a.z * b.x,
            a.w * b.z + a.x * b.y - a.y * b.x + a.z * b.w,
            a.w * b.w - a.x * b.x - a.y * b.y - a.z * b.z};
}

// Comparing bits tells -0.0 from 0.0, which == would treat as equal, and reports each part on its
// own line.
void expect_same_bits(const Quat& got, const Quat& want) {
    EXPECT_EQ(float_bits(got.x), float_bits(want.x));
    EXPECT_EQ(float_bits(got.y), float_bits(want.y));
    EXPECT_EQ(float_bits(got.z), float_bits(want.z));
    EXPECT_EQ(float_bits(got.w), float_bits(want.w));
}

const std::vector<Quat>& sample_rotations() {
    static const std::vector<Quat> samples = {
        Quat::identity(),
        Quat::from_axis_angle(Vec3::up(), deg_to_rad(1.0f)),
        Quat::from_axis_angle(Vec3::right(), deg_to_rad(-73.5f)),
        Quat::from_euler_degrees({12.0f, 200.0f, -33.0f}),
        Quat::from_euler_degrees({-89.0f, 45.0f, 179.0f}),
        {0.1f, -0.7f, 0.3f, 0.2f},      // not a unit one
        {-0.0f, 0.0f, -0.0f, 1.0f},     // signed zeros
        {1e-20f, -3e-30f, 2.5f, -4.0f}  // far apart in size
    };
    return samples;
}

TEST(QuatTest, ProductHasTheBitsOfTheWrittenOutSums) {
    for (const Quat& a : sample_rotations()) {
        // Both orders of each pair are covered, since a * b and b * a generally differ: eight
        // samples make 64 products.
        for (const Quat& b : sample_rotations()) {
            SCOPED_TRACE(testing::Message()
                         << a.x << ' ' << a.y << ' ' << a.z << ' ' << a.w << " * " << b.x << ' '
                         << b.y << ' ' << b.z << ' ' << b.w);
            expect_same_bits(a * b, written_out_product(a, b));
        }
    }
}

TEST(QuatTest, TurningAPointHasTheBitsOfTheWrittenOutCrossProducts) {
    const std::vector<Vec3> points = {
        {0, 0, 1}, {3.5f, -2.0f, 0.25f}, {-0.0f, 0.0f, -0.0f}, {1e-20f, 4e6f, -7.0f}};
    for (const Quat& q : sample_rotations()) {
        for (Vec3 v : points) {
            Vec3 axis{q.x, q.y, q.z};
            Vec3 t = axis.cross(v) * 2.0f;
            // The doubling already sits in t, so the second cross product needs no factor of its
            // own. The sum runs from left to right; grouping the last two terms first could round
            // differently.
            Vec3 want = v + t * q.w + axis.cross(t);
            Vec3 got = q.rotate(v);
            EXPECT_EQ(float_bits(got.x), float_bits(want.x));
            EXPECT_EQ(float_bits(got.y), float_bits(want.y));
            EXPECT_EQ(float_bits(got.z), float_bits(want.z));
        }
    }
}

TEST(QuatTest, NormalisingKeepsAUnitRotationAndScalesOthersToOne) {
    Quat unit{0.0f, 0.6f, 0.0f, 0.8f};
    // The bit-for-bit check below holds for a squared length of exactly 1, so the test stops here
    // if 0.36 + 0.64 rounds to anything else.
    ASSERT_EQ(unit.x * unit.x + unit.y * unit.y + unit.z * unit.z + unit.w * unit.w, 1.0f);
    expect_same_bits(unit.normalized(), unit);

    // The length is 5, giving 3/5 and 4/5; a few units of rounding are allowed because the parts
    // are rescaled.
    Quat n = Quat{0.0f, 3.0f, 0.0f, 4.0f}.normalized();
    EXPECT_FLOAT_EQ(n.y, 0.6f);
    EXPECT_FLOAT_EQ(n.w, 0.8f);
    // A zero quaternion has no length to divide by, so the expected result is the identity and not
    // NaN.
    expect_same_bits(Quat{0, 0, 0, 0}.normalized(), Quat::identity());
}

}  // namespace
}  // namespace curbside
