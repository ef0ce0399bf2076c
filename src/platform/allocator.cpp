#include "platform/allocator.h"

#include <cstdlib>  // defines __GLIBC__ with the C library

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace karvex {

void setUpAllocator() {
#if defined(__GLIBC__)
  // A bound set here is fixed, and so is the heaps' trim threshold (128 KiB): free memory
  // at a heap's top beyond it goes back to the system.
  constexpr int kSystemBlock = 512 * 1024;
  mallopt(M_MMAP_THRESHOLD, kSystemBlock);  // NOLINT(concurrency-mt-unsafe): before any thread
#endif
}

void releaseFreedMemory() {
#if defined(__GLIBC__)
  malloc_trim(0);
#endif
}

}  // namespace karvex
