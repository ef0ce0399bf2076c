#include "log/line_keywords.h"

#include <cstring>

#include "log/byte_scan.h"

namespace karvex {

namespace {

constexpr std::size_t npos = std::string_view::npos;

// The words are constants, so the comparison compiles to a few loads, not a call.
bool startsAt(std::string_view line, std::size_t i, std::string_view word) {
  return line.size() - i >= word.size() &&
         std::memcmp(line.data() + i, word.data(), word.size()) == 0;
}

void first(std::size_t& found, std::string_view line, std::size_t i, std::string_view word) {
  if (found == npos && startsAt(line, i, word)) found = i;
}

// i + 3 < line.size().
void checkCandidate(std::string_view line, std::size_t i, bool wantPassword, LineKeywords& k) {
  const char* const b = line.data();
  if (b[i] == 'P') {
    if (wantPassword) first(k.password, line, i, PasswordKeyword);
    return;
  }
  switch (b[i + 1]) {
    case ' ':
      first(k.address, line, i, AddressKeyword);
      break;
    case 'R':
      first(k.receiving, line, i, ReceivingKeyword);
      first(k.received, line, i, ReceivedKeyword);
      break;
    case 'S':
      first(k.sending, line, i, SendingKeyword);
      first(k.sent, line, i, SentKeyword);
      break;
    default:
      break;
  }
}

}  // namespace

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
      checkCandidate(line, at, wantPassword, k);
      return false;
    });
    return k;
  }
#endif
  for (std::size_t i = 0; i + 3 < n; ++i)
    if (isKeywordCandidate(b[i], b[i + 1], b[i + 3]) && (wantPassword || b[i] != 'P'))
      checkCandidate(line, i, wantPassword, k);
  return k;
}

LineKeywords keywordsAt(std::string_view line, const std::vector<const char*>& candidates,
                        std::size_t& next, bool wantPassword) {
  LineKeywords k;
  const char* const b = line.data();
  const std::size_t count = candidates.size();
  while (next < count && candidates[next] < b) ++next;
  if (line.size() < 4) return k;
  const char* const last = b + (line.size() - 4);  // the last position with three bytes after it
  for (; next < count && candidates[next] <= last; ++next)
    checkCandidate(line, static_cast<std::size_t>(candidates[next] - b), wantPassword, k);
  return k;
}

}  // namespace karvex
