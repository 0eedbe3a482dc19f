// Operations bound in scene data ("object + component type + operation"): what a button, a
// focus change or any other scene-bound event runs.
#pragma once

#include <string>
#include <vector>

#include "engine/core/component_registry.h"

namespace curbside {

class Engine;

// Runs each bound operation in order; `who` names the caller in the log lines about bindings
// whose object or operation is gone.
void run_bindings(Engine& engine, const std::vector<OperationBinding>& bindings,
                  const std::string& who);

}  // namespace curbside
