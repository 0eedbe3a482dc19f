// Templates of Object that need the full Component and Engine declarations.
#pragma once

#include "engine/core/component.h"
#include "engine/core/component_registry.h"

namespace curbside {

template <class T>
T* Object::get_in_children() const {
    if (auto* t = get<T>()) {
        return t;
    }
    for (Object* c : children_) {
        if (auto* t = c->get_in_children<T>()) {
            return t;
        }
    }
    return nullptr;
}

template <class T>
T& Object::add() {
    const ComponentType* type = component_type_of(std::type_index(typeid(T)));
    if (!type) {
        unregistered_type(typeid(T).name());
    }
    return static_cast<T&>(add(*type));
}

}  // namespace curbside
