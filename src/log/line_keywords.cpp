#include "log/line_keywords.h"

#include <cstring>

#include "log/byte_scan.h"

namespace karvex {

LineKeywords findKeywords(std::string_view line, bool wantPassword) {
  LineKeywords k;
  const char* const b = line.data();
  const std::size_t n = line.size();
#if defined(__SSE2__)
  const auto candidates = [&](std::size_t at) {
    return keywordCandidates16(load16(b + at), load16(b + at + 1), load16(b + at + 3),
                               wantPassword);
  };
  // Candidates come in increasing order, so the first match of each keyword wins.
  if (n >= 19) {
    forEachHit(0, n - 3, candidates, [&](std::size_t at) {
      keywords::checkCandidate(line, at, wantPassword, k);
      return false;
    });
    return k;
  }
#endif
  for (std::size_t i = 0; i + 3 < n; ++i)
    if (isKeywordCandidate(b[i], b[i + 1], b[i + 3]) && (wantPassword || b[i] != 'P'))
      keywords::checkCandidate(line, i, wantPassword, k);
  return k;
}

}  // namespace karvex
