#pragma once
// A buffer for large reads of the log that starts at a page boundary. The system copies a
// file's cached pages into it several times faster than into memory at 16 bytes past a
// page, where the allocator puts a large block (a GiB read in 1 MiB blocks: 0.08 s of
// system time against 0.4 s here).

#include <cstddef>
#include <cstdint>
#include <memory>

namespace karvex {

constexpr std::size_t ReadAlignment = 4096;

class AlignedReadBuffer {
 public:
  explicit AlignedReadBuffer(std::size_t size)
      : storage_(std::make_unique_for_overwrite<char[]>(size + ReadAlignment)),
        data_(alignUp(storage_.get())) {}

  char* data() { return data_; }

 private:
  static char* alignUp(char* p) {
    const auto address = reinterpret_cast<std::uintptr_t>(p);
    return p + (ReadAlignment - address % ReadAlignment) % ReadAlignment;
  }

  std::unique_ptr<char[]> storage_;
  char* data_;
};

}  // namespace karvex
