// Lets engine systems (physics, UI) deliver events to a component's protected hooks.
#pragma once

#include "engine/core/component.h"

namespace curbside {

class ComponentDispatch {
  public:
    static void collision_enter(Component& c, const Contact& k) { c.on_collision_enter(k); }
    static void collision_exit(Component& c, const Contact& k) { c.on_collision_exit(k); }
    static void trigger_enter(Component& c, const Contact& k) { c.on_trigger_enter(k); }
    static void trigger_stay(Component& c, const Contact& k) { c.on_trigger_stay(k); }
    static void trigger_exit(Component& c, const Contact& k) { c.on_trigger_exit(k); }
    // Contacts reach only running components (enabled, on an active object).
    static bool receives_events(const Component& c) { return c.running_ && !c.destroyed_; }

    // The kinds of contact, as masks for hears().
    static constexpr uint8_t kCollisionEnter = Component::kCollisionEnter;
    static constexpr uint8_t kCollisionExit = Component::kCollisionExit;
    static constexpr uint8_t kTriggerEnter = Component::kTriggerEnter;
    static constexpr uint8_t kTriggerStay = Component::kTriggerStay;
    static constexpr uint8_t kTriggerExit = Component::kTriggerExit;
    // A running component whose type may act on the kind of contact: a hook the type does
    // not override does nothing, so the delivery is left out once that is known.
    static bool hears(const Component& c, uint8_t kind) {
        return receives_events(c) && (c.unheard_contacts_ & kind) == 0;
    }
};

}  // namespace curbside
