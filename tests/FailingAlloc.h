#pragma once
// A test seam for running out of memory: the test programs that link
// FailingAlloc.cpp replace the global operator new with one that can be made
// to fail. Only C++ allocations (operator new) fail; Qt's own containers
// allocate with malloc and are not affected.

#include <cstddef>
#include <functional>

namespace FailingAlloc {

// Runs f with the n-th allocation (from 1) of operator new, and every one
// after it, failing with std::bad_alloc; returns whether f threw it.
// Allocations of the test framework after f are not affected.
bool FailFrom(long n, const std::function<void()>& f);

// Runs f with every allocation of at least `bytes` failing; returns whether
// f threw std::bad_alloc.
bool FailLarger(size_t bytes, const std::function<void()>& f);

}  // namespace FailingAlloc
