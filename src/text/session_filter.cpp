#include "text/session_filter.h"

#include <QString>

#include "stats/log_date.h"
#include "stats/session_stats.h"

namespace karvex::text {

bool SessionFilter::matches(const TRec& rec, TextDecoder& decoder) const {
  if (failedOnly && !rec.Failed) return false;
  if (since || until) {
    const std::optional<int> day = parseLogDate(rec.Date.view());
    if (!day || (since && *day < *since) || (until && *day > *until)) return false;
  }
  // Compared as decoded text, so that case folds for the code page's letters too.
  if (!addressPart.empty() && !decoder.decode(shownAddress(rec))
                                   .contains(QString::fromUtf8(addressPart), Qt::CaseInsensitive))
    return false;
  return true;
}

}  // namespace karvex::text
