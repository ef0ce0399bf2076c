#include "stats/log_date.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace karvex {
namespace {

struct DateCase {
  std::string text;
  std::optional<int> days;  // since 1 Jan 1970
};

class LogDateTest : public testing::TestWithParam<DateCase> {};

TEST_P(LogDateTest, ReadsTheLogsDates) {
  EXPECT_EQ(parseLogDate(GetParam().text), GetParam().days) << '"' << GetParam().text << '"';
}

// 21 Dec 2026 is day 20808 since 1 Jan 1970.
INSTANTIATE_TEST_SUITE_P(
    Texts, LogDateTest,
    testing::Values(DateCase{"21 Dec 2026", 20808}, DateCase{"1 Jan 1970", 0},
                    DateCase{" 1 jan 1970 ", 0}, DateCase{"01 JAN 1970", 0},
                    DateCase{"31 Dec 2026", 20818}, DateCase{"1 Jan 2027", 20819},
                    DateCase{"29 Feb 2028", 21243}, DateCase{"29 Feb 2026", std::nullopt},
                    DateCase{"31 Apr 2026", std::nullopt}, DateCase{"32 Dec 2026", std::nullopt},
                    DateCase{"0 Dec 2026", std::nullopt}, DateCase{"123 Dec 2026", std::nullopt},
                    DateCase{"21 Dex 2026", std::nullopt},
                    DateCase{"21 December 2026", std::nullopt}, DateCase{"21 Dec 26", std::nullopt},
                    DateCase{"21 Dec 20266", std::nullopt}, DateCase{"21Dec 2026", std::nullopt},
                    DateCase{"21 Dec2026", std::nullopt}, DateCase{"21 Dec 2026x", std::nullopt},
                    DateCase{"2026-12-21", std::nullopt}, DateCase{"", std::nullopt},
                    DateCase{"   ", std::nullopt}));

}  // namespace
}  // namespace karvex
