#include "log/session_check.h"

#include <cstring>

namespace karvex {

namespace {

constexpr std::uint64_t Multiplier = 0x9E3779B97F4A7C15ULL;

std::uint64_t mix(std::uint64_t h, std::uint64_t word) {
  h = (h ^ word) * Multiplier;
  return h ^ (h >> 29);
}

}  // namespace

std::uint32_t sessionCheck(const std::vector<std::string_view>& lines, bool failed) {
  // Eight bytes at a time: the load checks every byte of a log of gigabytes.
  std::uint64_t h = failed ? 1 : 2;
  for (const std::string_view line : lines) {
    h = mix(h, line.size());
    const char* p = line.data();
    std::size_t left = line.size();
    for (; left >= 8; left -= 8, p += 8) {
      std::uint64_t word = 0;
      std::memcpy(&word, p, 8);
      h = mix(h, word);
    }
    if (left != 0) {
      std::uint64_t word = 0;
      std::memcpy(&word, p, left);
      h = mix(h, word);
    }
  }
  return static_cast<std::uint32_t>(h ^ (h >> 32));
}

}  // namespace karvex
