/*
 * Builds each primitive as a loose list of triangles around the origin. The shapes work out their
 * corners and pass them to quad and triangle, which take the normal from the order of the corners.
 * Reversing that order would turn both the normal and the winding inwards.
 */
#include "engine/render/render_mesh.h"

#include <cmath>

namespace curbside {

namespace {

constexpr int kRoundSegments = 16;
constexpr int kSphereRings = 8;

void triangle(MeshData& m, Vec3 a, Vec3 b, Vec3 c) {
    // Two corners in one place give a cross product of zero length, which has no direction; the
    // sphere leaves out such triangles at its poles.
    Vec3 n = (b - a).cross(c - a).normalized();
    m.vertices.push_back({a, n});
    m.vertices.push_back({b, n});
    m.vertices.push_back({c, n});
}

void quad(MeshData& m, Vec3 a, Vec3 b, Vec3 c, Vec3 d) {
    // Splits along the diagonal from a to c, so the corners must go round the edge in order and
    // lie in one plane to share a normal.
    triangle(m, a, b, c);
    triangle(m, a, c, d);
}

Vec3 on_circle(int i, int segments, float radius, float y) {
    // The angle runs from +X towards +Z. An i equal to segments comes back to the start, which
    // closes the ring.
    float a = 2 * kPi * static_cast<float>(i) / static_cast<float>(segments);
    return {radius * std::cos(a), y, radius * std::sin(a)};
}

MeshData box() {
    MeshData m;
    const float h = 0.5f;
    Vec3 p[8] = {{-h, -h, -h}, {h, -h, -h}, {h, h, -h}, {-h, h, -h},
                 {-h, -h, h},  {h, -h, h},  {h, h, h},  {-h, h, h}};
    quad(m, p[4], p[5], p[6], p[7]);  // +Z
    quad(m, p[1], p[0], p[3], p[2]);  // -Z
    quad(m, p[5], p[1], p[2], p[6]);  // +X
    quad(m, p[0], p[4], p[7], p[3]);  // -X
    quad(m, p[7], p[6], p[2], p[3]);  // +Y
    quad(m, p[0], p[1], p[5], p[4]);  // -Y
    return m;
}

MeshData cylinder() {
    MeshData m;
    const float r = 0.5f, h = 0.5f;
    Vec3 top{0, h, 0}, bottom{0, -h, 0};
    for (int i = 0; i < kRoundSegments; ++i) {
        Vec3 a0 = on_circle(i, kRoundSegments, r, -h), a1 = on_circle(i + 1, kRoundSegments, r, -h);
        Vec3 b0 = on_circle(i, kRoundSegments, r, h), b1 = on_circle(i + 1, kRoundSegments, r, h);
        // Going up from a0 first makes the side face outwards; the caps run in opposite directions
        // because one faces up and the other down.
        quad(m, a0, b0, b1, a1);
        triangle(m, top, b1, b0);
        triangle(m, bottom, a0, a1);
    }
    return m;
}

MeshData cone() {
    MeshData m;
    const float r = 0.5f, h = 0.5f;
    Vec3 tip{0, h, 0}, bottom{0, -h, 0};
    for (int i = 0; i < kRoundSegments; ++i) {
        Vec3 a0 = on_circle(i, kRoundSegments, r, -h), a1 = on_circle(i + 1, kRoundSegments, r, -h);
        triangle(m, tip, a1, a0);
        triangle(m, bottom, a0, a1);
    }
    return m;
}

MeshData sphere() {
    MeshData m;
    const float r = 0.5f;
    auto point = [&](int ring, int seg) {
        float theta = kPi * static_cast<float>(ring) / kSphereRings;  // from the top
        float phi = 2 * kPi * static_cast<float>(seg) / kRoundSegments;
        return Vec3{r * std::sin(theta) * std::cos(phi), r * std::cos(theta),
                    r * std::sin(theta) * std::sin(phi)};
    };
    for (int ring = 0; ring < kSphereRings; ++ring) {
        for (int seg = 0; seg < kRoundSegments; ++seg) {
            Vec3 a = point(ring, seg), b = point(ring, seg + 1);
            Vec3 c = point(ring + 1, seg + 1), d = point(ring + 1, seg);
            // At the top a and b are the same point, at the bottom c and d meet, so one triangle
            // replaces the quad there: 2 x 16 + 6 x 32 = 224 triangles in all.
            if (ring == 0) {
                triangle(m, a, c, d);
            } else if (ring == kSphereRings - 1) {
                triangle(m, a, b, d);
            } else {
                quad(m, a, b, c, d);
            }
        }
    }
    return m;
}

MeshData plane() {
    MeshData m;
    const float h = 0.5f;
    quad(m, {-h, 0, h}, {h, 0, h}, {h, 0, -h}, {-h, 0, -h});
    return m;
}

}  // namespace

MeshData build_mesh(MeshKind kind) {
    switch (kind) {
        case MeshKind::Box:
            return box();
        case MeshKind::Cylinder:
            return cylinder();
        case MeshKind::Cone:
            return cone();
        case MeshKind::Sphere:
            return sphere();
        case MeshKind::Plane:
            return plane();
    }
    // Reached by a value that is none of the enumerators, which is drawn as a box.
    return box();
}

}  // namespace curbside
