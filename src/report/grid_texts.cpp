#include "report/grid_texts.h"

namespace karvex::report {

const std::array<const char*, 10>& gridHeadings() {
  static const std::array<const char*, 10> headings{
      "A", "P", "Дата", "Время", "Адрес", "Длительность", "R", "S", "R CPS", "S CPS"};
  return headings;
}

GridRow gridRow(const TRec& rec) {
  // A password-protected successful row has stored texts, written only when the session
  // has transfer records; the grid draws the other kinds from the counts alone.
  const bool passwordSuccessful = !rec.Failed && rec.PwdProtected;
  const bool speeds = !passwordSuccessful || !rec.files().empty();
  const auto count = [](std::int64_t n, bool shown) {
    return shown ? std::to_string(n) : std::string();
  };
  return {rec.Failed ? "F" : "",
          rec.PwdProtected ? "P" : "",
          std::string(rec.Date.view()),
          std::string(rec.Time.view()),
          std::string(shownAddress(rec)),
          rec.duration(),
          count(rec.RecvCount, rec.RecvCount != 0),
          count(rec.SentCount, rec.SentCount != 0),
          count(rec.RecvCps, speeds && rec.RecvCount != 0),
          count(rec.SentCps, speeds && rec.SentCount != 0)};
}

}  // namespace karvex::report
