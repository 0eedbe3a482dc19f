// Handles to scene objects and templates that stay safe after the object is destroyed.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

namespace curbside {

class Object;
class SceneGraph;
struct TemplateDef;

// A place in a scene's table of objects: the object in it, and a number that grows each time
// the place is given to another object.
struct ObjectSlot {
    std::unique_ptr<Object> object;
    uint32_t generation = 1;
};

// A generation-checked handle: get() returns nullptr once the object has been destroyed,
// so a component may keep a reference to an object of its scene without owning it.
class ObjectRef {
  public:
    ObjectRef() = default;
    ObjectRef(Object* object);  // NOLINT: a raw object converts implicitly to its handle

    // Inline: components follow their references many times a frame.
    // A handle's place is in its scene's table for good: the table only ever grows, and a
    // place is given to a new object rather than taken away.
    Object* get() const {
        if (!slots_) {
            return nullptr;
        }
        const ObjectSlot& slot = (*slots_)[index_];
        return slot.generation == generation_ ? slot.object.get() : nullptr;
    }
    Object* operator->() const { return get(); }
    Object& operator*() const { return *get(); }
    explicit operator bool() const { return get() != nullptr; }
    bool operator==(const ObjectRef& o) const {
        return slots_ == o.slots_ && index_ == o.index_ && generation_ == o.generation_;
    }

  private:
    const std::vector<ObjectSlot>* slots_ = nullptr;  // its scene's table
    uint32_t index_ = 0;
    uint32_t generation_ = 0;
};

// A reference to a template (an object tree stored under assets/templates/).
class TemplateRef {
  public:
    TemplateRef() = default;
    explicit TemplateRef(const TemplateDef* def) : def_(def) {}
    // The template with its objects in memory (read back first if they were let go).
    const TemplateDef* def() const;
    explicit operator bool() const { return def_ != nullptr; }
    bool operator==(const TemplateRef&) const = default;

  private:
    const TemplateDef* def_ = nullptr;
};

}  // namespace curbside
