// The block pool: every block is aligned and its own, whatever sizes come and go.
#include "engine/core/block_pool.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

namespace curbside {
namespace {

struct Block {
    unsigned char* at;
    size_t size;
    unsigned char mark;
};

void fill(const Block& b) {
    std::memset(b.at, b.mark, b.size);
}

bool intact(const Block& b) {
    return std::all_of(b.at, b.at + b.size, [&](unsigned char c) { return c == b.mark; });
}

TEST(BlockPoolTest, BlocksOfMixedSizesStayApartAndAlignedAsTheyAreFreedAndTakenAgain) {
    // Sizes on and beside the pool's steps, the largest it keeps and beyond (from the heap).
    const std::vector<size_t> sizes = {1, 8, 15, 16, 17, 40, 100, 255, 256, 1000, 1024, 1025, 5000};
    std::vector<Block> live;
    unsigned char mark = 1;
    auto take = [&](size_t size) {
        Block b{static_cast<unsigned char*>(pool_allocate(size)), size, mark++};
        EXPECT_EQ(reinterpret_cast<uintptr_t>(b.at) % alignof(std::max_align_t), 0u) << size;
        fill(b);
        live.push_back(b);
    };
    for (int round = 0; round < 40; ++round) {
        for (size_t size : sizes) {
            take(size);
        }
    }
    // Every other block back, then as many again in the opposite order of sizes: the freed
    // blocks are taken again, each by a block of its own size.
    std::vector<Block> kept;
    for (size_t i = 0; i < live.size(); ++i) {
        if (i % 2) {
            pool_free(live[i].at, live[i].size);
        } else {
            kept.push_back(live[i]);
        }
    }
    live = kept;
    for (int round = 0; round < 20; ++round) {
        for (auto it = sizes.rbegin(); it != sizes.rend(); ++it) {
            take(*it);
        }
    }
    std::sort(live.begin(), live.end(), [](const Block& a, const Block& b) { return a.at < b.at; });
    for (size_t i = 0; i < live.size(); ++i) {
        EXPECT_TRUE(intact(live[i])) << "block of " << live[i].size << " overwritten";
        if (i + 1 < live.size()) {
            EXPECT_LE(live[i].at + live[i].size, live[i + 1].at) << "blocks overlap";
        }
    }
    for (const Block& b : live) {
        pool_free(b.at, b.size);
    }
}

}  // namespace
}  // namespace curbside
