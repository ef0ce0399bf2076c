#include "allocation_limit.h"

#include <atomic>
#include <cstdlib>
#include <limits>
#include <new>

namespace {
std::atomic<std::size_t> failFrom{std::numeric_limits<std::size_t>::max()};
}

namespace karvex::test {

AllocationLimit::AllocationLimit(std::size_t bytes) {
  failFrom = bytes;
}
AllocationLimit::~AllocationLimit() {
  failFrom = std::numeric_limits<std::size_t>::max();
}

}  // namespace karvex::test

// The replaceable allocation functions the others forward to; delete stays the library's,
// which frees what malloc gave.
void* operator new(std::size_t size) {
  if (size >= failFrom.load(std::memory_order_relaxed)) throw std::bad_alloc();
  if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
  throw std::bad_alloc();
}

void* operator new[](std::size_t size) {
  return ::operator new(size);
}
