#pragma once
// Which sessions the report prints or sums: failed ones only, those whose shown address
// contains a text, those within a range of dates.

#include <QString>
#include <optional>

#include "log/session_record.h"
#include "report/text_decoder.h"

namespace karvex::report {

struct SessionFilter {
  bool failedOnly = false;
  QString addressPart;       // empty: any address; else contained, case-insensitive
  std::optional<int> since;  // days since 1 Jan 1970, inclusive
  std::optional<int> until;

  bool any() const { return failedOnly || !addressPart.isEmpty() || since || until; }
  // A session whose date cannot be read is left out once a date bound is given.
  bool matches(const TRec& rec, TextDecoder& decoder) const;
};

}  // namespace karvex::report
