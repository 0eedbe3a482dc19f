#include "engine/core/random.h"

namespace curbside {

int Random::range(int low, int high_exclusive) {
    if (high_exclusive <= low) {
        return low;
    }
    std::uniform_int_distribution<int> dist(low, high_exclusive - 1);
    return dist(engine_);
}

float Random::range(float low, float high) {
    if (high <= low) {
        return low;
    }
    // Draw on a closed grid of 2^24 + 1 points so that both ends are reachable.
    constexpr uint32_t kSteps = 1u << 24;
    std::uniform_int_distribution<uint32_t> dist(0, kSteps);
    float t = static_cast<float>(dist(engine_)) / static_cast<float>(kSteps);
    return low + (high - low) * t;
}

}  // namespace curbside
