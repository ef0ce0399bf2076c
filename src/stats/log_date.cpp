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

}  // namespace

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
  const std::chrono::year_month_day date{std::chrono::year{*year}, std::chrono::month{*month},
                                         std::chrono::day{static_cast<unsigned>(*day)}};
  if (!date.ok()) return std::nullopt;
  return static_cast<int>(std::chrono::sys_days{date}.time_since_epoch().count());
}

}  // namespace karvex
