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
  // Always ASCII punctuation from fromUserLocale(): it reaches the records' texts, which
  // are in the log's code page, and ASCII reads the same in every one of them.
  char TimeSeparator = ':';
  char DecimalSeparator = '.';
  // Tokens: see TimeToStr.
  std::string LongTimeFormat = "h:mm:ss";
  std::string TimeAMString = "AM";
  std::string TimePMString = "PM";

  static FormatSettings fromUserLocale();
#ifdef _WIN32
  // The settings of a named locale ("fi-FI"), as fromUserLocale() reads the user's.
  static FormatSettings fromLocaleName(const wchar_t* name);
#endif
};

// Leading blanks, optional sign, decimal digits, or hexadecimal after "$", "x" or "0x";
// nothing after. Anything else, or a value out of the signed range (hexadecimal too),
// throws EConvertError "'%s' is not a valid integer value".
std::int32_t StrToInt(std::string_view text);
std::int64_t StrToInt64(std::string_view text);

// hours[:minutes[:seconds[.msec]]] with blanks allowed around the parts, and an AM or PM
// marker (fs's or the English one, any case) before or after, which puts the hours at
// 1-12. The separators are fs's; the milliseconds are a count, 0-999.
// Throws EConvertError "'%s' is not a valid time".
double StrToTime(std::string_view text, const FormatSettings& fs);

// A clock time as the mailer writes it into the log: StrToTime with ":" between the
// fields, whatever the user's separator; a text with the user's separator reads too.
// Throws the same error as StrToTime.
double strToLogTime(std::string_view text, const FormatSettings& fs);

// The seconds since midnight of a log clock text in its usual form, "hh:mm:ss" with
// colons and a valid time, which strToLogTime reads as exactly that many seconds; false for
// any other text, which only strToLogTime can read (or reject). Lets a caller that needs
// whole seconds skip the fractions of a day.
bool logClockSeconds(std::string_view text, const FormatSettings& fs, std::uint32_t& seconds);

struct TimeParts {
  std::uint16_t Hour = 0, Min = 0, Sec = 0, MSec = 0;
};
// Rounds to the nearest millisecond and drops whole days; a negative value gives the
// time of its fraction's magnitude, a value that is not finite gives 0.
TimeParts DecodeTime(double time);

// Renders fs.LongTimeFormat. Tokens (either case): h/hh hour, n/nn or m/mm minutes,
// s/ss seconds, z/zzz milliseconds, ampm (fs markers), am/pm and a/p (markers in the
// token's case), text in quotes as it stands, ":" as fs.TimeSeparator. Any marker token
// puts the hours on a 12-hour clock.
std::string TimeToStr(double time, const FormatSettings& fs);

// A length of time below a day, never a time of day: the hours counted from 0 (with a
// leading zero when fs's long time format writes its hours with one), fs's time separator,
// two-digit minutes, the separator, two-digit seconds. No AM/PM marker, whatever the format,
// and nothing but ASCII digits and the separator.
std::string durationText(double time, const FormatSettings& fs);
// The same from whole seconds, with the separator and the hours' leading zero of a format;
// a sum of durations counts its hours on past a day ("31:00:07").
std::string durationText(std::uint64_t seconds, char separator, bool hoursLeadingZero);

// Whether a LongTimeFormat writes the hours with two digits ("hh"), by its first hour
// token outside quotes.
bool hoursHaveLeadingZero(std::string_view longTimeFormat);

// The system's time pictures translated into LongTimeFormat tokens, with the character
// written between hours and minutes (0 when there is none). fromUserLocale() uses them;
// they take no locale themselves, so any picture can be tried on any system.
struct TimeFormat {
  std::string format;
  char separator = 0;
};
// C library conversions (%H %I %k %l %M %S %p %T %R %r); %r expands ampmFormat.
TimeFormat timeFormatFromStrftime(std::string_view format, std::string_view ampmFormat);
// Windows pictures: H/HH and h/hh hours, m/mm, s/ss, t/tt marker, 'quoted text'.
TimeFormat timeFormatFromPicture(std::string_view picture);

}  // namespace karvex
