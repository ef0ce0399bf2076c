#pragma once
// The dates the log writes at the head of a session, such as "21 Dec 2026".

#include <optional>
#include <string_view>

namespace karvex {

// Days since 1 Jan 1970 of a date written as the log writes it: the day (one or two
// digits), the month's English three-letter name in any case, the four-digit year,
// separated by blanks; blanks around it are allowed. Nothing for a text that is not a
// date of the calendar ("31 Feb 2026", "2026-12-21", "").
std::optional<int> parseLogDate(std::string_view text);

}  // namespace karvex
