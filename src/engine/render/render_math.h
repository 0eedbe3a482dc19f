// 4 x 4 matrices for the renderer (column-major, as GL takes them) and the camera's
// projection of world points to the screen.
#pragma once

#include <array>

#include "engine/core/math.h"

namespace curbside {

struct Mat4 {
    std::array<float, 16> m{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

    float& at(int row, int col) { return m[static_cast<size_t>(col * 4 + row)]; }
    float at(int row, int col) const { return m[static_cast<size_t>(col * 4 + row)]; }

    Mat4 operator*(const Mat4& o) const;
    // The point with w = 1, divided by the resulting w.
    Vec3 transform_point(Vec3 p) const;
    // x, y, z and w of the product with (p, 1).
    std::array<float, 4> transform(Vec3 p, float w = 1) const;

    static Mat4 translation(Vec3 t);
    static Mat4 rotation(Quat q);
    static Mat4 scale(Vec3 s);
    static Mat4 trs(Vec3 t, Quat q, Vec3 s);
    // The view from an eye looking along its +Z (the game's forward) with its +Y up, in GL's
    // view space: x right, y up, z towards the viewer.
    static Mat4 view(Vec3 eye, Quat rotation);
    static Mat4 perspective(float fov_y_degrees, float aspect, float near_clip, float far_clip);
    static Mat4 orthographic(float left, float right, float bottom, float top, float near_clip,
                             float far_clip);
};

// Where a world point lands on a screen of width x height pixels (origin at the top left),
// seen through the given view and projection; z is the depth in [0, 1]. Points behind the
// camera give z outside [0, 1].
Vec3 project_to_screen(const Mat4& view_projection, Vec3 world, float width, float height);

}  // namespace curbside
