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

}  // namespace curbside
