#pragma once
// Where the keywords of a session's grammar first stand in a line. The parser asks this
// of every line of every session, so it is the one place where the load's speed is won
// or lost: one pass over the line in 16-byte steps instead of a search per keyword, or,
// in a load, no pass of its own at all: the cutter's scan of the session gives the
// candidates (keywordCandidates16) and keywordsAt tells them apart.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace karvex {

constexpr std::string_view AddressKeyword = "   Address :";
constexpr std::string_view PasswordKeyword = "Password-protected";
constexpr std::string_view ReceivingKeyword = " Receiving ";
constexpr std::string_view SendingKeyword = " Sending ";
constexpr std::string_view ReceivedKeyword = " Received ";
constexpr std::string_view SentKeyword = " Sent";

// The first offset of each keyword in a line (npos when absent).
struct LineKeywords {
  static constexpr std::size_t npos = std::string_view::npos;
  std::size_t address = npos;
  std::size_t password = npos;
  std::size_t receiving = npos;
  std::size_t sending = npos;
  std::size_t received = npos;
  std::size_t sent = npos;
};

// The password keyword is looked for only when wantPassword is set (it stays npos
// otherwise): a session needs it once.
LineKeywords findKeywords(std::string_view line, bool wantPassword);

// Every keyword but the password one begins with a blank; the bytes one and three after
// it tell which can start there: a blank and "A" the address, "R" and "c" a receiving or
// received file, "S" and "n" a sending or sent one. "P" and "s" may start the password
// keyword. Nearly every candidate is a keyword.
inline bool isKeywordCandidate(char here, char one, char three) {
  if (here == ' ')
    return (one == ' ' && three == 'A') || (one == 'R' && three == 'c') ||
           (one == 'S' && three == 'n');
  return here == 'P' && three == 's';
}

#if defined(__SSE2__)
// isKeywordCandidate for sixteen positions, as bytes of all ones: here, one and three are
// the bytes at them, one and three on; the password's candidates only when wantPassword is
// set.
inline __m128i keywordCandidateBytes16(__m128i here, __m128i one, __m128i three,
                                       bool wantPassword) {
  const auto is = [](__m128i v, char c) { return _mm_cmpeq_epi8(v, _mm_set1_epi8(c)); };
  const __m128i pair = _mm_or_si128(_mm_or_si128(_mm_and_si128(is(one, ' '), is(three, 'A')),
                                                 _mm_and_si128(is(one, 'R'), is(three, 'c'))),
                                    _mm_and_si128(is(one, 'S'), is(three, 'n')));
  __m128i hit = _mm_and_si128(is(here, ' '), pair);
  if (wantPassword) hit = _mm_or_si128(hit, _mm_and_si128(is(here, 'P'), is(three, 's')));
  return hit;
}

// The same as bits 0 to 15.
inline std::uint32_t keywordCandidates16(__m128i here, __m128i one, __m128i three,
                                         bool wantPassword) {
  return static_cast<std::uint32_t>(
      _mm_movemask_epi8(keywordCandidateBytes16(here, one, three, wantPassword)));
}
#endif

namespace keywords {

// Sets the first offset of a keyword that starts at candidate i of line (i + 3 < its size).
inline void checkCandidate(std::string_view line, std::size_t i, bool wantPassword,
                           LineKeywords& k) {
  // The words are constants, so each comparison compiles to a few loads, not a call.
  const auto first = [&](std::size_t& found, std::string_view word) {
    if (found == LineKeywords::npos && line.size() - i >= word.size() &&
        std::memcmp(line.data() + i, word.data(), word.size()) == 0)
      found = i;
  };
  if (line[i] == 'P') {
    if (wantPassword) first(k.password, PasswordKeyword);
    return;
  }
  switch (line[i + 1]) {
    case ' ':
      first(k.address, AddressKeyword);
      break;
    case 'R':
      first(k.receiving, ReceivingKeyword);
      first(k.received, ReceivedKeyword);
      break;
    case 'S':
      first(k.sending, SendingKeyword);
      first(k.sent, SentKeyword);
      break;
    default:
      break;
  }
}

}  // namespace keywords

// The keywords of a line from candidates found beforehand: candidates holds, in increasing
// order, every position p of the session's text where isKeywordCandidate holds for the
// bytes at p, p + 1 and p + 3, at least for every p in the line with p + 3 before its end
// (others are passed over). next is the first candidate not yet passed: it moves on from
// line to line, which must come in order. Gives what findKeywords gives.
inline LineKeywords keywordsAt(std::string_view line, const std::vector<const char*>& candidates,
                               std::size_t& next, bool wantPassword) {
  LineKeywords k;
  const char* const b = line.data();
  const std::size_t count = candidates.size();
  while (next < count && candidates[next] < b) ++next;
  if (line.size() < 4) return k;
  const char* const last = b + (line.size() - 4);  // the last position with three bytes after it
  for (; next < count && candidates[next] <= last; ++next)
    keywords::checkCandidate(line, static_cast<std::size_t>(candidates[next] - b), wantPassword, k);
  return k;
}

}  // namespace karvex
