/*
 * Checks the conversions between text, integers, clock times and durations, mostly through tables
 * of texts with their expected results. A table row reaches a parameterised test, which calls the
 * conversion with default or adjusted FormatSettings and compares the value, the rendered text or
 * the exact error message. Clock times travel as fractions of a day (0.5 is noon), and clock()
 * supplies the expected ones without going through the code under test. Later parts build on
 * earlier ones: the midnight spans need StrToTime and DecodeTime, the round trip needs TimeToStr
 * and StrToTime, and the system pictures are translated before TimeToStr renders them. No state is
 * shared between tests, so rows can be added or removed on their own.
 */
#include "platform/convert.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <ostream>
#include <string>
#include <vector>

#include "platform/exceptions.h"

namespace karvex {
namespace {

// The text goes in unchanged, blanks included, because the tests compare whole messages: "12 "
// must come back as '12 ' with its trailing blank.
std::string integerMessage(const std::string& text) {
  return "'" + text + "' is not a valid integer value";
}
std::string timeMessage(const std::string& text) {
  return "'" + text + "' is not a valid time";
}

// Runs f and returns the EConvertError's text, or a note that nothing (or something
// else) was thrown, so that a table row names its text when it fails.
template <typename F>
std::string convertErrorOf(F&& f) {
  // Handlers are tried from top to bottom, so the one for conversion errors has to stay ahead of
  // the general one. Otherwise the general one could take the error and put its prefix before the
  // text that the tables compare.
  try {
    f();
  } catch (const EConvertError& e) {
    return e.what();
  } catch (const std::exception& e) {
    return std::string("other exception: ") + e.what();
  }
  // This equals none of the expected messages, so a text that is wrongly accepted fails the
  // comparison and the failure says why.
  return "no exception";
}

// Everything is summed as whole milliseconds and divided once, so only one rounding takes place:
// clock(12, 0, 0) is 43200000 / 86400000 = 0.5. The largest time of a day, 86399999 ms, fits
// easily into unsigned. Arguments are not range-checked.
double clock(unsigned h, unsigned m, unsigned s, unsigned ms = 0) {
  return static_cast<double>(((h * 60 + m) * 60 + s) * 1000 + ms) / 86400000.0;
}

// --- integers ---------------------------------------------------------------------------

struct IntCase {
  std::string text;
  // 64 bits wide so that the same row type serves the tables of both StrToInt and StrToInt64.
  std::int64_t value;
};

// GoogleTest finds PrintTo through the namespace of its argument, so it has to stay beside the
// struct. The quotes make leading blanks visible in the output.
void PrintTo(const IntCase& c, std::ostream* os) {
  *os << "'" << c.text << "'";
}

// Fixtures like this one are empty but must stay separate: a TEST_P runs with every table
// instantiated for its fixture, so accepted and rejected texts may not share one.
class StrToIntAccepts : public ::testing::TestWithParam<IntCase> {};

TEST_P(StrToIntAccepts, GivesTheValue) {
  const IntCase& c = GetParam();
  EXPECT_EQ(StrToInt(c.text), c.value) << "text '" << c.text << "'";
  // Every 32-bit text is a 64-bit one too, with the same value.
  EXPECT_EQ(StrToInt64(c.text), c.value) << "text '" << c.text << "'";
}

// Leading blanks, one sign and the hexadecimal prefixes $, x and 0x in either case are read, with
// the sign ahead of the prefix: "-$10" is -16. Leading zeros do not mean octal, as "007" is 7. The
// ends of the range are included: "-$80000000" is exactly the smallest 32-bit value, although the
// same digits without the sign are rejected in the next table.
INSTANTIATE_TEST_SUITE_P(
    Texts, StrToIntAccepts,
    ::testing::Values(IntCase{"0", 0}, IntCase{"42", 42}, IntCase{"12000", 12000},
                      IntCase{"   350000", 350000}, IntCase{"+7", 7}, IntCase{"-7", -7},
                      IntCase{"-0", 0}, IntCase{"007", 7}, IntCase{"  -15", -15},
                      IntCase{"2147483647", 2147483647}, IntCase{"-2147483648", -2147483647LL - 1},
                      IntCase{"$FF", 255}, IntCase{"$ff", 255}, IntCase{"x1A", 26},
                      IntCase{"X1a", 26}, IntCase{"0x10", 16}, IntCase{"0X10", 16},
                      IntCase{"-$10", -16}, IntCase{"+0x0", 0}, IntCase{"$7FFFFFFF", 2147483647},
                      IntCase{"-$80000000", -2147483647LL - 1}, IntCase{"  0x00000001", 1}));

class StrToIntRejects : public ::testing::TestWithParam<std::string> {};

TEST_P(StrToIntRejects, QuotesTheText) {
  const std::string& text = GetParam();
  // Comparing the message covers both the kind of exception and the quoting, since any other
  // outcome gives a different string.
  EXPECT_EQ(convertErrorOf([&] { StrToInt(text); }), integerMessage(text));
}

// Blanks count only in front: "12 " and "- 1" fail, and so does a leading tab. A prefix needs at
// least one digit after it. Values one past either end of the range fail instead of wrapping, so
// "2147483648" is an error and "$FFFFFFFF" does not become -1.
INSTANTIATE_TEST_SUITE_P(Texts, StrToIntRejects,
                         ::testing::Values("", " ", "   ", "-", "+", "--1", "+-1", "- 1", "12 ",
                                           "1 2", "1,234", "1.5", "12b", "3500 ", "abc", "\t1",
                                           "1\r\n", "$", "x", "0x", "$ 1", "0x1G", "$-1", "0b101",
                                           "1e3", "2147483648", "-2147483649", "4294967296",
                                           "99999999999999999999999", "$80000000", "$FFFFFFFF",
                                           "0x100000000", "-$80000001"));

// what() ends at a zero byte, so only the kind of error is checked here.
TEST(ZeroBytes, AreRejected) {
  // The explicit length keeps the zero byte in the string. Built from the literal alone, the
  // string would end before it and be "1", which is a valid number.
  EXPECT_THROW(StrToInt(std::string("1\0", 2)), EConvertError);
  // The literal is split because "\01" in one piece would be a single octal escape. Two pieces
  // give a zero byte followed by the digit 1.
  EXPECT_THROW(StrToInt64(std::string("\0"
                                      "1",
                                      2)),
               EConvertError);
  // Six characters: the five of "10:00", a valid time by themselves, and the zero byte that must
  // spoil it.
  EXPECT_THROW(StrToTime(std::string("10:00\0", 6), FormatSettings{}), EConvertError);
}

// Holds just the values outside the 32-bit range; the smaller ones reach StrToInt64 through the
// StrToIntAccepts table.
class StrToInt64Accepts : public ::testing::TestWithParam<IntCase> {};

TEST_P(StrToInt64Accepts, GivesTheValue) {
  EXPECT_EQ(StrToInt64(GetParam().text), GetParam().value) << "text '" << GetParam().text << "'";
}

// The hexadecimal rows show that digits stand for a magnitude and not for a bit pattern:
// "$FFFFFFFF" is 4294967295 here, and 0x8000000000000000 fits only with a minus sign in front, as
// the smallest 64-bit value.
INSTANTIATE_TEST_SUITE_P(
    Texts, StrToInt64Accepts,
    ::testing::Values(IntCase{"2147483648", 2147483648LL},
                      IntCase{"3221225472", 3221225472LL},  // a 3 GiB file
                      IntCase{"-2147483649", -2147483649LL},
                      IntCase{"9223372036854775807", std::numeric_limits<std::int64_t>::max()},
                      IntCase{"-9223372036854775808", std::numeric_limits<std::int64_t>::min()},
                      IntCase{"$7FFFFFFFFFFFFFFF", std::numeric_limits<std::int64_t>::max()},
                      IntCase{"-0x8000000000000000", std::numeric_limits<std::int64_t>::min()},
                      IntCase{"$FFFFFFFF", 4294967295LL}));

class StrToInt64Rejects : public ::testing::TestWithParam<std::string> {};

TEST_P(StrToInt64Rejects, QuotesTheText) {
  const std::string& text = GetParam();
  EXPECT_EQ(convertErrorOf([&] { StrToInt64(text); }), integerMessage(text));
}

// The range rows lie one past each end, and at 2 to the 64th, written in decimal and as
// 0x10000000000000000. A reader that let the sum wrap would return 0 for those last two, so
// overflow has to be noticed while the digits are added up.
INSTANTIATE_TEST_SUITE_P(Texts, StrToInt64Rejects,
                         ::testing::Values("", "-", "1,234,567", "1 234", "9223372036854775808",
                                           "-9223372036854775809", "18446744073709551616",
                                           "$8000000000000000", "-$8000000000000001",
                                           "0x10000000000000000", "12000b"));

// --- clock texts ------------------------------------------------------------------------

struct TimeCase {
  std::string text;
  // Fraction of a day, from 0 for midnight to just below 1.
  double value;
};

void PrintTo(const TimeCase& c, std::ostream* os) {
  *os << "'" << c.text << "'";
}

class StrToTimeAccepts : public ::testing::TestWithParam<TimeCase> {};

// EXPECT_DOUBLE_EQ allows a few units in the last place, so the parser need not do its arithmetic
// in the same order as clock(). The texts count on the default settings having ':' and '.' as
// separators.
TEST_P(StrToTimeAccepts, GivesTheFractionOfADay) {
  EXPECT_DOUBLE_EQ(StrToTime(GetParam().text, FormatSettings{}), GetParam().value)
      << "text '" << GetParam().text << "'";
}

// Digits after the decimal separator are a count of milliseconds, not a decimal fraction:
// "10:00:00.5" is 5 ms past ten, not half a second. Minutes and seconds may be left out, blanks
// may surround the parts, and a marker may stand before or after the time in either case. With a
// marker 12 comes first in its half of the day, so "12:00 AM" is 0 and "12:00 PM" is noon.
INSTANTIATE_TEST_SUITE_P(
    Texts, StrToTimeAccepts,
    ::testing::Values(
        TimeCase{"23:58:10", clock(23, 58, 10)}, TimeCase{"00:00:00", 0.0},
        TimeCase{"00:00:01", clock(0, 0, 1)}, TimeCase{"23:59:59", clock(23, 59, 59)},
        TimeCase{"0:0:0", 0.0}, TimeCase{"7", clock(7, 0, 0)}, TimeCase{"7:05", clock(7, 5, 0)},
        TimeCase{" 23 : 58 : 10 ", clock(23, 58, 10)}, TimeCase{"  08:00:00  ", clock(8, 0, 0)},
        TimeCase{"10:00:00.5", clock(10, 0, 0, 5)}, TimeCase{"10:00:00.999", clock(10, 0, 0, 999)},
        TimeCase{"10:00:00 . 250", clock(10, 0, 0, 250)},
        TimeCase{"0009:0005:0001", clock(9, 5, 1)}, TimeCase{"12:00 AM", 0.0},
        TimeCase{"12:00 PM", clock(12, 0, 0)}, TimeCase{"1:30 pm", clock(13, 30, 0)},
        TimeCase{"11:59:59PM", clock(23, 59, 59)}, TimeCase{"9 am", clock(9, 0, 0)},
        TimeCase{"AM 9:15", clock(9, 15, 0)}, TimeCase{"pm 12:01:02", clock(12, 1, 2)}));

class StrToTimeRejects : public ::testing::TestWithParam<std::string> {};

TEST_P(StrToTimeRejects, QuotesTheText) {
  const std::string& text = GetParam();
  EXPECT_EQ(convertErrorOf([&] { StrToTime(text, FormatSettings{}); }), timeMessage(text));
}

// The range checks depend on the marker: hours go up to 23 without one, but with one 0 and 13 are
// both errors. Milliseconds end at 999, so ".1000" fails, and they may follow only the seconds, so
// "23:58.5" fails too. An empty part, a second marker, a sign or anything left over after the
// time, even a carriage return, rejects the whole text.
INSTANTIATE_TEST_SUITE_P(Texts, StrToTimeRejects,
                         ::testing::Values("", " ", "^ 12-Dec-2026", "24:00:00", "23:60:00",
                                           "23:59:60", "99999999:00", "12:00:00.1000", "0:00 AM",
                                           "13:00 PM", "23:58:10x", "23:58:1O", "23::10",
                                           "23:58:", ":58:10", "23-58-10", "23:58:10.", "23:58.5",
                                           "1e2", "AM", "10:00 AM PM", "AM 10:00 PM", "-1:00",
                                           "+1:00", "10:00:00:00", "23:58:10\r", "Receivin"));

// The separators are the user's: with other ones the usual text no longer reads.
struct SeparatorCase {
  char timeSeparator;
  char decimalSeparator;
  std::string text;
  double value;  // < 0: rejected
};

void PrintTo(const SeparatorCase& c, std::ostream* os) {
  *os << "'" << c.text << "' " << c.timeSeparator << c.decimalSeparator;
}

class StrToTimeSeparators : public ::testing::TestWithParam<SeparatorCase> {};

TEST_P(StrToTimeSeparators, FollowTheSettings) {
  const SeparatorCase& c = GetParam();
  FormatSettings fs;
  fs.TimeSeparator = c.timeSeparator;
  fs.DecimalSeparator = c.decimalSeparator;
  // A clock time is never negative, so -1 cannot be mistaken for an expected result.
  if (c.value < 0) {
    EXPECT_EQ(convertErrorOf([&] { StrToTime(c.text, fs); }), timeMessage(c.text));
  } else {
    EXPECT_DOUBLE_EQ(StrToTime(c.text, fs), c.value) << "text '" << c.text << "'";
  }
}

INSTANTIATE_TEST_SUITE_P(
    Settings, StrToTimeSeparators,
    ::testing::Values(SeparatorCase{'.', ',', "23.58.10", clock(23, 58, 10)},
                      SeparatorCase{'.', ',', "23:58:10", -1},
                      SeparatorCase{'.', ',', "10.00.00,250", clock(10, 0, 0, 250)},
                      SeparatorCase{':', ',', "10:00:00.250", -1},
                      SeparatorCase{'.', '.', "10.20.30.400", clock(10, 20, 30, 400)},
                      SeparatorCase{'.', '.', "10.20.30.40.5", -1}));

// The log's clock texts are written with ":": they read whatever the user's separator is,
// and a text with the user's separator reads as well; one that mixes them does not.
class StrToLogTimeSeparators : public ::testing::TestWithParam<SeparatorCase> {};

TEST_P(StrToLogTimeSeparators, ColonsAlwaysRead) {
  const SeparatorCase& c = GetParam();
  FormatSettings fs;
  fs.TimeSeparator = c.timeSeparator;
  fs.DecimalSeparator = c.decimalSeparator;
  if (c.value < 0) {
    // The message must quote the text as it was passed in, even though the function accepts two
    // separators.
    EXPECT_EQ(convertErrorOf([&] { strToLogTime(c.text, fs); }), timeMessage(c.text));
  } else {
    EXPECT_DOUBLE_EQ(strToLogTime(c.text, fs), c.value) << "text '" << c.text << "'";
  }
}

// Only the time separator has an alternative; the decimal one stays the user's, so "10:00:00,250"
// reads with a comma. One text must keep to one time separator, which is why "23:58.10" fails with
// '.' as the user's. When that is ':' already there is no second choice, and "23.58.10" fails.
INSTANTIATE_TEST_SUITE_P(
    Settings, StrToLogTimeSeparators,
    ::testing::Values(SeparatorCase{'.', ',', "23:58:10", clock(23, 58, 10)},
                      SeparatorCase{'.', ',', "23.58.10", clock(23, 58, 10)},
                      SeparatorCase{'.', ',', " 9:05", clock(9, 5, 0)},
                      SeparatorCase{'.', ',', "10:00:00,250", clock(10, 0, 0, 250)},
                      SeparatorCase{'.', ',', "23:58.10", -1},
                      SeparatorCase{'.', ',', "24:00:00", -1}, SeparatorCase{'.', ',', "", -1},
                      SeparatorCase{'-', '.', "10-00-05", clock(10, 0, 5)},
                      SeparatorCase{':', '.', "23:58:10", clock(23, 58, 10)},
                      SeparatorCase{':', '.', "23.58.10", -1}));

// A locale marker is compared whole, its final point included, and without regard to case:
// "NACHM." adds twelve hours to 9:00 and gives 21:00, while "vorm" without the point is an error.
TEST(StrToTimeMarkers, ReadsTheLocaleMarkersAndTheEnglishOnes) {
  FormatSettings fs;
  fs.TimeAMString = "vorm.";
  fs.TimePMString = "nachm.";
  EXPECT_DOUBLE_EQ(StrToTime("9:00 vorm.", fs), clock(9, 0, 0));
  EXPECT_DOUBLE_EQ(StrToTime("9:00 NACHM.", fs), clock(21, 0, 0));
  EXPECT_DOUBLE_EQ(StrToTime("9:00 PM", fs), clock(21, 0, 0));
  EXPECT_EQ(convertErrorOf([&] { StrToTime("9:00 vorm", fs); }), timeMessage("9:00 vorm"));
}

// An empty string is a prefix of every text, so a plain prefix comparison would find a marker
// everywhere. The English markers must go on working: "10:00 pm" is 22:00. An unknown letter is
// still an error.
TEST(StrToTimeMarkers, AnEmptyLocaleMarkerMatchesNothing) {
  FormatSettings fs;
  fs.TimeAMString.clear();
  fs.TimePMString.clear();
  EXPECT_DOUBLE_EQ(StrToTime("10:00", fs), clock(10, 0, 0));
  EXPECT_DOUBLE_EQ(StrToTime("10:00 pm", fs), clock(22, 0, 0));
  EXPECT_EQ(convertErrorOf([&] { StrToTime("13:00 x", fs); }), timeMessage("13:00 x"));
}

// --- splitting a clock time -------------------------------------------------------------

struct DecodeCase {
  // In days, and not confined to one day: the table also has whole days, a negative value, NaN and
  // infinity.
  double time;
  TimeParts parts;
};

void PrintTo(const DecodeCase& c, std::ostream* os) {
  *os << c.time;
}

class DecodeTimeTable : public ::testing::TestWithParam<DecodeCase> {};

TEST_P(DecodeTimeTable, RoundsToTheMillisecondAndDropsDays) {
  const DecodeCase& c = GetParam();
  const TimeParts p = DecodeTime(c.time);
  // Parts are compared one by one with non-fatal checks, so one wrong part does not hide the
  // others.
  EXPECT_EQ(p.Hour, c.parts.Hour) << "time " << c.time;
  EXPECT_EQ(p.Min, c.parts.Min) << "time " << c.time;
  EXPECT_EQ(p.Sec, c.parts.Sec) << "time " << c.time;
  EXPECT_EQ(p.MSec, c.parts.MSec) << "time " << c.time;
}

// One millisecond in days; it lets the table write times as milliseconds with a fraction.
constexpr double kMs = 1.0 / 86400000.0;

// Rounding comes before splitting: 1499.6 ms becomes 1500 and so 1 s 500 ms, while 1000.4 ms
// becomes 1000. At 86399999.6 ms it reaches 86400000, a full day, which drops out and leaves
// zeros. For a negative time the size of the fraction counts, so -0.25 is 6:00 and not 18:00. NaN
// and infinity must give zeros, as they have no clock parts.
INSTANTIATE_TEST_SUITE_P(
    Values, DecodeTimeTable,
    ::testing::Values(DecodeCase{0.0, {0, 0, 0, 0}}, DecodeCase{0.5, {12, 0, 0, 0}},
                      DecodeCase{clock(23, 59, 59, 999), {23, 59, 59, 999}},
                      DecodeCase{1499.6 * kMs, {0, 0, 1, 500}},
                      DecodeCase{1000.4 * kMs, {0, 0, 1, 0}},
                      DecodeCase{86399999.6 * kMs, {0, 0, 0, 0}},  // rounds into the next day
                      DecodeCase{1.0, {0, 0, 0, 0}}, DecodeCase{1.25, {6, 0, 0, 0}},
                      DecodeCase{45000.75, {18, 0, 0, 0}}, DecodeCase{-0.25, {6, 0, 0, 0}},
                      DecodeCase{std::numeric_limits<double>::quiet_NaN(), {0, 0, 0, 0}},
                      DecodeCase{std::numeric_limits<double>::infinity(), {0, 0, 0, 0}}));

// The midnight rule adds and subtracts clock values; rounding must hide what the
// floating point loses there.
struct SpanCase {
  std::string start, end;
  TimeParts parts;
};

void PrintTo(const SpanCase& c, std::ostream* os) {
  *os << c.start << " to " << c.end;
}

class MidnightSpan : public ::testing::TestWithParam<SpanCase> {};

TEST_P(MidnightSpan, SplitsIntoWholeSeconds) {
  const SpanCase& c = GetParam();
  const FormatSettings fs;
  const double e = StrToTime(c.end, fs);
  const double s = StrToTime(c.start, fs);
  // An end before the start means that midnight lies between them, so a day is added. It is made
  // up of 23:59:59 plus one second because "24:00:00" does not parse. For 23:58:10 to 00:02:00, in
  // seconds: 86399 + 120 + 1 - 86290 = 230, which is 0:03:50.
  const double t = e >= s ? e - s : (StrToTime("23:59:59", fs) + e) + StrToTime("00:00:01", fs) - s;
  const TimeParts p = DecodeTime(t);
  EXPECT_EQ(p.Hour, c.parts.Hour) << c.start << " to " << c.end;
  EXPECT_EQ(p.Min, c.parts.Min) << c.start << " to " << c.end;
  EXPECT_EQ(p.Sec, c.parts.Sec) << c.start << " to " << c.end;
  // The sums may land a hair below a whole second. Cutting off instead of rounding would then show
  // up here as 999 ms with the second one too low.
  EXPECT_EQ(p.MSec, 0) << c.start << " to " << c.end;
}

// Equal times are a span of zero, not of a whole day, because the comparison includes equality.
// The longest span is therefore 23:59:59, as from 10:00:00 to 09:59:59.
INSTANTIATE_TEST_SUITE_P(Spans, MidnightSpan,
                         ::testing::Values(SpanCase{"23:58:10", "00:02:00", {0, 3, 50, 0}},
                                           SpanCase{"10:00:00", "09:59:59", {23, 59, 59, 0}},
                                           SpanCase{"23:59:30", "00:00:30", {0, 1, 0, 0}},
                                           SpanCase{"00:01:00", "00:01:08", {0, 0, 8, 0}},
                                           SpanCase{"00:00:01", "00:00:00", {23, 59, 59, 0}},
                                           SpanCase{"12:34:56", "12:34:56", {0, 0, 0, 0}},
                                           SpanCase{"23:59:59", "00:00:00", {0, 0, 1, 0}}));

// --- clock time to text -----------------------------------------------------------------

struct FormatCase {
  std::string format;
  double time;
  std::string text;
};

void PrintTo(const FormatCase& c, std::ostream* os) {
  *os << "'" << c.format << "' " << c.text;
}

class TimeToStrFormats : public ::testing::TestWithParam<FormatCase> {};

TEST_P(TimeToStrFormats, RendersThePinnedFormat) {
  const FormatCase& c = GetParam();
  FormatSettings fs;
  fs.LongTimeFormat = c.format;
  EXPECT_EQ(TimeToStr(c.time, fs), c.text) << "format '" << c.format << "'";
}

// Both mm and nn mean minutes. A marker token anywhere in the format, even in front, turns the
// hours to the 12-hour clock: 13:05:09 gives "PM 1:05:09", and midnight is shown as 12. Quoted
// text is copied and has no such effect, so "h' ampm'" leaves 15 as it is. The case of am/pm
// carries over to the output. A lone z is not padded, so 5 ms is "5", against "005" for zzz.
INSTANTIATE_TEST_SUITE_P(
    Formats, TimeToStrFormats,
    ::testing::Values(FormatCase{"h:mm:ss", clock(0, 3, 50), "0:03:50"},
                      FormatCase{"h:mm:ss", 0.0, "0:00:00"},
                      FormatCase{"h:mm:ss", clock(23, 59, 59), "23:59:59"},
                      FormatCase{"hh:mm:ss", clock(0, 3, 50), "00:03:50"},
                      FormatCase{"hh:nn:ss", clock(13, 5, 9), "13:05:09"},
                      FormatCase{"H:NN:SS", clock(13, 5, 9), "13:05:09"},
                      FormatCase{"h:n:s", clock(7, 5, 9), "7:5:9"},
                      FormatCase{"h:mm:ss ampm", clock(13, 5, 9), "1:05:09 PM"},
                      FormatCase{"h:mm:ss ampm", clock(0, 3, 50), "12:03:50 AM"},
                      FormatCase{"hh:mm:ss ampm", clock(9, 0, 0), "09:00:00 AM"},
                      FormatCase{"h:mm:ss am/pm", clock(12, 0, 0), "12:00:00 pm"},
                      FormatCase{"h:mm:ss AM/PM", clock(23, 59, 59), "11:59:59 PM"},
                      FormatCase{"h:mm:ss a/p", clock(1, 0, 0), "1:00:00 a"},
                      FormatCase{"ampm h:mm:ss", clock(13, 5, 9), "PM 1:05:09"},
                      FormatCase{"h:mm:ss.zzz", clock(0, 0, 1, 5), "0:00:01.005"},
                      FormatCase{"s.z", clock(0, 0, 1, 5), "1.5"},
                      FormatCase{"h 'h' nn \"min\"", clock(9, 5, 0), "9 h 05 min"},
                      FormatCase{"h' ampm'", clock(15, 0, 0), "15 ampm"},
                      FormatCase{"hh:nn:ss", 1.0 + clock(0, 3, 50), "00:03:50"}));

// The ':' in a format stands for the user's separator and is not copied as it is: "h:mm:ss" comes
// out as "0.03.50". The ampm token writes the locale's own markers.
TEST(TimeToStrSettings, WritesTheUserSeparatorAndMarkers) {
  FormatSettings fs;
  fs.TimeSeparator = '.';
  fs.TimeAMString = "vorm.";
  fs.TimePMString = "nachm.";
  fs.LongTimeFormat = "h:mm:ss";
  EXPECT_EQ(TimeToStr(clock(0, 3, 50), fs), "0.03.50");
  fs.LongTimeFormat = "h:mm ampm";
  EXPECT_EQ(TimeToStr(clock(9, 0, 0), fs), "9.00 vorm.");
  EXPECT_EQ(TimeToStr(clock(21, 0, 0), fs), "9.00 nachm.");
}

// What TimeToStr writes in a format from the system reads back as the same time.
TEST(TimeToStrSettings, RoundTripsThroughStrToTime) {
  // Each format has seconds and, if its hours run to 12, a marker; without either the text could
  // not be read back to the same time.
  const std::vector<std::string> formats = {"h:mm:ss", "hh:nn:ss", "h:mm:ss ampm", "ampm hh:mm:ss",
                                            "hh:mm:ss am/pm"};
  // The times lie around noon and midnight, where the 12-hour clock is easiest to get wrong: 0.0
  // is written as 12 AM and has to read back as 0.
  const std::vector<double> times = {0.0,
                                     clock(0, 3, 50),
                                     clock(11, 59, 59),
                                     clock(12, 0, 0),
                                     clock(12, 30, 1),
                                     clock(23, 59, 59)};
  for (const auto& format : formats) {
    FormatSettings fs;
    fs.LongTimeFormat = format;
    for (double t : times) {
      const std::string text = TimeToStr(t, fs);
      EXPECT_DOUBLE_EQ(StrToTime(text, fs), t) << format << " gave '" << text << "'";
    }
  }
}

// --- durations ---------------------------------------------------------------------------

struct DurationCase {
  std::string format;
  char separator;
  double time;
  std::string text;
};

void PrintTo(const DurationCase& c, std::ostream* os) {
  *os << "'" << c.format << "' " << c.separator << " " << c.text;
}

class DurationTexts : public ::testing::TestWithParam<DurationCase> {};

// Only the leading zero of the hours comes from the format; no marker, no literal text,
// hours past 12 as they are.
TEST_P(DurationTexts, HoursMinutesSeconds) {
  const DurationCase& c = GetParam();
  FormatSettings fs;
  fs.LongTimeFormat = c.format;
  fs.TimeSeparator = c.separator;
  EXPECT_EQ(durationText(c.time, fs), c.text) << "format '" << c.format << "'";
}

// Seconds are written even if the format has none, as "HH:MM" shows. Only h outside quotes decides
// on the leading zero: in "\"hh\" h:nn" the quoted pair is passed over, so 9 hours is "9", and in
// "'h' hh:nn" the quoted single one is passed over, giving "09". An empty format means no leading
// zero. Whole days drop out of a time given as a fraction, so 1.0 plus 3:50 is still "00:03:50".
INSTANTIATE_TEST_SUITE_P(
    Formats, DurationTexts,
    ::testing::Values(DurationCase{"h:mm:ss", ':', clock(0, 3, 50), "0:03:50"},
                      DurationCase{"hh:nn:ss", ':', clock(0, 3, 50), "00:03:50"},
                      DurationCase{"HH:MM", ':', clock(0, 3, 50), "00:03:50"},
                      DurationCase{"hh:nn:ss ampm", ':', clock(0, 3, 50), "00:03:50"},
                      DurationCase{"h:mm:ss ampm", ':', clock(13, 30, 7), "13:30:07"},
                      DurationCase{"h:mm:ss a/p", ':', clock(12, 0, 0), "12:00:00"},
                      DurationCase{"ampm h:mm:ss", ':', 0.0, "0:00:00"},
                      DurationCase{"\"hh\" h:nn", '.', clock(9, 5, 0), "9.05.00"},
                      DurationCase{"'h' hh:nn", '.', clock(9, 5, 0), "09.05.00"},
                      DurationCase{"hh\"時\"nn\"分\"ss\"秒\"", ':', clock(1, 2, 3), "01:02:03"},
                      DurationCase{"", ':', clock(1, 2, 3), "1:02:03"},
                      DurationCase{"h:mm:ss", ':', clock(23, 59, 59), "23:59:59"},
                      DurationCase{"hh:nn:ss", ':', 1.0 + clock(0, 3, 50), "00:03:50"}));

// Whole seconds, as the sums of many sessions come: the hours go on past a day (and past
// 32 bits of seconds), with the format's leading zero and separator.
TEST(DurationTexts, SumsOfSecondsCountTheirHoursOn) {
  struct Case {
    std::uint64_t seconds;
    char separator;
    bool leadingZero;
    const char* text;
  };
  // The leading zero pads the hours to two digits and never cuts longer ones. In the last row
  // 5,000,000,000 s are 1388888 hours, which take up 4,999,996,800 s; the remaining 3200 s are 53
  // min 20 s. Arithmetic in 32 bits would already have lost the upper part of that sum.
  const Case cases[] = {
      {0, ':', true, "00:00:00"},
      {41, ':', true, "00:00:41"},
      {41, ':', false, "0:00:41"},
      {230, '.', false, "0.03.50"},
      {86399, ':', true, "23:59:59"},
      {31 * 3600 + 7, ':', true, "31:00:07"},
      {100 * 3600 + 59 * 60 + 1, ':', false, "100:59:01"},
      {std::uint64_t{5'000'000'000}, ':', true, "1388888:53:20"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(durationText(c.seconds, c.separator, c.leadingZero), c.text) << c.seconds;
}

// --- the system's pictures ---------------------------------------------------------------

struct PictureCase {
  std::string picture;
  std::string ampmPicture;  // strftime only
  // Expected result in the tokens that TimeToStr reads, with ':' wherever the separator belongs.
  std::string format;
  // 0 when no single character separates the parts.
  char separator;
};

void PrintTo(const PictureCase& c, std::ostream* os) {
  *os << "'" << c.picture << "'";
}

class StrftimePictures : public ::testing::TestWithParam<PictureCase> {};

TEST_P(StrftimePictures, TranslateIntoTokens) {
  const PictureCase& c = GetParam();
  const TimeFormat tf = timeFormatFromStrftime(c.picture, c.ampmPicture);
  EXPECT_EQ(tf.format, c.format) << "picture '" << c.picture << "'";
  EXPECT_EQ(tf.separator, c.separator) << "picture '" << c.picture << "'";
}

INSTANTIATE_TEST_SUITE_P(Pictures, StrftimePictures,
                         ::testing::Values(PictureCase{"%H:%M:%S", "", "hh:nn:ss", ':'},
                                           PictureCase{"%T", "", "hh:nn:ss", ':'},
                                           PictureCase{"%r", "%I:%M:%S %p", "hh:nn:ss\" \"ampm",
                                                       ':'},
                                           PictureCase{"%r", "", "hh:nn:ss\" \"ampm", ':'},
                                           PictureCase{"%l:%M:%S %p", "", "h:nn:ss\" \"ampm", ':'},
                                           PictureCase{"%k.%M.%S", "", "h:nn:ss", '.'},
                                           PictureCase{"%Hh%M", "", "hh:nn", 'h'},
                                           PictureCase{"%H h %M min", "", "hh\" h \"nn\" min\"", 0},
                                           PictureCase{"%p %I:%M:%S", "", "ampm\" \"hh:nn:ss", ':'},
                                           PictureCase{"%OH:%EM:%-S%%", "", "hh:nn:ss\"%\"", ':'},
                                           PictureCase{"", "", "", 0}));

class WindowsPictures : public ::testing::TestWithParam<PictureCase> {};

TEST_P(WindowsPictures, TranslateIntoTokens) {
  const PictureCase& c = GetParam();
  const TimeFormat tf = timeFormatFromPicture(c.picture);
  EXPECT_EQ(tf.format, c.format) << "picture '" << c.picture << "'";
  EXPECT_EQ(tf.separator, c.separator) << "picture '" << c.picture << "'";
}

// H and h lead to the same token, since here too the marker (tt, turned into ampm) selects the
// 12-hour clock. Minutes become n, and one- or two-letter tokens keep their length. Quoted text of
// several characters is no separator, so the result is 0.
INSTANTIATE_TEST_SUITE_P(Pictures, WindowsPictures,
                         ::testing::Values(PictureCase{"HH:mm:ss", "", "hh:nn:ss", ':'},
                                           PictureCase{"H:mm:ss", "", "h:nn:ss", ':'},
                                           PictureCase{"h:mm:ss tt", "", "h:nn:ss\" \"ampm", ':'},
                                           PictureCase{"tt hh:mm:ss", "", "ampm\" \"hh:nn:ss", ':'},
                                           PictureCase{"HH.mm.ss", "", "hh:nn:ss", '.'},
                                           PictureCase{"H' h 'mm", "", "h\" h \"nn", 0},
                                           PictureCase{"H:m:s", "", "h:n:s", ':'}));

// A translated picture renders what the system itself would show.
TEST(SystemPictures, RenderAsTheSystemWould) {
  FormatSettings fs;
  const TimeFormat posix = timeFormatFromStrftime("%r", "%I:%M:%S %p");
  fs.LongTimeFormat = posix.format;
  EXPECT_EQ(TimeToStr(clock(0, 3, 50), fs), "12:03:50 AM");
  const TimeFormat windows = timeFormatFromPicture("H' h 'mm");
  // The separator of this picture is 0 and is deliberately not copied: the translated format holds
  // its " h " as quoted text and has no ':' to replace.
  fs.LongTimeFormat = windows.format;
  EXPECT_EQ(TimeToStr(clock(9, 5, 0), fs), "9 h 05");
  const TimeFormat dotted = timeFormatFromPicture("HH.mm.ss");
  fs.LongTimeFormat = dotted.format;
  // The format itself says "hh:nn:ss" for a dotted picture too, so the separator must be handed
  // over with it. Without this line the default one would be written instead of the points.
  fs.TimeSeparator = dotted.separator;
  EXPECT_EQ(TimeToStr(clock(13, 5, 9), fs), "13.05.09");
}

#ifdef _WIN32
// The Windows locales' own settings: a duration is the same kind of text under each, only
// ASCII digits and separator, whatever markers and code page the locale has.
struct WindowsLocaleCase {
  const wchar_t* name;
  char separator;
  bool leadingZero;
  std::string shortDuration;  // 3 min 50 s
  std::string longDuration;   // 13 h 30 min 7 s
};

void PrintTo(const WindowsLocaleCase& c, std::ostream* os) {
  // A narrow stream has no output for wide text, so the characters are narrowed one by one. That
  // loses nothing as long as the locale names are plain ASCII.
  for (const wchar_t* p = c.name; *p; ++p) *os << static_cast<char>(*p);
}

class WindowsLocales : public ::testing::TestWithParam<WindowsLocaleCase> {};

TEST_P(WindowsLocales, DurationsAreHoursMinutesSeconds) {
  const WindowsLocaleCase& c = GetParam();
  const FormatSettings fs = FormatSettings::fromLocaleName(c.name);
  EXPECT_EQ(fs.TimeSeparator, c.separator);
  // Checked apart from the duration texts and with the format in the message, so that a failure
  // shows whether the locale's settings or the rendering differ from what the table expects.
  EXPECT_EQ(hoursHaveLeadingZero(fs.LongTimeFormat), c.leadingZero) << fs.LongTimeFormat;
  EXPECT_EQ(durationText(clock(0, 3, 50), fs), c.shortDuration);
  EXPECT_EQ(durationText(clock(13, 30, 7), fs), c.longDuration);
  // The log's clock texts read under every one of them.
  EXPECT_DOUBLE_EQ(strToLogTime("23:58:10", fs), clock(23, 58, 10));
}

// The duration columns follow from the two before them: with '.' and no leading zero, 3 min 50 s
// is "0.03.50". The afternoon value shows that the hours stay at 13 even under a locale with a
// 12-hour clock.
INSTANTIATE_TEST_SUITE_P(
    Locales, WindowsLocales,
    ::testing::Values(WindowsLocaleCase{L"en-US", ':', false, "0:03:50", "13:30:07"},
                      WindowsLocaleCase{L"de-DE", ':', true, "00:03:50", "13:30:07"},
                      WindowsLocaleCase{L"fi-FI", '.', false, "0.03.50", "13.30.07"},
                      WindowsLocaleCase{L"ja-JP", ':', false, "0:03:50", "13:30:07"},
                      WindowsLocaleCase{L"ko-KR", ':', false, "0:03:50", "13:30:07"},
                      WindowsLocaleCase{L"el-GR", ':', false, "0:03:50", "13:30:07"}),
    [](const auto& tp) {
      // GoogleTest does not allow a hyphen in the name of a parameterised test, so L"en-US"
      // becomes "en_US". The names must also differ from each other, so a locale can be listed
      // only once.
      std::string name;
      for (const wchar_t* p = tp.param.name; *p; ++p)
        name += *p == L'-' ? '_' : static_cast<char>(*p);
      return name;
    });
#endif

}  // namespace
}  // namespace karvex
