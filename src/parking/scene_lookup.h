// Lookups that the parking run's components make every frame (the player's car, the bay,
// the autopilot's path), kept until the scene's structure changes: objects made,
// destroyed, re-parented, switched on or off, retagged or given components. Until then
// the scene's answer cannot change.
#pragma once

#include <cstdint>
#include <string_view>

#include "engine/core/component.h"
#include "engine/core/engine.h"

namespace curbside {

// The first active object with a tag, as Component::find_with_tag finds it.
class TaggedLookup {
  public:
    explicit TaggedLookup(std::string_view tag) : tag_(tag) {}

    Object* find(const Component& asker) {
        const SceneGraph& scene = asker.engine().scene();
        if (revision_ != scene.structure_revision()) {
            found_ = scene.find_with_tag(tag_);
            revision_ = scene.structure_revision();
        }
        return found_;
    }

  private:
    std::string_view tag_;  // one of the names, which live as long as the program
    uint64_t revision_ = ~uint64_t{0};
    Object* found_ = nullptr;
};

// The component T of the first active object carrying one, as SceneGraph::first_with finds
// it.
template <class T>
class FirstWithLookup {
  public:
    T* find(const Component& asker) {
        const SceneGraph& scene = asker.engine().scene();
        if (revision_ != scene.structure_revision()) {
            found_ = scene.first_with<T>();
            revision_ = scene.structure_revision();
        }
        return found_;
    }

  private:
    uint64_t revision_ = ~uint64_t{0};
    T* found_ = nullptr;
};

}  // namespace curbside
