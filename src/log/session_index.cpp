#include "log/session_index.h"

#include <cstring>
#include <memory>
#include <stdexcept>

namespace karvex {

namespace {
constexpr char SessionMark = '^';
}

void indexSessions(const BlockReader& read, Offset fileSize, std::vector<Offset>& offsets,
                   std::size_t blockSize) {
  if (blockSize == 0 || blockSize % 1024 != 0)
    throw std::invalid_argument("index block size must be a positive multiple of 1024");
  if (fileSize == 0) return;

  // A reader taking 1024 bytes at a time goes on while every read is full and stops at
  // the first short one. A full large block is a run of full 1024-byte reads; a short
  // one ends in a short read (or, when its length is a multiple of 1024, in a read that
  // would have come back empty), so the scan stops after it with the same offsets.
  auto buffer = std::make_unique<char[]>(blockSize);
  Offset position = 0;
  for (;;) {
    const std::size_t got = read(position, buffer.get(), blockSize);
    const char* const begin = buffer.get();
    const char* const end = begin + got;
    for (const char* p = begin;
         (p = static_cast<const char*>(std::memchr(p, SessionMark, end - p))) != nullptr; ++p)
      offsets.push_back(position + (p - begin));
    position += static_cast<Offset>(got);
    if (got != blockSize) break;
  }
  offsets.push_back(position);
}

}  // namespace karvex
