// The session index of arbitrary bytes, fed through the index's block reader so that no
// input touches the disk: the marks are exactly the carets, the end offset is the size,
// and neither the block size of the scan nor a size that is not known changes anything.
// A file that grows after the first read keeps what that first read left out for the
// next load, exactly when the first read came back short.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "log/session_index.h"

namespace {

using karvex::Offset;

std::vector<Offset> marksOf(const char* bytes, std::size_t size) {
  std::vector<Offset> marks;
  for (std::size_t i = 0; i < size; ++i)
    if (bytes[i] == '^') marks.push_back(static_cast<Offset>(i));
  if (size > 0) marks.push_back(static_cast<Offset>(size));
  return marks;
}

// A file of which visible bytes are there at first; after readsBeforeGrowth reads (when
// not negative) all size bytes are.
struct FakeFile {
  const char* bytes;
  std::size_t size;
  std::size_t visible;
  int readsBeforeGrowth = -1;

  std::size_t read(Offset at, char* buffer, std::size_t count) {
    const std::size_t now = readsBeforeGrowth == 0 ? size : visible;
    if (readsBeforeGrowth > 0) --readsBeforeGrowth;
    if (at < 0 || static_cast<std::size_t>(at) >= now) return 0;
    const std::size_t n = std::min(count, now - static_cast<std::size_t>(at));
    std::memcpy(buffer, bytes + at, n);
    return n;
  }
};

std::vector<Offset> index(FakeFile file, Offset statedSize, std::size_t blockSize) {
  std::vector<Offset> offsets;
  karvex::indexSessions(
      [&file](Offset at, char* buffer, std::size_t count) { return file.read(at, buffer, count); },
      statedSize, offsets, blockSize);
  return offsets;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const auto* bytes = reinterpret_cast<const char*>(data);
  const std::vector<Offset> expected = marksOf(bytes, size);
  const auto whole = static_cast<Offset>(size);

  // Small blocks: the scan is the same for any block size, and a large one costs its
  // allocation on every input.
  for (const std::size_t block : {std::size_t{1024}, std::size_t{2048}, std::size_t{8192}}) {
    if (index({bytes, size, size}, whole, block) != expected) std::abort();
  }
  // Without a size nothing says the file is empty, so the one empty read ends at 0.
  const std::vector<Offset> unknown = index({bytes, size, size}, -1, 2048);
  if (unknown != (size == 0 ? std::vector<Offset>{0} : expected)) std::abort();

  // The first byte says how much of the input the file held at the start; the rest comes
  // after the first read.
  if (size > 0) {
    const std::size_t first = size * data[0] / 255;
    const std::vector<Offset> grown = index({bytes, size, first, 1}, whole, 1024);
    const std::vector<Offset> seen = first < 1024 ? marksOf(bytes, first) : expected;
    if (grown != (first == 0 ? std::vector<Offset>{0} : seen)) std::abort();
  }
  return 0;
}
