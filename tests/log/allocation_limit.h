#pragma once
// Makes every allocation of at least `bytes` fail with std::bad_alloc while it lives, on
// every thread: memory running out at a size the test chooses, with the real allocator
// below that size.

#include <cstddef>

namespace karvex::test {

class AllocationLimit {
 public:
  explicit AllocationLimit(std::size_t bytes);
  ~AllocationLimit();
  AllocationLimit(const AllocationLimit&) = delete;
  AllocationLimit& operator=(const AllocationLimit&) = delete;
};

}  // namespace karvex::test
