/*
 * Builds the renderer's transforms from small matrices and carries points through them. Points are
 * columns on the right, so the rightmost matrix of a product acts first, and trs and view rely on
 * that order. The builders start from the identity a new Mat4 holds and set the cells that differ.
 */
#include "engine/render/render_math.h"

#include <cmath>

namespace curbside {

Mat4 Mat4::operator*(const Mat4& o) const {
    Mat4 r;
    for (int row = 0; row < 4; ++row) {
        for (int col = 0; col < 4; ++col) {
            float sum = 0;
            for (int k = 0; k < 4; ++k) {
                sum += at(row, k) * o.at(k, col);
            }
            r.at(row, col) = sum;
        }
    }
    return r;
}

std::array<float, 4> Mat4::transform(Vec3 p, float w) const {
    std::array<float, 4> out{};
    float in[4] = {p.x, p.y, p.z, w};
    for (int row = 0; row < 4; ++row) {
        float sum = 0;
        for (int k = 0; k < 4; ++k) {
            sum += at(row, k) * in[k];
        }
        out[static_cast<size_t>(row)] = sum;
    }
    return out;
}

Vec3 Mat4::transform_point(Vec3 p) const {
    auto v = transform(p);
    // A w within 1e-12 of zero, on either side, becomes +1e-12, so the division gives huge
    // coordinates instead of dividing by zero.
    float w = std::fabs(v[3]) > 1e-12f ? v[3] : 1e-12f;
    return {v[0] / w, v[1] / w, v[2] / w};
}

Mat4 Mat4::translation(Vec3 t) {
    Mat4 r;
    r.at(0, 3) = t.x;
    r.at(1, 3) = t.y;
    r.at(2, 3) = t.z;
    return r;
}

Mat4 Mat4::rotation(Quat q) {
    Mat4 r;
    Vec3 x = q.rotate({1, 0, 0}), y = q.rotate({0, 1, 0}), z = q.rotate({0, 0, 1});
    r.at(0, 0) = x.x;
    r.at(1, 0) = x.y;
    r.at(2, 0) = x.z;
    r.at(0, 1) = y.x;
    r.at(1, 1) = y.y;
    r.at(2, 1) = y.z;
    r.at(0, 2) = z.x;
    r.at(1, 2) = z.y;
    r.at(2, 2) = z.z;
    return r;
}

Mat4 Mat4::scale(Vec3 s) {
    Mat4 r;
    r.at(0, 0) = s.x;
    r.at(1, 1) = s.y;
    r.at(2, 2) = s.z;
    return r;
}

Mat4 Mat4::trs(Vec3 t, Quat q, Vec3 s) {
    // Scales along the object's own axes, then turns, then moves; scaling after the turn would
    // shear a turned object.
    return translation(t) * rotation(q) * scale(s);
}

Mat4 Mat4::view(Vec3 eye, Quat rotation_of_eye) {
    // The game's world is left-handed (X right, Y up, Z forward) and GL's view space is
    // right-handed looking down -Z: mirror Z after moving into the eye's frame. The mirror
    // turns the meshes' winding round, so the backend culls clockwise faces as back faces.
    return scale({1, 1, -1}) * rotation(rotation_of_eye.conjugate()) * translation(-eye);
}

Mat4 Mat4::perspective(float fov_y_degrees, float aspect, float near_clip, float far_clip) {
    Mat4 r;
    float f = 1.0f / std::tan(deg_to_rad(fov_y_degrees) / 2);
    // Clears the identity's last 1, so that w comes out as -z alone, the distance in front of the
    // eye. A point at z = -near_clip then lands at depth -1, one at -far_clip at 1.
    r.m.fill(0);
    r.at(0, 0) = f / aspect;
    r.at(1, 1) = f;
    r.at(2, 2) = (far_clip + near_clip) / (near_clip - far_clip);
    r.at(2, 3) = 2 * far_clip * near_clip / (near_clip - far_clip);
    r.at(3, 2) = -1;
    return r;
}

Mat4 Mat4::orthographic(float left, float right, float bottom, float top, float near_clip,
                        float far_clip) {
    Mat4 r;
    r.at(0, 0) = 2 / (right - left);
    r.at(1, 1) = 2 / (top - bottom);
    r.at(2, 2) = -2 / (far_clip - near_clip);
    r.at(0, 3) = -(right + left) / (right - left);
    r.at(1, 3) = -(top + bottom) / (top - bottom);
    r.at(2, 3) = -(far_clip + near_clip) / (far_clip - near_clip);
    return r;
}

Vec3 project_to_screen(const Mat4& view_projection, Vec3 world, float width, float height) {
    auto clip = view_projection.transform(world);
    // Behind the eye, dividing by a negative w would mirror the point onto the screen, so the
    // depth of -1 marks it instead.
    if (clip[3] <= 1e-6f) {
        return {-1, -1, -1};
    }
    float x = clip[0] / clip[3], y = clip[1] / clip[3], z = clip[2] / clip[3];
    // Pixel rows count downwards, hence the flipped y: x = -1, y = 1 lands on pixel (0, 0).
    return {(x * 0.5f + 0.5f) * width, (1 - (y * 0.5f + 0.5f)) * height, z * 0.5f + 0.5f};
}

}  // namespace curbside
