// The primitive meshes, built flat-shaded: every triangle has its own face normal, which
// gives the clean faceted look of the game.
#pragma once

#include <vector>

#include "engine/core/math.h"
#include "engine/render/render.h"

namespace curbside {

struct MeshVertex {
    Vec3 position;
    Vec3 normal;
};

// Triangles, three vertices each, counter-clockwise seen from outside.
struct MeshData {
    std::vector<MeshVertex> vertices;
    size_t triangle_count() const { return vertices.size() / 3; }
};

MeshData build_mesh(MeshKind kind);

}  // namespace curbside
