#pragma once
// The header in front of every element of a TObjectList, the blocks a list
// makes its elements in, and the base class that gives elements made alone
// their header (see ObjectList.h).

#include <cstddef>
#include <cstdint>
#include <new>

#include "ElementBlockPool.h"

// A version of an element as snapshots see it. The header in front of every
// element is one (its first version); later versions are allocated alone.
// The counts are plain: lists and snapshots stay on one thread.
struct TVersionHead {
  enum : uint32_t {
    kElement = 1,  // the header in front of an element
    kHeld = 2,     // (header) the element belongs to a list or to whoever took it out
    kCopied = 4,   // (header) the first version holds a copy: Edited is set
    kOwned = 8,    // (alone) Value is a copy this version owns
    kInBlock = 16, // (header) the element sits in a TElementBlock
    // (header in a block) above the flags: the block's stride in 8-byte units, then the slot
    kStrideShift = 8,
    kSlotShift = 16,
  };
  uint32_t Refs = 0;  // snapshots, and the list while it is the element's current version
  uint32_t Bits = 0;
  union {
    TVersionHead* Current;  // (header, not kCopied) the version the next snapshot takes, or null
    void* Edited;           // (header, kCopied) a TEdited<T>
    const void* Value;      // (alone) the element, or the copy it owns
  };
  TVersionHead() : Current(nullptr) {}
};
static_assert(sizeof(TVersionHead) == 16, "the header keeps the element 16-byte aligned");

// Elements a list made itself, side by side: each slot is a header and an
// element. The block is freed when the last of its elements is.
struct TElementBlock {
  uint32_t Alive = 0;  // slots in use, and one while a list still fills the block
  uint32_t Bytes = 0;  // the block's size, header included

  static TElementBlock* Of(TVersionHead* head) {
    const size_t stride = size_t((head->Bits >> TVersionHead::kStrideShift) & 0xFF) * 8;
    const size_t slot = head->Bits >> TVersionHead::kSlotShift;
    return reinterpret_cast<TElementBlock*>(reinterpret_cast<char*>(head) - slot * stride) - 1;
  }
  static void Release(TElementBlock* block) noexcept {
    if (--block->Alive == 0) {
      const size_t bytes = block->Bytes;
      block->~TElementBlock();
      ElementBlockPool::Give(block, bytes);
    }
  }
};

// Frees the memory of an element already destroyed, header included.
inline void FreeElementMemory(TVersionHead* head) noexcept {
  if (head->Bits & TVersionHead::kInBlock)
    TElementBlock::Release(TElementBlock::Of(head));
  else
    ::operator delete(head);
}

// The model's elements derive from this: their operator new puts a version
// header in front of every element allocated alone. Only such elements are
// ever deleted with delete (a list frees the ones it holds itself, through
// FreeElementMemory), so operator delete frees what operator new allocated.
class TListElement {
 public:
  static void* operator new(std::size_t size) {
    void* p = ::operator new(size + sizeof(TVersionHead));
    (::new (p) TVersionHead())->Bits = TVersionHead::kElement;
    return static_cast<char*>(p) + sizeof(TVersionHead);
  }
  static void operator delete(void* p) noexcept {
    if (p) ::operator delete(static_cast<char*>(p) - sizeof(TVersionHead));
  }
  static void* operator new(std::size_t, void* where) noexcept { return where; }
  static void operator delete(void*, void*) noexcept {}

 protected:
  TListElement() = default;
};
