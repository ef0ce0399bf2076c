#pragma once
// The dates the log writes at the head of a session, such as "21 Dec 2026".

#include <optional>
#include <string>
#include <string_view>

namespace karvex {

// Days since 1 Jan 1970 of a date written as the log writes it: the day (one or two
// digits), the month's English three-letter name in any case, the four-digit year,
// separated by blanks; blanks around it are allowed. Nothing for a text that is not a
// date of the calendar ("31 Feb 2026", "2026-12-21", "").
std::optional<int> parseLogDate(std::string_view text);

// Days since 1 Jan 1970 of an ISO 8601 calendar date, "2026-12-21" (blanks around it
// allowed); nothing for anything else.
std::optional<int> parseIsoDate(std::string_view text);

// The ISO 8601 form of a day since 1 Jan 1970: "2026-12-21".
std::string isoDate(int days);

// The ISO 8601 date and time of a session, "2026-12-21T09:12:04", from the log's date and
// clock time ("21 Dec 2026", "09:12:04"); nothing when either cannot be read.
std::optional<std::string> isoStart(std::string_view logDate, std::string_view clockTime);

}  // namespace karvex
