#pragma once
// Which sessions are printed or summed: failed ones only, those whose shown address
// contains a text, those within a range of dates.

#include <optional>
#include <string>

#include "log/session_record.h"
#include "text/text_decoder.h"

namespace karvex::text {

struct SessionFilter {
  bool failedOnly = false;
  std::string addressPart;   // UTF-8; empty: any address; else contained, case-insensitive
  std::optional<int> since;  // days since 1 Jan 1970, inclusive
  std::optional<int> until;

  bool any() const { return failedOnly || !addressPart.empty() || since || until; }
  // A session whose date cannot be read is left out once a date bound is given.
  bool matches(const TRec& rec, TextDecoder& decoder) const;
};

}  // namespace karvex::text
