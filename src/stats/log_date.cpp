#include "stats/log_date.h"

#include <array>
#include <chrono>

namespace karvex {

namespace {

bool isDigit(char c) {
  return c >= '0' && c <= '9';
}

char lower(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

void skipBlanks(std::string_view& text) {
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
}

// Takes `min` to `max` digits from the front of text.
std::optional<int> takeNumber(std::string_view& text, std::size_t min, std::size_t max) {
  std::size_t n = 0;
  int value = 0;
  while (n < text.size() && n < max && isDigit(text[n])) value = value * 10 + (text[n++] - '0');
  if (n < min || (n < text.size() && isDigit(text[n]))) return std::nullopt;
  text.remove_prefix(n);
  return value;
}

std::optional<unsigned> takeMonth(std::string_view& text) {
  static constexpr std::array<std::string_view, 12> kMonths = {
      "jan", "feb", "mar", "apr", "may", "jun", "jul", "aug", "sep", "oct", "nov", "dec"};
  if (text.size() < 3) return std::nullopt;
  for (unsigned m = 0; m < kMonths.size(); ++m) {
    const std::string_view name = kMonths[m];
    if (lower(text[0]) == name[0] && lower(text[1]) == name[1] && lower(text[2]) == name[2]) {
      text.remove_prefix(3);
      return m + 1;
    }
  }
  return std::nullopt;
}

bool takeBlanks(std::string_view& text) {
  if (text.empty() || text.front() != ' ') return false;
  skipBlanks(text);
  return true;
}

std::optional<int> daysOf(int year, unsigned month, unsigned day) {
  const std::chrono::year_month_day date{std::chrono::year{year}, std::chrono::month{month},
                                         std::chrono::day{day}};
  if (!date.ok()) return std::nullopt;
  return static_cast<int>(std::chrono::sys_days{date}.time_since_epoch().count());
}

bool take(std::string_view& text, char c) {
  if (text.empty() || text.front() != c) return false;
  text.remove_prefix(1);
  return true;
}

void appendDigits(std::string& out, unsigned value, int digits) {
  std::string d(static_cast<std::size_t>(digits), '0');
  for (int i = digits - 1; i >= 0; --i, value /= 10)
    d[static_cast<std::size_t>(i)] = static_cast<char>('0' + value % 10);
  out += d;
}

}  // namespace

std::optional<int> parseIsoDate(std::string_view text) {
  skipBlanks(text);
  const auto year = takeNumber(text, 4, 4);
  if (!year || !take(text, '-')) return std::nullopt;
  const auto month = takeNumber(text, 2, 2);
  if (!month || !take(text, '-')) return std::nullopt;
  const auto day = takeNumber(text, 2, 2);
  if (!day) return std::nullopt;
  skipBlanks(text);
  if (!text.empty()) return std::nullopt;
  return daysOf(*year, static_cast<unsigned>(*month), static_cast<unsigned>(*day));
}

std::string isoDate(int days) {
  const std::chrono::year_month_day date{std::chrono::sys_days{std::chrono::days{days}}};
  std::string out;
  appendDigits(out, static_cast<unsigned>(static_cast<int>(date.year())), 4);
  out += '-';
  appendDigits(out, static_cast<unsigned>(date.month()), 2);
  out += '-';
  appendDigits(out, static_cast<unsigned>(date.day()), 2);
  return out;
}

std::optional<std::string> isoStart(std::string_view logDate, std::string_view clockTime) {
  const auto days = parseLogDate(logDate);
  if (!days) return std::nullopt;
  std::string_view t = clockTime;
  const auto h = takeNumber(t, 2, 2);
  if (!h || *h > 23 || !take(t, ':')) return std::nullopt;
  const auto m = takeNumber(t, 2, 2);
  if (!m || *m > 59 || !take(t, ':')) return std::nullopt;
  const auto s = takeNumber(t, 2, 2);
  if (!s || *s > 59 || !t.empty()) return std::nullopt;
  return isoDate(*days) + "T" + std::string(clockTime);
}

std::optional<int> parseLogDate(std::string_view text) {
  skipBlanks(text);
  const auto day = takeNumber(text, 1, 2);
  if (!day || !takeBlanks(text)) return std::nullopt;
  const auto month = takeMonth(text);
  if (!month || !takeBlanks(text)) return std::nullopt;
  const auto year = takeNumber(text, 4, 4);
  if (!year) return std::nullopt;
  skipBlanks(text);
  if (!text.empty()) return std::nullopt;
  return daysOf(*year, *month, static_cast<unsigned>(*day));
}

}  // namespace karvex
