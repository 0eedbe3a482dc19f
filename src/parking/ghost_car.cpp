#include "parking/ghost_car.h"

#include "engine/core/engine.h"
#include "engine/core/object.h"
#include "engine/core/scene_def.h"
#include "engine/render/render.h"

namespace curbside {

namespace {

// A copy of `from` keeping names, places and meshes, and dropping every other component
// (body, colliders, controller, judge, sounds) and the tags. Nested template copies are left
// out: the car templates are plain objects.
ObjectDef looks_only(const ObjectDef& from) {
    ObjectDef to;
    to.own.name = from.own.name;
    to.own.active = from.own.active;
    to.own.position = from.own.position;
    to.own.rotation = from.own.rotation;
    to.own.scale = from.own.scale;
    for (const ComponentDef& c : from.own.components) {
        if (c.type && c.type->name == "MeshRenderer") {
            to.own.components.push_back(c);
        }
    }
    for (const ObjectDef& child : from.children) {
        if (!child.instance_of) {
            to.children.push_back(looks_only(child));
        }
    }
    return to;
}

void fade(Object& o, float alpha) {
    for (const auto& c : o.components()) {
        if (auto* mesh = dynamic_cast<MeshRenderer*>(c.get())) {
            Color color = mesh->color();
            color.a = alpha;
            mesh->set_color(color);
            mesh->castShadows = false;
        }
    }
    for (Object* child : o.children()) {
        fade(*child, alpha);
    }
}

}  // namespace

Object* build_ghost_car(Engine& engine, TemplateRef car, float alpha) {
    if (!car) {
        return nullptr;
    }
    ObjectDef def = looks_only(car.def()->root);
    def.own.name = kGhostCarName;
    std::vector<Object*> built = engine.build({&def});
    if (built.empty()) {
        return nullptr;
    }
    Object* ghost = built.front();
    fade(*ghost, alpha);
    return ghost;
}

}  // namespace curbside
