/*
 * Resolves each binding only when its turn comes, from object to component to operation by name;
 * one that fails at any step is logged and skipped, and the rest still run.
 */
#include "engine/core/bindings.h"

#include "engine/core/engine.h"
#include "engine/core/object.h"

namespace curbside {

void run_bindings(Engine& engine, const std::vector<OperationBinding>& bindings,
                  const std::string& who) {
    // Copied first: an operation may load a scene or change the caller's bindings.
    std::vector<OperationBinding> copy = bindings;
    for (const OperationBinding& b : copy) {
        Object* target = b.object.get();
        if (!target) {
            engine.log().write(who + ": bound object is gone");
            continue;
        }
        // A missing component and a missing operation both leave op null and share one log line.
        Component* c = target->get(b.component);
        const Operation* op = c ? c->type().operation(b.operation) : nullptr;
        if (!op) {
            engine.log().write(who + ": no " + b.component + "." + b.operation + " on " +
                               target->name());
            continue;
        }
        (*op)(*c);
    }
}

}  // namespace curbside
