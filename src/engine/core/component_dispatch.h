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
};

}  // namespace curbside
