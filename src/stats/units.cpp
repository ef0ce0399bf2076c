#include "stats/units.h"

#include <array>
#include <cstdio>

namespace karvex {

std::string bytesWithUnit(std::int64_t bytes) {
  // The magnitude as unsigned, so that the smallest int64 has one too.
  const bool negative = bytes < 0;
  const std::uint64_t magnitude =
      negative ? ~static_cast<std::uint64_t>(bytes) + 1 : static_cast<std::uint64_t>(bytes);
  const std::string sign = negative ? "-" : "";
  if (magnitude < 1024) return sign + std::to_string(magnitude) + " B";
  static constexpr std::array<const char*, 5> kUnits = {"KiB", "MiB", "GiB", "TiB", "PiB"};
  std::size_t unit = 0;
  double value = static_cast<double>(magnitude) / 1024;
  while (value >= 1024 && unit + 1 < kUnits.size()) {
    value /= 1024;
    ++unit;
  }
  // Three significant digits, rounded first so that 1023.99 KiB reads "1.00 MiB".
  const int decimals = value >= 100 ? 0 : value >= 10 ? 1 : 2;
  char text[32];
  std::snprintf(text, sizeof text, "%.*f", decimals, value);
  if (std::string_view(text) == "1024" && unit + 1 < kUnits.size()) {
    ++unit;
    std::snprintf(text, sizeof text, "%.2f", 1.0);
  }
  return sign + text + " " + kUnits[unit];
}

}  // namespace karvex
