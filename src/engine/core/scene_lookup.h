// Lookups that components make every frame (the player's car, the bay, the autopilot's
// path), kept until the scene's structure changes: objects made, destroyed, re-parented,
// switched on or off, retagged or given components. Until then the scene's answer cannot
// change.
#pragma once

#include <cstdint>
#include <string_view>

#include "engine/core/component.h"
#include "engine/core/engine.h"
#include "engine/core/object.h"

namespace curbside {

// One of the scene's answers, asked again only after its structure changed.
template <class Found, class Ask>
class KeptLookup {
  public:
    explicit KeptLookup(Ask ask = {}) : ask_(ask) {}

    Found* find(const SceneGraph& scene) {
        if (revision_ != scene.structure_revision()) {
            found_ = ask_(scene);
            revision_ = scene.structure_revision();
        }
        return found_;
    }
    Found* find(const Component& asker) { return find(asker.engine().scene()); }

  private:
    Ask ask_;
    uint64_t revision_ = ~uint64_t{0};
    Found* found_ = nullptr;
};

struct AskTagged {
    std::string_view tag;  // one of the names, which live as long as the program
    Object* operator()(const SceneGraph& scene) const { return scene.find_with_tag(tag); }
};
struct AskNamed {
    std::string_view name;  // one of the names, which live as long as the program
    Object* operator()(const SceneGraph& scene) const { return scene.find_named(name); }
};
template <class T>
struct AskTaggedFor {
    std::string_view tag;  // one of the names, which live as long as the program
    T* operator()(const SceneGraph& scene) const {
        Object* o = scene.find_with_tag(tag);
        return o ? o->get<T>() : nullptr;
    }
};
template <class T>
struct AskFirstWith {
    T* operator()(const SceneGraph& scene) const { return scene.first_with<T>(); }
};

// The first active object with a tag, as Component::find_with_tag finds it.
class TaggedLookup : public KeptLookup<Object, AskTagged> {
  public:
    explicit TaggedLookup(std::string_view tag) : KeptLookup(AskTagged{tag}) {}
};

// The component T of the first active object with a tag (null if it has none): an object's
// components change only with the scene's structure.
template <class T>
class TaggedComponentLookup : public KeptLookup<T, AskTaggedFor<T>> {
  public:
    explicit TaggedComponentLookup(std::string_view tag)
        : KeptLookup<T, AskTaggedFor<T>>(AskTaggedFor<T>{tag}) {}
};

// The active object with a name, as SceneGraph::find_named finds it.
class NamedLookup : public KeptLookup<Object, AskNamed> {
  public:
    explicit NamedLookup(std::string_view name) : KeptLookup(AskNamed{name}) {}
};

// The component T of the first active object carrying one, as SceneGraph::first_with finds
// it.
template <class T>
using FirstWithLookup = KeptLookup<T, AskFirstWith<T>>;

}  // namespace curbside
