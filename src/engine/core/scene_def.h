// Scene and template files as parsed and checked data, ready to be built into objects.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/component_registry.h"
#include "engine/core/math.h"

namespace curbside {

struct TemplateDef;

// One field value from a file. Object references (and the objects of button bindings) are
// kept as paths, resolved when the objects exist: "id" names an object of the same file,
// "id/Child/Grandchild" an object below it by names; "" is no object.
struct FieldSetting {
    const FieldInfo* field = nullptr;
    FieldValue value;
    std::vector<std::string> ref_paths;
};

struct ComponentDef {
    const ComponentType* type = nullptr;
    std::optional<bool> enabled;
    std::vector<FieldSetting> fields;
};

// Changes that an instance of a template makes to one object inside the template.
struct OverrideDef {
    std::string path;  // names below the instance's root; "" is the root itself
    std::optional<std::string> name;
    std::optional<std::string> tag;
    std::optional<bool> active;
    std::optional<Vec3> position;
    std::optional<Vec3> rotation;
    std::optional<Vec3> scale;
    // `rotation` as a quaternion, kept with the angles it was made from: a course's layout is
    // built with the same rotations on every load.
    struct MadeRotation {
        Vec3 degrees;
        Quat quat;
    };
    mutable std::optional<MadeRotation> made_rotation;
    std::vector<ComponentDef>
        components;  // a type the object has gets its fields set; others are added
};

struct ObjectDef {
    std::string id;
    const TemplateDef* instance_of = nullptr;
    // For a plain object these are its values; for an instance, the root's overrides.
    OverrideDef own;
    std::vector<OverrideDef> overrides;
    std::vector<ObjectDef> children;
};

struct TemplateDef {
    std::string path;  // "props/cone"
    std::string file;
    ObjectDef root;
    // Set while `root` is let go: a layout a scene names by a field (one course of thirty) is
    // checked with the scene but held only once it is built; TemplateRef::def() reads it back.
    mutable std::function<void()> read_back;
};

struct SceneDef {
    std::string name;
    std::string file;
    std::vector<ObjectDef> objects;
};

}  // namespace curbside
