/*
 * Carries out button presses by resolving bindings at press time: the object through its
 * reference, then the component and the operation by name. A broken binding therefore shows up
 * only as a log line when the button is pressed.
 */
#include "platform/ui.h"

#include "platform/engine.h"
#include "platform/object.h"

namespace curbside {

bool Button::press() {
    if (!active_and_enabled() || !interactable) {
        return false;
    }
    // Copied first: an operation may load a scene or change this button's bindings.
    std::vector<OperationBinding> bindings = onClick;
    for (const OperationBinding& b : bindings) {
        Object* target = b.object.get();
        if (!target) {
            engine().log().write("button " + object().name() + ": bound object is gone");
            continue;
        }
        Component* c = target->get(b.component);
        const Operation* op = c ? c->type().operation(b.operation) : nullptr;
        if (!op) {
            engine().log().write("button " + object().name() + ": no " + b.component + "." +
                                 b.operation + " on " + target->name());
            // A broken binding is logged and skipped, so the ones after it still run.
            continue;
        }
        (*op)(*c);
    }
    // True means the press was accepted, even if onClick is empty or no binding could be resolved.
    return true;
}

void register_ui_components(ComponentRegistry& registry) {
    registry.add<Text>("Text")
        .field("text", &Text::text)
        .field("color", &Text::color)
        .field("size", &Text::size);
    registry.add<Image>("Image").field("color", &Image::color).field("fill", &Image::fill);
    registry.add<Button>("Button")
        .field("onClick", &Button::onClick)
        .field("interactable", &Button::interactable);
}

}  // namespace curbside
