#include "engine/core/block_pool.h"

#include <algorithm>
#include <atomic>
#include <new>

namespace curbside {

namespace {

constexpr size_t kStep = 16;  // operator new's alignment, so every block keeps it
constexpr size_t kLargest = 1024;
constexpr size_t kClasses = kLargest / kStep;
constexpr size_t kChunk = 64 * 1024;

struct FreeBlock {
    FreeBlock* next;
};

class BlockPool {
  public:
    void* allocate(size_t size) {
        size_t c = size_class(size);
        Lock lock(busy_);
        if (FreeBlock* b = free_[c]) {
            free_[c] = b->next;
            return b;
        }
        size_t bytes = (c + 1) * kStep;
        if (left_ < bytes) {
            // The rest of the old chunk is too small for this size: it goes on the free lists
            // of the sizes it fits, so nothing is lost.
            while (left_ >= kStep) {
                size_t fit = std::min(left_, kLargest) / kStep - 1;
                give_back(next_, fit);
                next_ += (fit + 1) * kStep;
                left_ -= (fit + 1) * kStep;
            }
            next_ = static_cast<char*>(::operator new(kChunk));
            left_ = kChunk;
        }
        void* out = next_;
        next_ += bytes;
        left_ -= bytes;
        return out;
    }

    void free(void* block, size_t size) noexcept {
        size_t c = size_class(size);
        Lock lock(busy_);
        give_back(block, c);
    }

  private:
    static size_t size_class(size_t size) { return size == 0 ? 0 : (size - 1) / kStep; }
    void give_back(void* block, size_t c) noexcept {
        auto* b = static_cast<FreeBlock*>(block);
        b->next = free_[c];
        free_[c] = b;
    }

    // Objects are made and freed on the game's thread, so the lock is all but never waited
    // for: a spin costs two instructions where a mutex costs a call each way.
    class Lock {
      public:
        explicit Lock(std::atomic_flag& flag) : flag_(flag) {
            while (flag_.test_and_set(std::memory_order_acquire)) {
            }
        }
        ~Lock() { flag_.clear(std::memory_order_release); }
        Lock(const Lock&) = delete;
        Lock& operator=(const Lock&) = delete;

      private:
        std::atomic_flag& flag_;
    };
    std::atomic_flag busy_;
    FreeBlock* free_[kClasses] = {};
    char* next_ = nullptr;  // the unused end of the newest chunk
    size_t left_ = 0;
};

// Made before any code runs and never taken down (it has nothing to take down), so objects
// freed during static destruction still hand back here, and no call checks a guard.
constinit BlockPool the_pool;
BlockPool& pool() {
    return the_pool;
}

}  // namespace

void* pool_allocate(size_t size) {
    if (size > kLargest) {
        return ::operator new(size);
    }
    return pool().allocate(size);
}

void pool_free(void* block, size_t size) noexcept {
    if (!block) {
        return;
    }
    if (size > kLargest) {
        ::operator delete(block, size);
        return;
    }
    pool().free(block, size);
}

}  // namespace curbside
