#include "log/session_offsets.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <random>
#include <vector>

namespace karvex {
namespace {

// a + b as offsets go round: some cases step across the ends of the 64 bits.
Offset plus(Offset a, Offset b) {
  return static_cast<Offset>(static_cast<std::uint64_t>(a) + static_cast<std::uint64_t>(b));
}

void expectSame(const SessionOffsets& packed, const std::vector<Offset>& plain) {
  ASSERT_EQ(packed.size(), plain.size());
  for (std::size_t i = 0; i < plain.size(); ++i) ASSERT_EQ(packed[i], plain[i]) << "offset " << i;
  EXPECT_TRUE(std::equal(packed.begin(), packed.end(), plain.begin(), plain.end()));
  EXPECT_TRUE(packed == SessionOffsets(plain.begin(), plain.end()));
}

// The packed offsets against a plain vector under the same pushes, cuts and last offsets
// replaced: steps of a few bytes, steps that leave 32 bits in the middle of a block, going
// back, and the 64-bit extremes.
TEST(SessionOffsetsTest, HoldWhatAPlainVectorHolds) {
  constexpr Offset Big = Offset{1} << 32;
  struct Steps {
    const char* name;
    std::vector<Offset> steps;  // picked at random, one after another
  };
  const Steps cases[] = {
      {"small steps", {1, 37, 570, 4096}},
      {"past 4 GiB now and then", {1, 570, 570, 570, 570, Big - 1, Big, 5 * Big}},
      {"going back", {570, -600, -Big, 3}},
      {"extremes",
       {std::numeric_limits<Offset>::max() / 2, std::numeric_limits<Offset>::min() / 2}},
  };
  for (const Steps& c : cases) {
    SCOPED_TRACE(c.name);
    std::mt19937_64 random(42);
    SessionOffsets packed;
    std::vector<Offset> plain;
    Offset at = 0;
    for (int round = 0; round < 40; ++round) {
      const std::size_t pushes = random() % 9000;
      for (std::size_t i = 0; i < pushes; ++i) {
        at = plus(at, c.steps[random() % c.steps.size()]);
        packed.push_back(at);
        plain.push_back(at);
      }
      ASSERT_NO_FATAL_FAILURE(expectSame(packed, plain));
      if (!plain.empty() && random() % 2 == 0) {
        const std::size_t keep = random() % (plain.size() + 1);
        packed.resize(keep);
        plain.resize(keep);
        ASSERT_NO_FATAL_FAILURE(expectSame(packed, plain));
      }
      if (!plain.empty()) {
        const Offset last = plus(plain.back(), random() % 2 == 0 ? 1 : 7 * Big);
        packed.setBack(last);
        plain.back() = last;
        ASSERT_NO_FATAL_FAILURE(expectSame(packed, plain));
      }
    }
    packed.clear();
    EXPECT_TRUE(packed.empty());
    EXPECT_EQ(sessionCount(packed), 0u);
  }
}

}  // namespace
}  // namespace karvex
