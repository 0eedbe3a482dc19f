#include "engine/core/random.h"

namespace curbside {

// The standard distributions map the engine's numbers differently in each standard library
// (libstdc++ on the desktop, libc++ in the browser), so the game maps them itself: the same
// seed gives the same game everywhere.
uint64_t Random::below(uint64_t count) {
    // Rejection keeps every value equally likely: draws from the incomplete last stretch of
    // the engine's range are thrown back.
    const uint64_t limit = UINT64_MAX - UINT64_MAX % count;
    uint64_t draw = engine_();
    while (draw >= limit) {
        draw = engine_();
    }
    return draw % count;
}

int Random::range(int low, int high_exclusive) {
    if (high_exclusive <= low) {
        return low;
    }
    uint64_t count = static_cast<uint64_t>(static_cast<int64_t>(high_exclusive) - low);
    return static_cast<int>(static_cast<int64_t>(low) + static_cast<int64_t>(below(count)));
}

float Random::range(float low, float high) {
    if (high <= low) {
        return low;
    }
    // Draw on a closed grid of 2^24 + 1 points so that both ends are reachable.
    constexpr uint32_t kSteps = 1u << 24;
    float t = static_cast<float>(below(kSteps + 1)) / static_cast<float>(kSteps);
    return low + (high - low) * t;
}

}  // namespace curbside
