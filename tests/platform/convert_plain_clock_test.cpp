// Clock texts of exactly "hh:mm:ss" are read by a shortcut; it must read every such text
// as the general reading does. A leading blank is allowed and sends a text the general
// way, so " " + text is the reference.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>

#include "platform/convert.h"
#include "platform/exceptions.h"

namespace karvex {
namespace {

std::optional<double> clock(const std::string& text, const FormatSettings& fs) {
  try {
    return StrToTime(text, fs);
  } catch (const EConvertError&) {
    return std::nullopt;
  }
}

struct ClockSettingsCase {
  const char* name;
  char separator;
  const char* am;
  const char* pm;
  std::optional<std::size_t> accepted;  // texts read without error, where known
};

// Hours 0-23, minutes 0-59, and the seconds 0, 7 and 59 of the five tried.
constexpr std::size_t Valid = 24 * 60 * 3;

class PlainClockTest : public testing::TestWithParam<ClockSettingsCase> {};

TEST_P(PlainClockTest, ReadsAsTheGeneralReadingDoes) {
  FormatSettings fs;
  fs.TimeSeparator = GetParam().separator;
  fs.TimeAMString = GetParam().am;
  fs.TimePMString = GetParam().pm;
  const char sep = fs.TimeSeparator;
  std::size_t accepted = 0;
  // Every hour and minute field up to 99 (so the range checks are crossed), a few seconds.
  for (int h = 0; h < 100; ++h) {
    for (int m = 0; m < 100; ++m) {
      for (int s : {0, 7, 59, 60, 99}) {
        char text[9];
        text[0] = static_cast<char>('0' + h / 10);
        text[1] = static_cast<char>('0' + h % 10);
        text[2] = sep;
        text[3] = static_cast<char>('0' + m / 10);
        text[4] = static_cast<char>('0' + m % 10);
        text[5] = sep;
        text[6] = static_cast<char>('0' + s / 10);
        text[7] = static_cast<char>('0' + s % 10);
        text[8] = '\0';
        const std::optional<double> got = clock(text, fs);
        const std::optional<double> expected = clock(std::string(" ") + text, fs);
        ASSERT_EQ(got, expected) << '"' << text << '"';
        accepted += got ? 1 : 0;
      }
    }
  }
  if (GetParam().accepted) {
    EXPECT_EQ(accepted, *GetParam().accepted);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Settings, PlainClockTest,
    testing::Values(ClockSettingsCase{"colon", ':', "AM", "PM", Valid},
                    ClockSettingsCase{"point", '.', "AM", "PM", Valid},
                    ClockSettingsCase{"letter", 'h', "a", "p", Valid},
                    // These read differently in the general way: no shortcut for them.
                    ClockSettingsCase{"blank", ' ', "AM", "PM", 0},
                    ClockSettingsCase{"digit", '5', "AM", "PM", std::nullopt},
                    ClockSettingsCase{"digit_marker", ':', "0", "1", std::nullopt}),
    [](const testing::TestParamInfo<ClockSettingsCase>& c) { return std::string(c.param.name); });

// logClockSeconds takes only what strToLogTime reads as whole seconds by the shortcut,
// and gives that many seconds; whatever the user's separator, log clocks have colons.
TEST_P(PlainClockTest, LogClockSecondsAreWhatStrToLogTimeReads) {
  FormatSettings fs;
  fs.TimeSeparator = GetParam().separator;
  fs.TimeAMString = GetParam().am;
  fs.TimePMString = GetParam().pm;
  const bool digitMarker = fs.TimeAMString[0] >= '0' && fs.TimeAMString[0] <= '9';
  std::size_t taken = 0;
  for (int h = 0; h < 100; ++h) {
    for (int m = 0; m < 100; ++m) {
      for (int s : {0, 7, 59, 60, 99}) {
        char text[9];
        std::snprintf(text, sizeof text, "%02d:%02d:%02d", h, m, s);
        std::uint32_t seconds = 0;
        if (!logClockSeconds(text, fs, seconds)) continue;
        ++taken;
        ASSERT_EQ(seconds, static_cast<std::uint32_t>((h * 60 + m) * 60 + s)) << text;
        ASSERT_EQ(strToLogTime(text, fs), static_cast<double>(seconds * 1000) / 86400000.0) << text;
      }
    }
  }
  EXPECT_EQ(taken, digitMarker ? 0 : Valid);
  for (const char* other : {" 10:00:00", "10:00:00 ", "1:02:03 ", "10.00.00", "10:00 AM", "10:00:0",
                            "10:00:000", "", "ab:cd:ef"}) {
    std::uint32_t seconds = 0;
    EXPECT_FALSE(logClockSeconds(other, fs, seconds)) << '"' << other << '"';
  }
}

}  // namespace
}  // namespace karvex
