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

void add_to_key(const Component& asker, std::string_view key, int amount) {
    ProgressStore& store = progress(asker);
    store.write(key, store.read(key) + amount);
}

}  // namespace curbside
