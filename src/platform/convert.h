#pragma once
// Text to number and text to clock time, with the acceptance rules and messages the
// log parser relies on, and clock time back to text in the user's long time format.
//
// A clock time is a double holding a fraction of a day (0 <= t < 1 for a time of day).

#include <cstdint>
#include <string>
#include <string_view>

namespace karvex {

// The user's time settings. fromUserLocale() reads them from the system; tests build
// their own so that results do not depend on the machine's locale.
struct FormatSettings {
  char TimeSeparator = ':';
  char DecimalSeparator = '.';
  // Tokens: h, hh, n/nn (minutes; mm after an hour token), s, ss, z/zzz, am/pm, ampm.
  std::string LongTimeFormat = "h:mm:ss";
  std::string TimeAMString = "AM";
  std::string TimePMString = "PM";

  static FormatSettings fromUserLocale();
};

// Leading blanks, optional sign, decimal digits, or hexadecimal after "$", "x" or "0x";
// nothing after. Anything else, or a value out of range, throws EConvertError
// "'%s' is not a valid integer value".
std::int32_t StrToInt(std::string_view text);
std::int64_t StrToInt64(std::string_view text);

// hours[:minutes[:seconds[.msec]]] [AM|PM] with blanks allowed around the parts.
// Throws EConvertError "'%s' is not a valid time".
double StrToTime(std::string_view text, const FormatSettings& fs);

struct TimeParts {
  std::uint16_t Hour = 0, Min = 0, Sec = 0, MSec = 0;
};
// Rounds to the nearest millisecond and drops whole days.
TimeParts DecodeTime(double time);

std::string TimeToStr(double time, const FormatSettings& fs);

}  // namespace karvex
