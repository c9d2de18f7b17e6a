#include "FailingAlloc.h"

#include <cstdlib>
#include <new>

namespace {
// Only the thread that runs the test fails: Qt's own threads go on.
// -1: no count; otherwise allocations left before they fail.
thread_local long gLeft = -1;
thread_local size_t gLargest = 0;  // 0: any size

void* Allocate(size_t size) {
  if (gLargest != 0 && size >= gLargest) throw std::bad_alloc();
  if (gLeft >= 0) {
    if (gLeft == 0) throw std::bad_alloc();
    --gLeft;
  }
  if (void* p = std::malloc(size ? size : 1)) return p;
  throw std::bad_alloc();
}
}  // namespace

void* operator new(size_t size) { return Allocate(size); }
void* operator new[](size_t size) { return Allocate(size); }
// The forms that return null, so that what libraries allocate with them is
// freed by the same allocator as the rest.
void* operator new(size_t size, const std::nothrow_t&) noexcept {
  try {
    return Allocate(size);
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}
void* operator new[](size_t size, const std::nothrow_t& tag) noexcept { return operator new(size, tag); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, size_t) noexcept { std::free(p); }
void operator delete[](void* p, size_t) noexcept { std::free(p); }

namespace FailingAlloc {

bool FailFrom(long n, const std::function<void()>& f) {
  bool threw = false;
  gLeft = n - 1;
  try {
    f();
  } catch (const std::bad_alloc&) {
    threw = true;
  }
  gLeft = -1;
  return threw;
}

bool FailLarger(size_t bytes, const std::function<void()>& f) {
  bool threw = false;
  gLargest = bytes;
  try {
    f();
  } catch (const std::bad_alloc&) {
    threw = true;
  }
  gLargest = 0;
  return threw;
}

}  // namespace FailingAlloc
