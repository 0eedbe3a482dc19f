// The seeded uniform random source of the engine.
#pragma once

#include <cstdint>
#include <random>

namespace curbside {

class Random {
  public:
    explicit Random(uint64_t seed = 1) : engine_(seed) {}
    void reseed(uint64_t seed) { engine_.seed(seed); }

    // An integer in [low, high): the upper bound is excluded. Returns low when the range is
    // empty.
    int range(int low, int high_exclusive);
    // A float in [low, high]: both ends can come up.
    float range(float low, float high);

  private:
    // A whole number in [0, count), count > 0, equally likely.
    uint64_t below(uint64_t count);

    std::mt19937_64 engine_;
};

}  // namespace curbside
