#pragma once
// The heap a test or benchmark measures.

#include <malloc.h>

#include <cstddef>

#include "model/ElementBlockPool.h"

// Both heap chunks and mapped ones: which of the two a large block gets
// depends on what was freed before (the allocator moves its threshold).
// Freed element blocks kept for reuse are let go first: no document holds them.
inline size_t HeapInUse() {
  ElementBlockPool::Trim();
  const struct mallinfo2 m = mallinfo2();
  return m.uordblks + m.hblkhd;
}
