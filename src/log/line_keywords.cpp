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

// Every keyword but the password one begins with a blank; the bytes one and three after
// it tell which can start there: a blank and "A" the address, "R" and "c" a receiving or
// received file, "S" and "n" a sending or sent one. "P" and "s" may start the password
// keyword, looked for while it is wanted. i + 3 < line.size().
bool isCandidate(const char* b, std::size_t i, bool wantPassword) {
  const char one = b[i + 1], three = b[i + 3];
  if (b[i] == ' ')
    return (one == ' ' && three == 'A') || (one == 'R' && three == 'c') ||
           (one == 'S' && three == 'n');
  return wantPassword && b[i] == 'P' && three == 's';
}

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
  std::size_t i = 0;
#if defined(__SSE2__)
  const auto bytes = [](char c) { return _mm_set1_epi8(c); };
  const auto equal = [](__m128i v, __m128i c) { return _mm_cmpeq_epi8(v, c); };
  const __m128i blank = bytes(' '), capitalA = bytes('A'), capitalR = bytes('R'),
                capitalS = bytes('S'), capitalP = bytes('P'), smallC = bytes('c'),
                smallN = bytes('n'), smallS = bytes('s');
  const auto candidates = [&](std::size_t at) {
    const __m128i here = load16(b + at), one = load16(b + at + 1), three = load16(b + at + 3);
    const __m128i pair =
        _mm_or_si128(_mm_or_si128(_mm_and_si128(equal(one, blank), equal(three, capitalA)),
                                  _mm_and_si128(equal(one, capitalR), equal(three, smallC))),
                     _mm_and_si128(equal(one, capitalS), equal(three, smallN)));
    __m128i hit = _mm_and_si128(equal(here, blank), pair);
    if (wantPassword)
      hit = _mm_or_si128(hit, _mm_and_si128(equal(here, capitalP), equal(three, smallS)));
    return static_cast<std::uint32_t>(_mm_movemask_epi8(hit));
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
  for (; i + 3 < n; ++i)
    if (isCandidate(b, i, wantPassword)) checkCandidate(line, i, wantPassword, k);
  return k;
}

}  // namespace karvex
