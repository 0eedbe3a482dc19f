// The ghost car: the look of a car template, its meshes only and see-through, with no rigid
// body, collider or behaviour, so nothing can touch it or find it as the player's car.
#pragma once

#include "engine/core/object_ref.h"

namespace curbside {

class Engine;
class Object;

inline constexpr const char* kGhostCarName = "GhostCar";

// Builds the ghost of `car` at the top of the scene, every mesh drawn at `alpha` and casting
// no shadow. Returns null for an empty template.
Object* build_ghost_car(Engine& engine, TemplateRef car, float alpha);

}  // namespace curbside
