#include "stats/units.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>

namespace karvex {
namespace {

TEST(UnitsTest, BytesWithTheLargestUnitThatLeavesOne) {
  const struct {
    std::int64_t bytes;
    const char* text;
  } cases[] = {
      {0, "0 B"},
      {1023, "1023 B"},
      {1024, "1.00 KiB"},
      {1536, "1.50 KiB"},
      {10 * 1024 + 512, "10.5 KiB"},
      {1023 * 1024, "1023 KiB"},
      // Rounded up into the next unit rather than "1024 KiB".
      {1024 * 1024 - 1, "1.00 MiB"},
      {std::int64_t{3} << 30, "3.00 GiB"},
      {(std::int64_t{5} << 40) + (std::int64_t{1} << 39), "5.50 TiB"},
      {-1000, "-1000 B"},
      {-2048, "-2.00 KiB"},
      {std::numeric_limits<std::int64_t>::min(), "-8192 PiB"},
  };
  for (const auto& c : cases) EXPECT_EQ(bytesWithUnit(c.bytes), c.text) << c.bytes;
}

}  // namespace
}  // namespace karvex
