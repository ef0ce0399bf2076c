#include "report/grid_texts.h"

namespace karvex::report {

const std::array<const char*, 10>& gridHeadings() {
  static const std::array<const char*, 10> headings{
      "A", "P", "Дата", "Время", "Адрес", "Длительность", "R", "S", "R CPS", "S CPS"};
  return headings;
}

std::string shownAddress(const TRec& rec) {
  const bool passwordSuccessful = !rec.Failed && rec.PwdProtected;
  if (rec.Address.empty() && !passwordSuccessful) return "Unknown";
  return rec.Address;
}

GridRow gridRow(const TRec& rec) {
  GridRow row;
  row[0] = rec.Failed ? "F" : "";
  row[1] = rec.PwdProtected ? "P" : "";
  row[2] = rec.Date.view();
  row[3] = rec.Time.view();
  row[4] = shownAddress(rec);
  row[5] = rec.Duration.view();
  if (rec.RecvCount != 0) row[6] = std::to_string(rec.RecvCount);
  if (rec.SentCount != 0) row[7] = std::to_string(rec.SentCount);
  // A password-protected successful row has stored texts, written only when the session
  // has transfer records; the grid draws the other kinds from the counts alone.
  const bool passwordSuccessful = !rec.Failed && rec.PwdProtected;
  const bool speeds = !passwordSuccessful || (rec.Files && !rec.Files->empty());
  if (speeds && rec.RecvCount != 0) row[8] = std::to_string(rec.RecvCps);
  if (speeds && rec.SentCount != 0) row[9] = std::to_string(rec.SentCps);
  return row;
}

}  // namespace karvex::report
