// Memory for the scene's objects and components, kept by size once freed: a level load frees
// some thousand objects and components and makes about as many of the same sizes again, and
// a block handed back and taken again costs a few instructions where the heap sorts and
// merges its free chunks.
#pragma once

#include <cstddef>

namespace curbside {

// A block of at least `size` bytes, aligned like operator new's; sizes above a few hundred
// bytes come from the heap.
void* pool_allocate(size_t size);
// Hands back a block from pool_allocate with the same size.
void pool_free(void* block, size_t size) noexcept;

// An allocator for the containers that come and go with objects (an object's list of
// components, a renderer's own material).
template <class T>
struct PoolAllocator {
    static_assert(alignof(T) <= alignof(std::max_align_t),
                  "the pool's blocks are not aligned wider");
    using value_type = T;
    PoolAllocator() = default;
    template <class U>
    PoolAllocator(const PoolAllocator<U>&) noexcept {}
    T* allocate(size_t n) { return static_cast<T*>(pool_allocate(n * sizeof(T))); }
    void deallocate(T* block, size_t n) noexcept { pool_free(block, n * sizeof(T)); }
    template <class U>
    bool operator==(const PoolAllocator<U>&) const noexcept {
        return true;
    }
};

}  // namespace curbside
