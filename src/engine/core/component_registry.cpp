/*
 * Makes each component type findable by its scene name and by its C++ type, with one ComponentType
 * object behind both maps. Lookups that find nothing return null and leave the reporting to the
 * caller.
 */
#include "engine/core/component_registry.h"

#include <cstdio>
#include <cstdlib>

namespace curbside {

const FieldInfo* ComponentType::field(std::string_view field_name) const {
    // Fields are searched in the order they were registered, so of two with the same name the
    // first is found.
    for (const FieldInfo& f : fields) {
        if (f.name == field_name) {
            return &f;
        }
    }
    return nullptr;
}

const Operation* ComponentType::operation(std::string_view op_name) const {
    auto it = operations.find(op_name);
    return it == operations.end() ? nullptr : &it->second;
}

const char* to_string(FieldKind kind) {
    switch (kind) {
        case FieldKind::Int:
            return "an integer";
        case FieldKind::Float:
            return "a number";
        case FieldKind::Bool:
            return "true or false";
        case FieldKind::Text:
            return "a text";
        case FieldKind::Vector:
            return "a vector [x, y, z]";
        case FieldKind::Colour:
            return "a colour [r, g, b] or [r, g, b, a]";
        case FieldKind::ObjectRef:
            return "an object reference {\"ref\": \"id\"} or null";
        case FieldKind::TemplateRef:
            return "a template reference {\"template\": \"path\"} or null";
        case FieldKind::Binding:
            return "a binding {\"ref\": \"id\", \"component\": \"Type\", \"operation\": \"name\"}";
        case FieldKind::Clip:
            return "an animation clip {\"name\": ..., \"tracks\": [...]}";
    }
    // Reached only by a value outside the enumerators; without a default case the compiler can
    // warn when a new kind has no text.
    return "a value";
}

void ComponentRegistry::insert(std::unique_ptr<ComponentType> type) {
    if (by_name_.count(type->name)) {
        std::fprintf(stderr, "component type %s is registered twice\n", type->name.c_str());
        std::abort();
    }
    // Takes the raw pointer before the next line moves the ownership into by_name_. A C++ type
    // registered under a second name takes over this entry, while both names stay findable.
    by_cpp_type_[type->cpp_type] = type.get();
    by_name_[type->name] = std::move(type);
}

const ComponentType* ComponentRegistry::find(std::string_view name) const {
    auto it = by_name_.find(name);
    return it == by_name_.end() ? nullptr : it->second.get();
}

const ComponentType* ComponentRegistry::find(std::type_index cpp_type) const {
    auto it = by_cpp_type_.find(cpp_type);
    return it == by_cpp_type_.end() ? nullptr : it->second;
}

}  // namespace curbside
