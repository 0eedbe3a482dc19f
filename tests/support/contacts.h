// Contacts handed to components by hand, the way the physics hands them out after a step,
// for tests that want a touch or a trigger without driving bodies into each other.
#pragma once

#include "engine/core/component_dispatch.h"
#include "engine/core/contact.h"
#include "engine/core/object.h"

namespace curbside::test {

// One of the contact hooks, reached through the engine's own dispatch.
using ContactHook = void (*)(Component&, const Contact&);

struct Hook {
    static constexpr ContactHook CollisionEnter = &ComponentDispatch::collision_enter;
    static constexpr ContactHook CollisionExit = &ComponentDispatch::collision_exit;
    static constexpr ContactHook TriggerEnter = &ComponentDispatch::trigger_enter;
    static constexpr ContactHook TriggerStay = &ComponentDispatch::trigger_stay;
    static constexpr ContactHook TriggerExit = &ComponentDispatch::trigger_exit;
};

// Calls `hook` on each component of `receiver` that hears events, as the physics does: by
// index, because a hook may add a component to the object while the contact goes round.
void deliver_contact(Object& receiver, ContactHook hook, const Contact& contact);

// The same for a contact with `other` (its body and its collider alike), met at
// `relative_speed`, at the other's position with an upward normal.
void deliver_contact(Object& receiver, Object& other, ContactHook hook, float relative_speed = 0);

}  // namespace curbside::test
