#include "log/session_record.h"

#include <algorithm>

#include "platform/convert.h"

namespace karvex {

std::string TRec::duration() const {
  if (!hasDuration_) return {};
  return durationText(DurationSeconds, separator_, hoursLeadingZero_);
}

bool operator==(const TRec& a, const TRec& b) {
  return a.Failed == b.Failed && a.PwdProtected == b.PwdProtected && a.parsed_ == b.parsed_ &&
         a.duration() == b.duration() && a.Date.view() == b.Date.view() &&
         a.Time.view() == b.Time.view() && a.RecvCount == b.RecvCount &&
         a.SentCount == b.SentCount && a.DurationSeconds == b.DurationSeconds &&
         a.RecvCps == b.RecvCps && a.SentCps == b.SentCps && a.address() == b.address() &&
         std::ranges::equal(a.files(), b.files());
}

}  // namespace karvex
