#include "platform/convert.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <iterator>
#include <limits>
#include <type_traits>
#include <utility>

#include "platform/exceptions.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <langinfo.h>
#include <locale.h>
#endif

namespace karvex {

namespace {

bool isBlank(char c) {
  return c == ' ';
}
bool isDigit(char c) {
  return c >= '0' && c <= '9';
}

int hexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Printable ASCII that is neither a letter, a digit nor a blank: the same byte in every
// code page, and never read as part of a number or a marker.
bool isAsciiPunctuation(char c) {
  return c > ' ' && c < 0x7f && !isDigit(c) && !((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'));
}

char lowerAscii(char c) {
  return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

// "'<text>' is not a valid <what>", built without a format: the text is the log's.
[[noreturn]] void throwNotValid(std::string_view text, std::string_view what) {
  std::string msg;
  msg.reserve(text.size() + what.size() + 20);
  msg += '\'';
  msg += text;
  msg += "' is not a valid ";
  msg += what;
  throw EConvertError(msg);
}

[[noreturn]] void throwInteger(std::string_view text) {
  throwNotValid(text, "integer value");
}
[[noreturn]] void throwTime(std::string_view text) {
  throwNotValid(text, "time");
}

// The magnitude is gathered as unsigned so that the most negative value, whose
// magnitude is one above the largest positive one, converts too. Hexadecimal digits
// obey the same signed range as decimal ones: "$FFFFFFFF" is out of range rather than -1.
template <typename Int>
Int parseInteger(std::string_view text) {
  using U = std::make_unsigned_t<Int>;
  const std::size_t n = text.size();
  std::size_t i = 0;
  while (i < n && isBlank(text[i])) ++i;
  bool negative = false;
  if (i < n && (text[i] == '+' || text[i] == '-')) {
    negative = text[i] == '-';
    ++i;
  }
  unsigned base = 10;
  if (i < n && (text[i] == '$' || text[i] == 'x' || text[i] == 'X')) {
    base = 16;
    ++i;
  } else if (i + 1 < n && text[i] == '0' && (text[i + 1] == 'x' || text[i + 1] == 'X')) {
    base = 16;
    i += 2;
  }
  if (i >= n) throwInteger(text);

  const U limit = negative ? static_cast<U>(static_cast<U>(std::numeric_limits<Int>::max()) + 1u)
                           : static_cast<U>(std::numeric_limits<Int>::max());
  // value * base + digit stays within limit while value is below limit / base, or equal
  // to it with a digit of at most the remainder; dividing once keeps divisions out of
  // the loop.
  const U most = static_cast<U>(limit / base), last = static_cast<U>(limit % base);
  U value = 0;
  for (; i < n; ++i) {
    const int d = base == 16 ? hexValue(text[i]) : (isDigit(text[i]) ? text[i] - '0' : -1);
    if (d < 0) throwInteger(text);
    const U digit = static_cast<U>(d);
    if (value > most || (value == most && digit > last)) throwInteger(text);
    value = static_cast<U>(value * base + digit);
  }
  if (negative) return static_cast<Int>(static_cast<U>(0u - value));
  return static_cast<Int>(value);
}

// Cursor over a clock text. Numbers are capped well above any valid field so that a
// long run of digits cannot overflow; the range checks reject it afterwards.
struct TimeScanner {
  std::string_view s;
  std::size_t i = 0;

  void skipBlanks() {
    while (i < s.size() && isBlank(s[i])) ++i;
  }
  bool atEnd() const { return i >= s.size(); }
  bool number(unsigned& out) {
    skipBlanks();
    if (i >= s.size() || !isDigit(s[i])) return false;
    unsigned v = 0;
    while (i < s.size() && isDigit(s[i])) {
      if (v < 100000) v = v * 10 + static_cast<unsigned>(s[i] - '0');
      ++i;
    }
    out = v;
    return true;
  }
  bool charIs(char c) {
    skipBlanks();
    if (i < s.size() && s[i] == c) {
      ++i;
      return true;
    }
    return false;
  }
  bool word(std::string_view w) {
    if (w.empty() || s.size() - i < w.size()) return false;
    for (std::size_t k = 0; k < w.size(); ++k)
      if (lowerAscii(s[i + k]) != lowerAscii(w[k])) return false;
    i += w.size();
    return true;
  }
  // -1 none, 0 AM, 12 PM. The locale's markers go first: they may begin like "AM".
  int marker(const FormatSettings& fs) {
    skipBlanks();
    if (word(fs.TimeAMString)) return 0;
    if (word(fs.TimePMString)) return 12;
    if (word("AM")) return 0;
    if (word("PM")) return 12;
    return -1;
  }
};

void appendNumber(std::string& out, unsigned value, int width) {
  char digits[16];
  int n = 0;
  do {
    digits[n++] = static_cast<char>('0' + value % 10);
    value /= 10;
  } while (value != 0 && n < 16);
  for (int k = n; k < width; ++k) out += '0';
  while (n > 0) out += digits[--n];
}

bool startsWithNoCase(std::string_view s, std::size_t i, std::string_view w) {
  if (s.size() - i < w.size()) return false;
  for (std::size_t k = 0; k < w.size(); ++k)
    if (lowerAscii(s[i + k]) != lowerAscii(w[k])) return false;
  return true;
}

// The index of the first character of a time format outside quoted text at which
// found(i) holds; npos when there is none.
template <typename Found>
std::size_t findUnquoted(std::string_view f, Found found) {
  char quote = 0;
  for (std::size_t i = 0; i < f.size(); ++i) {
    const char c = f[i];
    if (quote) {
      if (c == quote) quote = 0;
    } else if (c == '\'' || c == '"') {
      quote = c;
    } else if (found(i)) {
      return i;
    }
  }
  return std::string_view::npos;
}

// Whether the format asks for a 12-hour clock: it holds an AM/PM token outside quotes.
bool usesTwelveHours(std::string_view f) {
  return findUnquoted(f, [f](std::size_t i) {
           return lowerAscii(f[i]) == 'a' &&
                  (startsWithNoCase(f, i, "ampm") || startsWithNoCase(f, i, "am/pm") ||
                   startsWithNoCase(f, i, "a/p"));
         }) != std::string_view::npos;
}

// Copies a marker word in the letter case of the token that asked for it ("am/pm"
// gives "pm", "AM/PM" gives "PM").
void appendCased(std::string& out, std::string_view word, std::string_view token) {
  for (std::size_t k = 0; k < word.size(); ++k) {
    const char t = token[k < token.size() ? k : token.size() - 1];
    const char w = word[k];
    if (t >= 'A' && t <= 'Z')
      out += (w >= 'a' && w <= 'z') ? static_cast<char>(w - 'a' + 'A') : w;
    else
      out += lowerAscii(w);
  }
}

}  // namespace

std::int32_t StrToInt(std::string_view text) {
  return parseInteger<std::int32_t>(text);
}

std::int64_t StrToInt64(std::string_view text) {
  return parseInteger<std::int64_t>(text);
}

namespace {

bool startsWithDigit(std::string_view text) {
  return !text.empty() && isDigit(text[0]);
}

// The clock times of a log are "hh:mm:ss": read them straight. Gives what the general
// reading with the same separator gives; false leaves any other text, and any value out
// of range, to it. A separator that is a digit or a blank, or a marker that begins with a
// digit, would read differently there, so they take the general way too.
bool readPlainSeconds(std::string_view t, char sep, const FormatSettings& fs,
                      std::uint32_t& seconds) {
  if (t.size() != 8 || t[2] != sep || t[5] != sep || isDigit(sep) || isBlank(sep)) return false;
  for (std::size_t i : {0, 1, 3, 4, 6, 7})
    if (!isDigit(t[i])) return false;
  if (startsWithDigit(fs.TimeAMString) || startsWithDigit(fs.TimePMString)) return false;
  const auto two = [t](std::size_t i) {
    return static_cast<unsigned>((t[i] - '0') * 10 + (t[i + 1] - '0'));
  };
  const unsigned hour = two(0), minute = two(3), second = two(6);
  if (hour > 23 || minute > 59 || second > 59) return false;
  seconds = (hour * 60 + minute) * 60 + second;
  return true;
}

bool readPlainClock(std::string_view t, char sep, const FormatSettings& fs, double& time) {
  std::uint32_t seconds = 0;
  if (!readPlainSeconds(t, sep, fs, seconds)) return false;
  time = static_cast<double>(seconds * 1000) / 86400000.0;
  return true;
}

// StrToTime's reading with sep between the fields; false where StrToTime throws.
bool readTime(std::string_view text, char sep, const FormatSettings& fs, double& time) {
  if (readPlainClock(text, sep, fs, time)) return true;
  TimeScanner sc{text};
  int base = sc.marker(fs);
  unsigned hour = 0, minute = 0, second = 0, msec = 0;
  if (!sc.number(hour)) return false;
  if (sc.charIs(sep)) {
    if (!sc.number(minute)) return false;
    if (sc.charIs(sep)) {
      if (!sc.number(second)) return false;
      if (sc.charIs(fs.DecimalSeparator) && !sc.number(msec)) return false;
    }
  }
  if (base < 0) base = sc.marker(fs);
  sc.skipBlanks();
  if (!sc.atEnd()) return false;
  if (base >= 0) {
    if (hour == 0 || hour > 12) return false;
    hour = hour % 12 + static_cast<unsigned>(base);
  }
  if (hour > 23 || minute > 59 || second > 59 || msec > 999) return false;
  const unsigned total = ((hour * 60 + minute) * 60 + second) * 1000 + msec;
  time = static_cast<double>(total) / 86400000.0;
  return true;
}

}  // namespace

double StrToTime(std::string_view text, const FormatSettings& fs) {
  double time = 0;
  if (!readTime(text, fs.TimeSeparator, fs, time)) throwTime(text);
  return time;
}

double strToLogTime(std::string_view text, const FormatSettings& fs) {
  double time = 0;
  if (readTime(text, ':', fs, time)) return time;
  if (fs.TimeSeparator != ':' && readTime(text, fs.TimeSeparator, fs, time)) return time;
  throwTime(text);
}

bool logClockSeconds(std::string_view text, const FormatSettings& fs, std::uint32_t& seconds) {
  // strToLogTime's first reading, with colons, takes such a text by readPlainClock.
  return readPlainSeconds(text, ':', fs, seconds);
}

TimeParts DecodeTime(double time) {
  TimeParts parts;
  if (!std::isfinite(time)) return parts;
  // A negative value counts days backwards but its time of day still runs forwards, so
  // the time is the magnitude of the fraction.
  const double a = std::fabs(time);
  const double fraction = a - std::floor(a);
  auto ms = static_cast<std::uint32_t>(std::llround(fraction * 86400000.0));
  if (ms >= 86400000u) ms -= 86400000u;
  parts.MSec = static_cast<std::uint16_t>(ms % 1000);
  ms /= 1000;
  parts.Sec = static_cast<std::uint16_t>(ms % 60);
  ms /= 60;
  parts.Min = static_cast<std::uint16_t>(ms % 60);
  parts.Hour = static_cast<std::uint16_t>(ms / 60);
  return parts;
}

std::string TimeToStr(double time, const FormatSettings& fs) {
  const TimeParts t = DecodeTime(time);
  const std::string_view f = fs.LongTimeFormat;
  const bool twelve = usesTwelveHours(f);
  const unsigned hour = twelve ? (t.Hour % 12 == 0 ? 12u : t.Hour % 12u) : t.Hour;
  const bool pm = t.Hour >= 12;

  std::string out;
  out.reserve(f.size() + 8);
  std::size_t i = 0;
  const auto runOf = [&](char c) {
    std::size_t n = 0;
    while (i + n < f.size() && lowerAscii(f[i + n]) == c) ++n;
    return n;
  };
  while (i < f.size()) {
    const char c = f[i];
    const char lc = lowerAscii(c);
    if (c == '\'' || c == '"') {
      const std::size_t close = f.find(c, i + 1);
      const std::size_t end = close == std::string_view::npos ? f.size() : close;
      out.append(f.substr(i + 1, end - i - 1));
      i = end == f.size() ? end : end + 1;
    } else if (lc == 'a' && startsWithNoCase(f, i, "ampm")) {
      out += pm ? fs.TimePMString : fs.TimeAMString;
      i += 4;
    } else if (lc == 'a' && startsWithNoCase(f, i, "am/pm")) {
      appendCased(out, pm ? "pm" : "am", f.substr(i, 5));
      i += 5;
    } else if (lc == 'a' && startsWithNoCase(f, i, "a/p")) {
      appendCased(out, pm ? "p" : "a", f.substr(i, 3));
      i += 3;
    } else if (lc == 'h' || lc == 'n' || lc == 'm' || lc == 's') {
      const std::size_t n = runOf(lc) >= 2 ? 2 : 1;
      const unsigned v = lc == 'h' ? hour : (lc == 's' ? t.Sec : t.Min);
      appendNumber(out, v, static_cast<int>(n));
      i += n;
    } else if (lc == 'z') {
      const std::size_t n = runOf('z') >= 3 ? 3 : 1;
      appendNumber(out, t.MSec, n == 3 ? 3 : 1);
      i += n;
    } else if (c == ':') {
      out += fs.TimeSeparator;
      ++i;
    } else {
      out += c;
      ++i;
    }
  }
  return out;
}

bool hoursHaveLeadingZero(std::string_view f) {
  const std::size_t h = findUnquoted(f, [f](std::size_t i) { return lowerAscii(f[i]) == 'h'; });
  return h != std::string_view::npos && h + 1 < f.size() && lowerAscii(f[h + 1]) == 'h';
}

std::string durationText(double time, const FormatSettings& fs) {
  const TimeParts t = DecodeTime(time);
  return durationText(std::uint32_t{t.Hour} * 3600 + std::uint32_t{t.Min} * 60 + t.Sec,
                      fs.TimeSeparator, hoursHaveLeadingZero(fs.LongTimeFormat));
}

std::string durationText(std::uint64_t seconds, char separator, bool hoursLeadingZero) {
  std::string out = std::to_string(seconds / 3600);
  if (hoursLeadingZero && out.size() < 2) out.insert(0, 1, '0');
  out += separator;
  appendNumber(out, static_cast<unsigned>(seconds / 60 % 60), 2);
  out += separator;
  appendNumber(out, static_cast<unsigned>(seconds % 60), 2);
  return out;
}

namespace {

// Appends literal text to a format in quotes, so that letters such as "h" in it are not
// taken for tokens. A lone separator stays ":" so that TimeToStr writes the user's one.
void appendLiteral(std::string& format, std::string_view text, char separator) {
  if (text.empty()) return;
  if (text.size() == 1 && (text[0] == ':' || text[0] == separator)) {
    format += ':';
    return;
  }
  format += '"';
  format += text;
  format += '"';
}

// Assembles a translated format: literal runs are held back until the next token, so
// that the run between the hour and the minute can be taken as the separator.
struct FormatBuilder {
  TimeFormat result;
  std::string literal;
  bool sawHour = false, sawMinute = false;

  void text(std::string_view t) { literal += t; }
  void token(std::string_view t, bool hour, bool minute) {
    if (minute && sawHour && !sawMinute && literal.size() == 1 && result.separator == 0)
      result.separator = literal[0];
    flush();
    result.format += t;
    sawHour = sawHour || hour;
    sawMinute = sawMinute || minute;
  }
  void flush() {
    appendLiteral(result.format, literal, result.separator);
    literal.clear();
  }
};

// The conversions that stand for one field of a time, and the token each becomes.
struct TimeField {
  char conversion;
  std::string_view token;
  bool hour;
  bool minute;
};
constexpr TimeField kTimeFields[] = {{'H', "hh", true, false},    {'I', "hh", true, false},
                                     {'k', "h", true, false},     {'l', "h", true, false},
                                     {'M', "nn", false, true},    {'S', "ss", false, false},
                                     {'p', "ampm", false, false}, {'P', "ampm", false, false}};

void translateStrftime(std::string_view f, std::string_view ampmFormat, bool nested,
                       FormatBuilder& b) {
  for (std::size_t i = 0; i < f.size(); ++i) {
    if (f[i] != '%' || i + 1 >= f.size()) {
      b.text(f.substr(i, 1));
      continue;
    }
    ++i;
    // Padding flags, widths and the E/O modifiers change nothing we render.
    while (i < f.size() &&
           (f[i] == '_' || f[i] == '-' || f[i] == '0' || f[i] == '^' || f[i] == '#' ||
            (f[i] >= '1' && f[i] <= '9') || f[i] == 'E' || f[i] == 'O'))
      ++i;
    if (i >= f.size()) break;
    const auto field = std::find_if(std::begin(kTimeFields), std::end(kTimeFields),
                                    [c = f[i]](const TimeField& t) { return t.conversion == c; });
    if (field != std::end(kTimeFields)) {
      b.token(field->token, field->hour, field->minute);
      continue;
    }
    switch (f[i]) {
      // The composite conversions as the fields they stand for.
      case 'T':
        translateStrftime("%H:%M:%S", {}, true, b);
        break;
      case 'R':
        translateStrftime("%H:%M", {}, true, b);
        break;
      case 'r':
        translateStrftime(!nested && !ampmFormat.empty() ? ampmFormat : "%I:%M:%S %p", {}, true, b);
        break;
      case 'n':
      case 't':
        b.text(" ");
        break;
      case '%':
        b.text("%");
        break;
      default:
        break;  // a date conversion in a time format: nothing to show for a duration
    }
  }
}

}  // namespace

TimeFormat timeFormatFromStrftime(std::string_view format, std::string_view ampmFormat) {
  FormatBuilder b;
  translateStrftime(format, ampmFormat, false, b);
  b.flush();
  return b.result;
}

TimeFormat timeFormatFromPicture(std::string_view picture) {
  FormatBuilder b;
  for (std::size_t i = 0; i < picture.size();) {
    const char c = picture[i];
    if (c == '\'') {
      const std::size_t close = picture.find('\'', i + 1);
      const std::size_t end = close == std::string_view::npos ? picture.size() : close;
      b.text(picture.substr(i + 1, end - i - 1));
      i = end == picture.size() ? end : end + 1;
      continue;
    }
    std::size_t n = 1;
    while (i + n < picture.size() && picture[i + n] == c) ++n;
    const bool two = n >= 2;
    if (c == 'H' || c == 'h') {
      b.token(two ? "hh" : "h", true, false);
    } else if (c == 'm') {
      b.token(two ? "nn" : "n", false, true);
    } else if (c == 's') {
      b.token(two ? "ss" : "s", false, false);
    } else if (c == 't') {
      b.token("ampm", false, false);
    } else {
      b.text(picture.substr(i, n));
    }
    i += n;
  }
  b.flush();
  return b.result;
}

namespace {

// The settings from what the system says; separator is the system's own setting, where
// there is one apart from the time picture.
FormatSettings settingsOf(std::string_view separator, std::string_view decimal, std::string am,
                          std::string pm, const TimeFormat& tf) {
  FormatSettings fs;
  if (separator.size() == 1 && isAsciiPunctuation(separator[0])) fs.TimeSeparator = separator[0];
  if (decimal.size() == 1) fs.DecimalSeparator = decimal[0];
  // Locales on a 24-hour clock often have no markers; the English ones still read.
  if (!am.empty()) fs.TimeAMString = std::move(am);
  if (!pm.empty()) fs.TimePMString = std::move(pm);
  if (!tf.format.empty()) fs.LongTimeFormat = tf.format;
  // Texts between the hours and the minutes such as "時" or " h " are no separator.
  if (isAsciiPunctuation(tf.separator)) fs.TimeSeparator = tf.separator;
  return fs;
}

}  // namespace

#ifdef _WIN32
FormatSettings FormatSettings::fromUserLocale() {
  return fromLocaleName(LOCALE_NAME_USER_DEFAULT);
}

FormatSettings FormatSettings::fromLocaleName(const wchar_t* name) {
  const auto info = [name](LCTYPE type) -> std::string {
    wchar_t wide[128];
    const int n = GetLocaleInfoEx(name, type, wide, 128);
    if (n <= 1) return {};
    // The ANSI code page, like the log text the markers are compared with.
    char narrow[256];
    const int m =
        WideCharToMultiByte(CP_ACP, 0, wide, n - 1, narrow, sizeof narrow, nullptr, nullptr);
    return m > 0 ? std::string(narrow, static_cast<std::size_t>(m)) : std::string();
  };
  return settingsOf(info(LOCALE_STIME), info(LOCALE_SDECIMAL), info(LOCALE_S1159),
                    info(LOCALE_S2359), timeFormatFromPicture(info(LOCALE_STIMEFORMAT)));
}
#else
FormatSettings FormatSettings::fromUserLocale() {
  locale_t loc = newlocale(LC_TIME_MASK | LC_NUMERIC_MASK, "", static_cast<locale_t>(nullptr));
  if (loc == static_cast<locale_t>(nullptr))
    loc = newlocale(LC_TIME_MASK | LC_NUMERIC_MASK, "C", static_cast<locale_t>(nullptr));
  if (loc == static_cast<locale_t>(nullptr)) return {};
  FormatSettings fs = settingsOf(
      {}, nl_langinfo_l(RADIXCHAR, loc), nl_langinfo_l(AM_STR, loc), nl_langinfo_l(PM_STR, loc),
      timeFormatFromStrftime(nl_langinfo_l(T_FMT, loc), nl_langinfo_l(T_FMT_AMPM, loc)));
  freelocale(loc);
  return fs;
}
#endif

}  // namespace karvex
