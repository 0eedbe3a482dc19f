#include "engine/core/math.h"

#include <algorithm>

namespace curbside {

Vec3 move_towards(Vec3 from, Vec3 to, float max_step) {
    Vec3 delta = to - from;
    return move_along(from, to, delta, delta.length(), max_step);
}

Quat Quat::from_axis_angle(Vec3 axis, float radians) {
    // An axis of exactly unit length (the frame's own axes) would come out of normalising
    // unchanged.
    Vec3 a = axis.dot(axis) == 1.0f ? axis : axis.normalized();
    float s = std::sin(radians * 0.5f);
    return {a.x * s, a.y * s, a.z * s, std::cos(radians * 0.5f)};
}

namespace {

// As from_axis_angle for one of the frame's axes, which needs no normalising, and with no
// sine or cosine to work out for no turn at all (the sine of a signed zero is that zero).
Quat about_frame_axis(Vec3 axis, float radians) {
    float half = radians * 0.5f;
    float s = half;
    float c = 1;
    if (half != 0) {
        s = std::sin(half);
        c = std::cos(half);
    }
    return {axis.x * s, axis.y * s, axis.z * s, c};
}

}  // namespace

Quat Quat::from_euler_degrees(Vec3 d) {
    // Animated rotations come through here every frame.
    Quat yaw = about_frame_axis(Vec3::up(), deg_to_rad(d.y));
    Quat pitch = about_frame_axis(Vec3::right(), deg_to_rad(d.x));
    Quat roll = about_frame_axis(Vec3::forward(), deg_to_rad(d.z));
    return (yaw * pitch * roll).normalized();
}

Quat Quat::look_rotation(Vec3 direction, Vec3 up) {
    Vec3 f = direction.normalized();
    if (f.length() < 1e-6f) {
        return identity();
    }
    Vec3 r = up.cross(f);
    if (r.length() < 1e-6f) {
        r = Vec3::right();
    }
    r = r.normalized();
    Vec3 u = f.cross(r);
    // Rotation matrix with columns r, u, f converted to a quaternion.
    float m00 = r.x, m01 = u.x, m02 = f.x;
    float m10 = r.y, m11 = u.y, m12 = f.y;
    float m20 = r.z, m21 = u.z, m22 = f.z;
    float trace = m00 + m11 + m22;
    Quat q;
    if (trace > 0) {
        float s = std::sqrt(trace + 1.0f) * 2;
        q = {(m21 - m12) / s, (m02 - m20) / s, (m10 - m01) / s, 0.25f * s};
    } else if (m00 > m11 && m00 > m22) {
        float s = std::sqrt(1.0f + m00 - m11 - m22) * 2;
        q = {0.25f * s, (m01 + m10) / s, (m02 + m20) / s, (m21 - m12) / s};
    } else if (m11 > m22) {
        float s = std::sqrt(1.0f + m11 - m00 - m22) * 2;
        q = {(m01 + m10) / s, 0.25f * s, (m12 + m21) / s, (m02 - m20) / s};
    } else {
        float s = std::sqrt(1.0f + m22 - m00 - m11) * 2;
        q = {(m02 + m20) / s, (m12 + m21) / s, 0.25f * s, (m10 - m01) / s};
    }
    return q.normalized();
}

Vec3 Quat::to_euler_degrees() const {
    // Inverse of from_euler_degrees (Y, then X, then Z).
    Vec3 f = rotate(Vec3::forward());
    Vec3 u = rotate(Vec3::up());
    float pitch = std::asin(std::clamp(-f.y, -1.0f, 1.0f));
    float yaw = std::atan2(f.x, f.z);
    Quat unyawed = (from_axis_angle(Vec3::right(), -pitch) * from_axis_angle(Vec3::up(), -yaw));
    Vec3 u_local = unyawed.rotate(u);
    float roll = std::atan2(-u_local.x, u_local.y);
    return {rad_to_deg(pitch), rad_to_deg(yaw), rad_to_deg(roll)};
}

float Quat::yaw_degrees() const {
    Vec3 f = rotate(Vec3::forward());
    return rad_to_deg(std::atan2(f.x, f.z));
}

}  // namespace curbside
