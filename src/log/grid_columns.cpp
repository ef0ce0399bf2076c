#include "log/grid_columns.h"

#include <cstdint>

namespace karvex {

bool hasStoredTexts(const TRec& rec) {
  return !rec.Failed && rec.PwdProtected;
}

std::string_view shownAddress(const TRec& rec) {
  if (rec.address().empty() && !hasStoredTexts(rec)) return "Unknown";
  return rec.address();
}

std::string gridCell(const TRec& rec, std::size_t column) {
  const auto count = [](std::uint32_t n) { return n != 0 ? std::to_string(n) : std::string(); };
  const bool speeds = !hasStoredTexts(rec) || !rec.files().empty();
  const auto speed = [speeds](std::uint32_t n, std::int64_t cps) {
    return speeds && n != 0 ? std::to_string(cps) : std::string();
  };
  switch (column) {
    case ColFailed:
      return rec.Failed ? "F" : "";
    case ColPassword:
      return rec.PwdProtected ? "P" : "";
    case ColDate:
      return std::string(rec.Date.view());
    case ColTime:
      return std::string(rec.Time.view());
    case ColAddress:
      return std::string(shownAddress(rec));
    case ColDuration:
      return rec.duration();
    case ColReceived:
      return count(rec.RecvCount);
    case ColSent:
      return count(rec.SentCount);
    case ColReceivedCps:
      return speed(rec.RecvCount, rec.RecvCps);
    case ColSentCps:
      return speed(rec.SentCount, rec.SentCps);
    default:
      return {};
  }
}

GridRow gridRow(const TRec& rec) {
  GridRow row;
  for (std::size_t c = 0; c < kGridColumns; ++c) row[c] = gridCell(rec, c);
  return row;
}

}  // namespace karvex
