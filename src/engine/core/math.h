// Small value types shared by the engine and the game: vectors, rotations, colours.
#pragma once

#include <cmath>
#include <cstdint>
#include <cstring>

namespace curbside {

// A float's bits: equal bits tell "unchanged" where == would take -0 for 0 and never match a
// NaN. (The browser build's library has no std::bit_cast.)
inline uint32_t float_bits(float f) {
    uint32_t bits;
    std::memcpy(&bits, &f, sizeof bits);
    return bits;
}

struct Vec3 {
    float x = 0, y = 0, z = 0;

    constexpr Vec3() = default;
    constexpr Vec3(float x_, float y_, float z_) : x(x_), y(y_), z(z_) {}

    constexpr Vec3 operator+(Vec3 o) const { return {x + o.x, y + o.y, z + o.z}; }
    constexpr Vec3 operator-(Vec3 o) const { return {x - o.x, y - o.y, z - o.z}; }
    constexpr Vec3 operator-() const { return {-x, -y, -z}; }
    constexpr Vec3 operator*(float s) const { return {x * s, y * s, z * s}; }
    constexpr Vec3 operator/(float s) const { return {x / s, y / s, z / s}; }
    constexpr Vec3& operator+=(Vec3 o) { return *this = *this + o; }
    constexpr Vec3& operator-=(Vec3 o) { return *this = *this - o; }
    constexpr Vec3& operator*=(float s) { return *this = *this * s; }
    constexpr bool operator==(const Vec3&) const = default;

    constexpr float dot(Vec3 o) const { return x * o.x + y * o.y + z * o.z; }
    constexpr Vec3 cross(Vec3 o) const {
        return {y * o.z - z * o.y, z * o.x - x * o.z, x * o.y - y * o.x};
    }
    constexpr Vec3 scaled(Vec3 o) const { return {x * o.x, y * o.y, z * o.z}; }
    float length() const { return std::sqrt(dot(*this)); }
    Vec3 normalized() const {
        float l = length();
        return l > 1e-9f ? *this / l : Vec3{};
    }

    static constexpr Vec3 up() { return {0, 1, 0}; }
    static constexpr Vec3 forward() { return {0, 0, 1}; }
    static constexpr Vec3 right() { return {1, 0, 0}; }
};

inline float distance(Vec3 a, Vec3 b) {
    return (a - b).length();
}

// Moves `from` towards `to` by at most `max_step`, landing exactly on `to` when it is closer.
Vec3 move_towards(Vec3 from, Vec3 to, float max_step);
// The same for a caller that has worked out `delta` (to - from) and its length already.
inline Vec3 move_along(Vec3 from, Vec3 to, Vec3 delta, float dist, float max_step) {
    if (dist <= max_step || dist < 1e-9f) {
        return to;
    }
    return from + delta * (max_step / dist);
}

// A unit quaternion. Angles in the scene files are Euler degrees applied as yaw (Y), then
// pitch (X), then roll (Z), so a yaw alone turns an object about the world's vertical.
struct Quat {
    float x = 0, y = 0, z = 0, w = 1;

    static Quat identity() { return {}; }
    static Quat from_axis_angle(Vec3 axis, float radians);
    static Quat from_euler_degrees(Vec3 degrees);
    // The rotation that turns +Z to face `direction`, keeping +Y as close to `up` as it can.
    static Quat look_rotation(Vec3 direction, Vec3 up = Vec3::up());

    // Inline: object transforms and the physics sync run these many times a frame.
    // Four lanes at once, each summing its products in the order w, x, y, z; a product taken
    // away is a negated one added, which gives the same bits.
    Quat operator*(const Quat& o) const {
        using Lanes = float __attribute__((vector_size(16)));
        Lanes r = Lanes{w, w, w, w} * Lanes{o.x, o.y, o.z, o.w} +
                  Lanes{x, x, x, x} * Lanes{o.w, -o.z, o.y, -o.x} +
                  Lanes{y, y, y, y} * Lanes{o.z, o.w, -o.x, -o.y} +
                  Lanes{z, z, z, z} * Lanes{-o.y, o.x, o.w, -o.z};
        return {r[0], r[1], r[2], r[3]};
    }
    // v + 2w(q x v) + q x (2(q x v)), the cross products worked out in three lanes at once.
    Vec3 rotate(Vec3 v) const {
        using Lanes = float __attribute__((vector_size(16)));
        Lanes q_yzx{y, z, x, 0};
        Lanes q_zxy{z, x, y, 0};
        Lanes t = (q_yzx * Lanes{v.z, v.x, v.y, 0} - q_zxy * Lanes{v.y, v.z, v.x, 0}) *
                  Lanes{2.0f, 2.0f, 2.0f, 2.0f};
        Lanes t_zxy = __builtin_shufflevector(t, t, 2, 0, 1, 3);
        Lanes t_yzx = __builtin_shufflevector(t, t, 1, 2, 0, 3);
        Lanes r =
            (Lanes{v.x, v.y, v.z, 0} + t * Lanes{w, w, w, w}) + (q_yzx * t_zxy - q_zxy * t_yzx);
        return {r[0], r[1], r[2]};
    }
    Quat conjugate() const { return {-x, -y, -z, w}; }
    Quat normalized() const {
        float squared = x * x + y * y + z * z + w * w;
        // A unit length already: dividing by sqrt(1) == 1 would give back the same bits.
        if (squared == 1.0f) {
            return *this;
        }
        float l = std::sqrt(squared);
        if (l < 1e-9f) {
            return identity();
        }
        return {x / l, y / l, z / l, w / l};
    }
    Vec3 to_euler_degrees() const;
    float yaw_degrees() const;
    bool operator==(const Quat&) const = default;
};

struct Color {
    float r = 1, g = 1, b = 1, a = 1;
    bool operator==(const Color&) const = default;

    static constexpr Color white() { return {1, 1, 1, 1}; }
    static constexpr Color red() { return {1, 0, 0, 1}; }
    static constexpr Color black() { return {0, 0, 0, 1}; }
};

constexpr float kPi = 3.14159265358979323846f;
constexpr float deg_to_rad(float d) {
    return d * kPi / 180.0f;
}
constexpr float rad_to_deg(float r) {
    return r * 180.0f / kPi;
}

}  // namespace curbside
