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

class IsoDateTest : public testing::TestWithParam<DateCase> {};

TEST_P(IsoDateTest, ReadsIsoDates) {
  EXPECT_EQ(parseIsoDate(GetParam().text), GetParam().days) << '"' << GetParam().text << '"';
  // And back: the day's ISO form is the text, blanks aside.
  const std::string& text = GetParam().text;
  if (GetParam().days) {
    EXPECT_EQ(isoDate(*GetParam().days), text.substr(text.find_first_not_of(' '), 10));
  }
}

INSTANTIATE_TEST_SUITE_P(
    Texts, IsoDateTest,
    testing::Values(DateCase{"2026-12-21", 20808}, DateCase{"1970-01-01", 0},
                    DateCase{" 2028-02-29 ", 21243}, DateCase{"2027-01-01", 20819},
                    DateCase{"0999-01-01", -354650}, DateCase{"2026-02-29", std::nullopt},
                    DateCase{"2026-12-32", std::nullopt}, DateCase{"2026-13-01", std::nullopt},
                    DateCase{"2026-1-21", std::nullopt}, DateCase{"26-12-21", std::nullopt},
                    DateCase{"2026/12/21", std::nullopt}, DateCase{"20261221", std::nullopt},
                    DateCase{"2026-12-21T10:00", std::nullopt},
                    DateCase{"21 Dec 2026", std::nullopt}, DateCase{"", std::nullopt}));

TEST(IsoStartTest, IsTheDateAndTimeWhenBothCanBeRead) {
  EXPECT_EQ(isoStart("21 Dec 2026", "09:12:04"), "2026-12-21T09:12:04");
  EXPECT_EQ(isoStart("1 Jan 2027", "23:59:59"), "2027-01-01T23:59:59");
  EXPECT_EQ(isoStart("?? ??? ????", "09:12:04"), std::nullopt);
  for (const char* time : {"", "9:12:04", "24:00:00", "09:60:00", "09:12:61", "09:12", "09:12:04 "})
    EXPECT_EQ(isoStart("21 Dec 2026", time), std::nullopt) << time;
}

}  // namespace
}  // namespace karvex
