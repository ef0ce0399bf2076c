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

}  // namespace

std::uint32_t sessionCheck(const std::vector<std::string_view>& lines, bool failed) {
  // The load checks every byte of a log of gigabytes: 32 bytes at a time in four lanes
  // that do not wait for each other's multiplications, then 8 at a time.
  std::uint64_t h = failed ? 1 : 2;
  for (const std::string_view line : lines) {
    h = mix(h, line.size());
    const char* p = line.data();
    std::size_t left = line.size();
    if (left >= 32) {
      std::uint64_t lanes[4] = {h, h + 1, h + 2, h + 3};
      for (; left >= 32; left -= 32, p += 32)
        for (std::size_t i = 0; i < 4; ++i) lanes[i] = mix(lanes[i], wordAt(p + 8 * i));
      for (const std::uint64_t lane : lanes) h = mix(h, lane);
    }
    for (; left >= 8; left -= 8, p += 8) h = mix(h, wordAt(p));
    if (left != 0) {
      std::uint64_t word = 0;
      std::memcpy(&word, p, left);
      h = mix(h, word);
    }
  }
  return static_cast<std::uint32_t>(h ^ (h >> 32));
}

}  // namespace karvex
