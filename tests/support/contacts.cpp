/*
 * Passes a hand-made contact to an object's components in turn, skipping those that do not receive
 * events; the overload taking another object builds the contact first.
 */
#include "support/contacts.h"

namespace curbside::test {

void deliver_contact(Object& receiver, ContactHook hook, const Contact& contact) {
    const auto& components = receiver.components();
    // The size is asked for again on each pass.
    for (size_t i = 0; i < components.size(); ++i) {
        if (ComponentDispatch::receives_events(*components[i])) {
            hook(*components[i], contact);
        }
    }
}

void deliver_contact(Object& receiver, Object& other, ContactHook hook, float relative_speed) {
    deliver_contact(receiver, hook,
                    Contact{&other, &other, relative_speed, other.position(), {0, 1, 0}});
}

}  // namespace curbside::test
