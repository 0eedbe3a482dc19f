/*
 * Gets the progress store from the component's engine and aborts the process if none is
 * registered, so callers can use the returned reference without a test.
 */
#include "state/progress_access.h"

#include <cstdio>
#include <cstdlib>

#include "engine/core/component.h"
#include "engine/core/engine.h"

namespace curbside {

ProgressStore& progress(const Component& asker) {
    ProgressStore* store = asker.engine().service<ProgressStore>();
    if (!store) {
        std::fprintf(stderr, "%s needs the progress store, and the engine has none\n",
                     asker.type().name.c_str());
        std::abort();
    }
    return *store;
}

}  // namespace curbside
