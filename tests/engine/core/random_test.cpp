// The random source: integer ranges exclude their top, float ranges include both ends, and
// a seed gives the same draws every run.
#include <gtest/gtest.h>

#include <limits>
#include <set>
#include <vector>

#include "engine/core/random.h"

namespace curbside {
namespace {

TEST(RandomTest, IntegerRangeCoversEveryValueAndNeverItsUpperBound) {
    Random r(3);
    std::set<int> seen;
    for (int i = 0; i < 2000; ++i) {
        int v = r.range(1, 13);
        ASSERT_GE(v, 1);
        ASSERT_LT(v, 13);
        seen.insert(v);
    }
    EXPECT_EQ(seen.size(), 12u);
    EXPECT_EQ(r.range(5, 5), 5) << "an empty range gives its lower bound";
}

TEST(RandomTest, FloatRangeStaysInsideAndEqualEndsGiveThatValue) {
    Random r(4);
    float lo = 1, hi = 0;
    for (int i = 0; i < 20000; ++i) {
        float v = r.range(0.25f, 2.0f);
        ASSERT_GE(v, 0.25f);
        ASSERT_LE(v, 2.0f);
        lo = std::min(lo, v);
        hi = std::max(hi, v);
    }
    EXPECT_LT(lo, 0.26f);
    EXPECT_GT(hi, 1.99f);
    EXPECT_EQ(r.range(5.0f, 5.0f), 5.0f);
}

TEST(RandomTest, TheSameSeedGivesTheSameDraws) {
    Random a(42), b(42);
    for (int i = 0; i < 100; ++i) {
        ASSERT_EQ(a.range(0, 1000), b.range(0, 1000));
    }
}

// The game maps the engine's numbers itself, so these are the draws under every standard
// library (the browser build's libc++ gives the same): a change here changes every scripted
// session that uses random numbers.
TEST(RandomTest, DrawsAreTheSameUnderEveryStandardLibrary) {
    Random r(7);
    std::vector<int> draws;
    for (int i = 0; i < 8; ++i) {
        draws.push_back(r.range(0, 10));
    }
    EXPECT_EQ(draws, (std::vector<int>{5, 0, 8, 6, 1, 8, 9, 8}));
    EXPECT_FLOAT_EQ(r.range(0.0f, 1.0f), 0.324683666f);
    Random wide(1);
    EXPECT_EQ(wide.range(std::numeric_limits<int>::min(), std::numeric_limits<int>::max()),
              1571695815)
        << "the widest range neither overflows nor leaves it";
}

}  // namespace
}  // namespace curbside
