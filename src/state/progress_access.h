// How components reach the progress store: the game provides it to the engine before any
// scene loads (main, and every test fixture that runs game components).
#pragma once

#include "state/progress_store.h"

namespace curbside {

class Component;

// The engine's progress store; a missing one is a set-up fault, reported before stopping.
ProgressStore& progress(const Component& asker);

}  // namespace curbside
