#include "log/session_offsets.h"

#include <algorithm>
#include <limits>

namespace karvex {

void SessionOffsets::push_back(Offset offset) {
  const std::size_t i = size();
  if ((i & BlockMask) == 0) blocks_.push_back({offset, NotWhole});
  Block& block = blocks_.back();
  if (block.whole == NotWhole) {
    // In unsigned arithmetic: an offset below the base wraps to a distance that is too far.
    const std::uint64_t distance =
        static_cast<std::uint64_t>(offset) - static_cast<std::uint64_t>(block.base);
    if (distance <= std::numeric_limits<std::uint32_t>::max()) {
      distances_.push_back(static_cast<std::uint32_t>(distance));
      return;
    }
    // The block's offsets so far, whole, then this one.
    block.whole = whole_.size();
    for (std::size_t k = i & ~BlockMask; k < i; ++k) whole_.push_back(block.base + distances_[k]);
  }
  whole_.push_back(offset);
  distances_.push_back(0);
}

void SessionOffsets::setBack(Offset offset) {
  resize(size() - 1);
  push_back(offset);
}

void SessionOffsets::resize(std::size_t count) {
  if (count >= size()) return;
  distances_.resize(count);
  blocks_.resize((count + BlockMask) >> BlockBits);
  // What the blocks kept whole hold up to the new end: they lie in block order.
  std::size_t wholeEnd = 0;
  for (std::size_t b = blocks_.size(); b-- > 0;) {
    if (blocks_[b].whole == NotWhole) continue;
    wholeEnd = blocks_[b].whole + (std::min(count, (b + 1) << BlockBits) - (b << BlockBits));
    break;
  }
  whole_.resize(wholeEnd);
}

void SessionOffsets::clear() {
  distances_.clear();
  blocks_.clear();
  whole_.clear();
}

void SessionOffsets::reserve(std::size_t count) {
  distances_.reserve(count);
  blocks_.reserve((count + BlockMask) >> BlockBits);
}

void SessionOffsets::shrink_to_fit() {
  distances_.shrink_to_fit();
  blocks_.shrink_to_fit();
  whole_.shrink_to_fit();
}

bool operator==(const SessionOffsets& a, const SessionOffsets& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (a[i] != b[i]) return false;
  return true;
}

}  // namespace karvex
