#pragma once
// Freed blocks of list elements, kept by size for the next list that fills
// a block of the same size. Reading a map, restoring a document for undo or
// redo and copying one free and make the same blocks again and again; taking
// them from here spares the allocator handing the memory back to the system
// and faulting it in again on the next use.
//
// Guarded by a mutex, so any thread may take and give back blocks (the
// model itself stays on one thread). Under AddressSanitizer a kept block is
// poisoned, so that a use of an element after it is freed is still caught.

#include <cstddef>

namespace ElementBlockPool {

// Bound: the pool keeps at most this many bytes of freed blocks.
constexpr size_t kMaxBytes = size_t(16) << 20;

// A block of exactly `bytes` (operator new's alignment): a kept one when
// there is one, a new one otherwise (throws std::bad_alloc).
void* Take(size_t bytes);
// Keeps a block Take gave out, or frees it when the pool is full.
void Give(void* block, size_t bytes) noexcept;

// The bytes the pool keeps now.
size_t KeptBytes();
// Frees every block the pool keeps.
void Trim() noexcept;

}  // namespace ElementBlockPool
