// Writes an ever-growing counter to the progress store until it is killed, printing each value
// once its write has returned, so the killer knows what the store promised to keep.
#include <cstdint>
#include <cstdio>

#include "state/keys.h"
#include "state/progress_store.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: store_kill_child <progress file>\n");
        return 2;
    }
    curbside::ProgressStore::Opening opening = curbside::ProgressStore::open(argv[1]);
    if (!opening.notice.empty() || !opening.store->keeps_progress()) {
        std::fprintf(stderr, "store_kill_child: %s\n", opening.notice.c_str());
        return 3;
    }
    curbside::ProgressStore& store = *opening.store;
    int32_t value = store.read(curbside::keys::kEarning);
    // The killer's clock starts here, so a slow start (a sanitizer build) is not what it kills.
    std::printf("ready\n");
    std::fflush(stdout);
    for (;;) {
        ++value;
        store.write(curbside::keys::kEarning, value);
        if (!store.last_error().empty()) {
            std::fprintf(stderr, "store_kill_child: %s\n", store.last_error().c_str());
            return 4;
        }
        std::printf("%d\n", value);
        std::fflush(stdout);
    }
}
