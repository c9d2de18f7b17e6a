#include "ElementBlockPool.h"

#include <mutex>
#include <new>

#include "platform/Sanitizers.h"

#ifdef TOVELKA_ASAN
#include <sanitizer/asan_interface.h>
#define POOL_POISON(p, n) ASAN_POISON_MEMORY_REGION(p, n)
#define POOL_UNPOISON(p, n) ASAN_UNPOISON_MEMORY_REGION(p, n)
#else
#define POOL_POISON(p, n) ((void)(p), (void)(n))
#define POOL_UNPOISON(p, n) ((void)(p), (void)(n))
#endif

namespace ElementBlockPool {
namespace {

// A kept block starts with the link to the next kept block of its size.
struct TKept {
  TKept* Next;
};

// One size of block and the kept blocks of that size.
struct TBin {
  size_t Bytes = 0;  // 0: the bin is free
  TKept* First = nullptr;
};

// Bound: the sizes of block the pool keeps at once (a list makes blocks of a
// few sizes for each kind of element); blocks of further sizes are freed.
constexpr int kBins = 48;

struct TPool {
  std::mutex Lock;
  TBin Bins[kBins];
  size_t Kept = 0;
};

TPool& Pool() {
  // Never destroyed: elements may be freed during the program's exit.
  static TPool* pool = new TPool;
  return *pool;
}

}  // namespace

void* Take(size_t bytes) {
  TPool& pool = Pool();
  {
    std::lock_guard<std::mutex> guard(pool.Lock);
    for (TBin& bin : pool.Bins) {
      if (bin.Bytes != bytes || !bin.First) continue;
      TKept* block = bin.First;
      bin.First = block->Next;
      pool.Kept -= bytes;
      POOL_UNPOISON(block, bytes);
      return block;
    }
  }
  return ::operator new(bytes);
}

void Give(void* block, size_t bytes) noexcept {
  if (!block) return;
  TPool& pool = Pool();
  if (bytes >= sizeof(TKept)) {
    std::lock_guard<std::mutex> guard(pool.Lock);
    if (pool.Kept + bytes <= kMaxBytes) {
      TBin* target = nullptr;
      for (TBin& bin : pool.Bins) {
        if (bin.Bytes == bytes) {
          target = &bin;
          break;
        }
        if (!target && !bin.First) target = &bin;  // a free bin, or one emptied
      }
      if (target) {
        target->Bytes = bytes;
        auto* kept = static_cast<TKept*>(block);
        kept->Next = target->First;
        target->First = kept;
        pool.Kept += bytes;
        // The link stays readable: the leak checker follows no pointer
        // kept in poisoned memory.
        POOL_POISON(kept + 1, bytes - sizeof(TKept));
        return;
      }
    }
  }
  ::operator delete(block);
}

size_t KeptBytes() {
  TPool& pool = Pool();
  std::lock_guard<std::mutex> guard(pool.Lock);
  return pool.Kept;
}

void Trim() noexcept {
  TPool& pool = Pool();
  std::lock_guard<std::mutex> guard(pool.Lock);
  for (TBin& bin : pool.Bins) {
    while (TKept* block = bin.First) {
      bin.First = block->Next;
      POOL_UNPOISON(block, bin.Bytes);
      ::operator delete(block);
    }
    bin.Bytes = 0;
  }
  pool.Kept = 0;
}

}  // namespace ElementBlockPool
