#include "log/session_check.h"

#include <cstring>

namespace karvex {

namespace {

constexpr std::uint64_t Multiplier = 0x9E3779B97F4A7C15ULL;

std::uint64_t mix(std::uint64_t h, std::uint64_t word) {
  h = (h ^ word) * Multiplier;
  return h ^ (h >> 29);
}

std::uint64_t wordAt(const char* p) {
  std::uint64_t word = 0;
  std::memcpy(&word, p, 8);
  return word;
}

// The lines' bytes as one stream of 8-byte words dealt round four lanes, whatever the
// pieces they come in: the lanes' multiplications do not wait for each other, and a
// session's lines, which lie side by side, are one piece read 32 bytes at a time.
class WordStream {
 public:
  void add(const char* p, std::size_t n) {
    if (held_ != 0) {
      const std::size_t take = n < 8 - held_ ? n : 8 - held_;
      std::memcpy(partial_ + held_, p, take);
      held_ += take;
      p += take;
      n -= take;
      if (held_ < 8) return;
      word(wordAt(partial_));
      held_ = 0;
    }
    for (; lane_ != 0 && n >= 8; n -= 8, p += 8) word(wordAt(p));
    for (; n >= 32; n -= 32, p += 32)
      for (std::size_t i = 0; i < 4; ++i) lanes_[i] = mix(lanes_[i], wordAt(p + 8 * i));
    for (; n >= 8; n -= 8, p += 8) word(wordAt(p));
    std::memcpy(partial_, p, n);
    held_ = n;
  }

  std::uint64_t finish(std::uint64_t h) const {
    std::uint64_t last = 0;
    std::memcpy(&last, partial_, held_);
    h = mix(h, last);
    for (const std::uint64_t lane : lanes_) h = mix(h, lane);
    return h;
  }

 private:
  void word(std::uint64_t w) {
    lanes_[lane_] = mix(lanes_[lane_], w);
    lane_ = (lane_ + 1) & 3;
  }

  std::uint64_t lanes_[4] = {1, 2, 3, 4};
  std::size_t lane_ = 0;
  char partial_[8] = {};
  std::size_t held_ = 0;
};

}  // namespace

std::uint32_t sessionCheck(const std::vector<std::string_view>& lines, bool failed) {
  // The load checks every byte of a log of gigabytes. The bytes go through the stream in
  // runs of lines that lie side by side; where each line ends goes into a chain of its own,
  // so that the same bytes cut into other lines give another check.
  WordStream bytes;
  std::uint64_t ends = failed ? 1 : 2;
  const char* runStart = nullptr;
  const char* runEnd = nullptr;
  for (const std::string_view line : lines) {
    ends = mix(ends, line.size());
    if (line.data() != runEnd) {
      if (runEnd != runStart) bytes.add(runStart, static_cast<std::size_t>(runEnd - runStart));
      runStart = line.data();
    }
    runEnd = line.data() + line.size();
  }
  if (runEnd != runStart) bytes.add(runStart, static_cast<std::size_t>(runEnd - runStart));
  const std::uint64_t h = bytes.finish(mix(ends, lines.size()));
  return static_cast<std::uint32_t>(h ^ (h >> 32));
}

}  // namespace karvex
