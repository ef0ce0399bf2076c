#pragma once
// Where the keywords of a session's grammar first stand in a line. The parser asks this
// of every line of every session, so it is the one place where the load's speed is won
// or lost: one pass over the line in 16-byte steps instead of a search per keyword, or,
// in a load, no pass of its own at all: the cutter's scan of the session gives the
// candidates (keywordCandidates16) and keywordsAt tells them apart.

#include <cstddef>
#include <cstdint>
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
// isKeywordCandidate for sixteen positions: here, one and three are the bytes at them, one
// and three on; the password's candidates only when wantPassword is set.
inline std::uint32_t keywordCandidates16(__m128i here, __m128i one, __m128i three,
                                         bool wantPassword) {
  const auto is = [](__m128i v, char c) { return _mm_cmpeq_epi8(v, _mm_set1_epi8(c)); };
  const __m128i pair = _mm_or_si128(_mm_or_si128(_mm_and_si128(is(one, ' '), is(three, 'A')),
                                                 _mm_and_si128(is(one, 'R'), is(three, 'c'))),
                                    _mm_and_si128(is(one, 'S'), is(three, 'n')));
  __m128i hit = _mm_and_si128(is(here, ' '), pair);
  if (wantPassword) hit = _mm_or_si128(hit, _mm_and_si128(is(here, 'P'), is(three, 's')));
  return static_cast<std::uint32_t>(_mm_movemask_epi8(hit));
}
#endif

// The keywords of a line from candidates found beforehand: candidates holds, in increasing
// order, every position p of the session's text where isKeywordCandidate holds for the
// bytes at p, p + 1 and p + 3, at least for every p in the line with p + 3 before its end
// (others are passed over). next is the first candidate not yet passed: it moves on from
// line to line, which must come in order. Gives what findKeywords gives.
LineKeywords keywordsAt(std::string_view line, const std::vector<const char*>& candidates,
                        std::size_t& next, bool wantPassword);

}  // namespace karvex
