// The table of component types: their names, scene-settable fields and public operations.
//
//   registry.add<UpDownBarrier>("UpDownBarrier")
//       .field("speed", &UpDownBarrier::speed)
//       .operation("wait", &UpDownBarrier::wait);
//
// Scene files set fields by name, buttons bind to operations by name, and delayed calls find
// their operation here.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <typeindex>
#include <variant>
#include <vector>

#include "engine/core/animation_clip.h"
#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/core/object_ref.h"

namespace curbside {

// One binding of a button: the component `component` on `object` runs `operation`.
struct OperationBinding {
    // Filled in by the scene builder once the whole tree exists, because the reference may point
    // to an object created later.
    ObjectRef object;
    std::string component;
    std::string operation;
    bool operator==(const OperationBinding&) const = default;
};

// A list has the kind of its elements, with FieldInfo::is_list telling the two apart. ObjectRef
// and Binding are the kinds whose references the scene builder resolves before it sets the field.
enum class FieldKind {
    Int,
    Float,
    Bool,
    Text,
    Vector,
    Colour,
    ObjectRef,
    TemplateRef,
    Binding,
    Clip,  // an animation clip with keyframed tracks
};

// A field value as the scene loader hands it over, already of the field's kind.
using FieldValue =
    std::variant<int, float, bool, std::string, Vec3, Color, ObjectRef, TemplateRef,
                 OperationBinding, AnimationClip, std::vector<int>, std::vector<float>,
                 std::vector<bool>, std::vector<std::string>, std::vector<Vec3>, std::vector<Color>,
                 std::vector<ObjectRef>, std::vector<TemplateRef>, std::vector<OperationBinding>,
                 std::vector<AnimationClip>>;

// Left undefined for other types, so registering a field of an unsupported type fails to compile.
template <class T>
struct FieldKindOf;
template <>
struct FieldKindOf<int> {
    static constexpr FieldKind kind = FieldKind::Int;
};
template <>
struct FieldKindOf<float> {
    static constexpr FieldKind kind = FieldKind::Float;
};
template <>
struct FieldKindOf<bool> {
    static constexpr FieldKind kind = FieldKind::Bool;
};
template <>
struct FieldKindOf<std::string> {
    static constexpr FieldKind kind = FieldKind::Text;
};
template <>
struct FieldKindOf<Vec3> {
    static constexpr FieldKind kind = FieldKind::Vector;
};
template <>
struct FieldKindOf<Color> {
    static constexpr FieldKind kind = FieldKind::Colour;
};
template <>
struct FieldKindOf<ObjectRef> {
    static constexpr FieldKind kind = FieldKind::ObjectRef;
};
template <>
struct FieldKindOf<TemplateRef> {
    static constexpr FieldKind kind = FieldKind::TemplateRef;
};
template <>
struct FieldKindOf<OperationBinding> {
    static constexpr FieldKind kind = FieldKind::Binding;
};
template <>
struct FieldKindOf<AnimationClip> {
    static constexpr FieldKind kind = FieldKind::Clip;
};

struct FieldInfo {
    std::string name;
    FieldKind kind;
    bool is_list = false;
    // Writes the value into the member. The variant must hold the member's own type (the inner
    // type for an optional), otherwise std::get throws std::bad_variant_access.
    std::function<void(Component&, const FieldValue&)> set;
};

using Operation = std::function<void(Component&)>;

struct ComponentType {
    std::string name;
    // std::type_index has no default constructor, so void stands here until add() puts in the real
    // type.
    std::type_index cpp_type = typeid(void);
    size_t slot = 0;  // component_slot of the C++ type
    std::function<std::unique_ptr<Component>()> create;
    std::vector<FieldInfo> fields;
    // std::less<> lets a string_view be looked up without building a string. Map nodes stay in
    // place, so a pointer to an operation outlives later additions.
    std::map<std::string, Operation, std::less<>> operations;

    const FieldInfo* field(std::string_view field_name) const;
    const Operation* operation(std::string_view op_name) const;
};

const char* to_string(FieldKind kind);

class ComponentRegistry {
  public:
    template <class T>
    class Builder {
      public:
        explicit Builder(ComponentType& type) : type_(type) {}

        // Works out kind and list flag from the member's type at compile time: a
        // std::vector<float> gives Float with is_list true, a std::optional<std::string> gives
        // Text with is_list false, and a plain int gives Int.
        template <class V>
        Builder& field(std::string name, V T::*member) {
            FieldInfo info{std::move(name), {}, false, {}};
            if constexpr (is_vector<V>::value) {
                info.kind = FieldKindOf<typename V::value_type>::kind;
                info.is_list = true;
            } else if constexpr (is_optional<V>::value) {
                // Stays empty unless the scene gives the field, so "absent" and "empty
                // text" remain two different things.
                info.kind = FieldKindOf<typename V::value_type>::kind;
            } else {
                info.kind = FieldKindOf<V>::kind;
            }
            // The cast to T is unchecked, so the setter may only be given a component of the type
            // it was registered for. For an optional the variant holds the inner type, and the
            // assignment is what makes the optional non-empty.
            info.set = [member](Component& c, const FieldValue& v) {
                if constexpr (is_optional<V>::value) {
                    static_cast<T&>(c).*member = std::get<typename V::value_type>(v);
                } else {
                    static_cast<T&>(c).*member = std::get<V>(v);
                }
            };
            // Growing the vector can move the earlier entries, so a pointer from
            // ComponentType::field() must not be kept while fields are still being added.
            type_.fields.push_back(std::move(info));
            return *this;
        }

        // Wraps a member function without arguments or result, so callers need only a Component&.
        // Registering a name again replaces the earlier operation.
        Builder& operation(std::string name, void (T::*fn)()) {
            type_.operations[std::move(name)] = [fn](Component& c) { (static_cast<T&>(c).*fn)(); };
            return *this;
        }

      private:
        template <class V>
        struct is_vector : std::false_type {};
        template <class E>
        struct is_vector<std::vector<E>> : std::true_type {};
        template <class V>
        struct is_optional : std::false_type {};
        template <class E>
        struct is_optional<std::optional<E>> : std::true_type {};
        ComponentType& type_;
    };

    // Fills in the type, hands it to the registry and returns a builder for chaining fields and
    // operations. A name already taken ends the process in insert().
    template <class T>
    Builder<T> add(std::string name) {
        auto type = std::make_unique<ComponentType>();
        type->name = name;
        type->cpp_type = typeid(T);
        type->slot = component_slot<T>();
        // T needs a default constructor. The plain new goes through Component's own operator new,
        // so the memory comes from the block pool.
        type->create = [] { return std::unique_ptr<Component>(new T()); };
        // Taken before the move: the registry receives the pointer, the object stays at its heap
        // address, and the builder's reference stays good as long as the registry lives.
        ComponentType& ref = *type;
        insert(std::move(type));
        return Builder<T>(ref);
    }

    const ComponentType* find(std::string_view name) const;
    const ComponentType* find(std::type_index cpp_type) const;
    template <class T>
    const ComponentType* find() const {
        return find(std::type_index(typeid(T)));
    }

  private:
    void insert(std::unique_ptr<ComponentType> type);
    // Owns the types; the pointers in by_cpp_type_ lead to these same objects and are valid only
    // as long as the entries here.
    std::map<std::string, std::unique_ptr<ComponentType>, std::less<>> by_name_;
    std::map<std::type_index, const ComponentType*> by_cpp_type_;
};

}  // namespace curbside
