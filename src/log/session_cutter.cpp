#include "log/session_cutter.h"

#include <bit>
#include <cstdint>
#include <cstring>

#include "log/byte_scan.h"
#include "log/line_keywords.h"

namespace karvex {

namespace {

constexpr std::string_view CompletedMarker = "Session completed successfully";
constexpr std::string_view AbortedMarker = "Session aborted";
constexpr std::size_t npos = std::string_view::npos;

// Both markers begin with "Session ": a marker may start where an "S" has a blank seven
// bytes on.
constexpr std::size_t MarkerGap = 7;
// The scan looks at 64 positions at a time and reads this many bytes from the first.
constexpr std::size_t ScanReach = 64 + MarkerGap;

// What the scan looks for at 64 positions, as bits 0 to 63. Markers and keyword
// candidates share a mask: a marker begins with "S", a keyword candidate never does.
struct Hits {
  std::uint64_t lineFeed = 0;
  std::uint64_t zero = 0;
  std::uint64_t markerOrKeyword = 0;
};

// The hits of the positions at to at + 63; reads at[0] to at[ScanReach - 1].
Hits hits64(const char* at, bool wantKeywords) {
  Hits h;
#if defined(__SSE2__)
  const auto bits = [](__m128i v) {
    return static_cast<std::uint64_t>(static_cast<std::uint32_t>(_mm_movemask_epi8(v)));
  };
  const auto is = [](__m128i v, char c) { return _mm_cmpeq_epi8(v, _mm_set1_epi8(c)); };
  __m128i here[4];
  for (int k = 0; k < 4; ++k) {
    const char* const p = at + std::ptrdiff_t{16} * k;
    const int shift = 16 * k;
    here[k] = load16(p);
    h.lineFeed |= bits(is(here[k], '\n')) << shift;
    __m128i rare = _mm_and_si128(is(here[k], 'S'), is(load16(p + MarkerGap), ' '));
    if (wantKeywords)
      rare =
          _mm_or_si128(rare, keywordCandidateBytes16(here[k], load16(p + 1), load16(p + 3), true));
    h.markerOrKeyword |= bits(rare) << shift;
  }
  // Zero bytes are rare: one test for all 64, by their least byte.
  const __m128i least =
      _mm_min_epu8(_mm_min_epu8(here[0], here[1]), _mm_min_epu8(here[2], here[3]));
  if (_mm_movemask_epi8(is(least, '\0')) != 0)
    for (int k = 0; k < 4; ++k) h.zero |= bits(is(here[k], '\0')) << (16 * k);
#else
  for (int i = 0; i < 64; ++i) {
    const std::uint64_t bit = std::uint64_t{1} << i;
    if (at[i] == '\n') h.lineFeed |= bit;
    if (at[i] == '\0') h.zero |= bit;
    if ((at[i] == 'S' && at[i + MarkerGap] == ' ') ||
        (wantKeywords && isKeywordCandidate(at[i], at[i + 1], at[i + 3])))
      h.markerOrKeyword |= bit;
  }
#endif
  return h;
}

// One scan of a session's bytes for its zero bytes, markers, line feeds and keyword
// candidates together, 64 positions at a time, each kind taken in the order in which one
// decides about another.
class Cutter {
 public:
  Cutter(std::string_view bytes, std::vector<std::string_view>& lines,
         std::vector<const char*>* candidates)
      : b_(bytes.data()), n_(bytes.size()), lines_(lines), candidates_(candidates) {}

  SessionCut cut() {
    std::size_t p = 0;
    for (; p + ScanReach <= n_; p += 64)
      if (batch(hits64(b_ + p, candidates_ != nullptr), p)) return finish();
    if (p < n_) {
      // The last positions, from a copy padded with a byte that is nothing the scan looks
      // for, so that no read goes past the session.
      char tail[ScanReach + 64];
      std::memset(tail, 1, sizeof tail);
      std::memcpy(tail, b_ + p, n_ - p);
      for (std::size_t q = 0; p + q < n_; q += 64)
        if (batch(hits64(tail + q, candidates_ != nullptr), p + q)) return finish();
    }
    return finish();
  }

 private:
  // The hits of the positions base to base + 63; true once a marker decided the end.
  bool batch(const Hits& h, std::size_t base) {
    if ((h.lineFeed | h.zero | h.markerOrKeyword) == 0) return false;
    if (h.zero != 0 && zeroAt_ == npos) zeroAt_ = base + std::countr_zero(h.zero);
    // Markers count before the first zero byte only. The first completion decides unless
    // an abort came before it: the first marker of either kind decides. Candidates after it
    // are of no line.
    for (std::uint64_t m = h.markerOrKeyword; m != 0 && end_ == npos; m &= m - 1) {
      const std::size_t s = base + std::countr_zero(m);
      if (b_[s] != 'S') {
        candidates_->push_back(b_ + s);
      } else if (s < zeroAt_) {
        if (isAt(s, CompletedMarker)) {
          end_ = s;
        } else if (isAt(s, AbortedMarker)) {
          end_ = s;
          failed_ = true;
        }
      }
    }
    // Line feeds are looked for at indices 1 to e - 2. A line feed right after the one
    // that ended a line ends an empty line, so that an LF log cuts like the same log with
    // CR LF (with CR LF ends that byte is never a line feed).
    const std::size_t limit = end_ != npos ? end_ : n_;  // line feeds before limit - 1
    for (std::uint64_t f = h.lineFeed; f != 0; f &= f - 1) {
      const std::size_t q = base + std::countr_zero(f);
      if (q + 1 >= limit) break;
      if (q == 0) continue;
      addLine(start_, q + 1);
      start_ = q + 1;
    }
    if (end_ == npos) return false;
    // A line feed at the end of the batch before, right before the marker, ends no line.
    if (start_ >= end_ && !lines_.empty()) {
      start_ = static_cast<std::size_t>(lines_.back().data() - b_);
      lines_.pop_back();
    }
    return true;
  }

  bool isAt(std::size_t s, std::string_view marker) const {
    return n_ - s >= marker.size() && std::memcmp(b_ + s, marker.data(), marker.size()) == 0;
  }

  // [from, to); a line that reaches the first zero byte stops at a zero byte within it.
  void addLine(std::size_t from, std::size_t to) {
    if (zeroAt_ != npos && to > zeroAt_ && from < to) {
      const void* zero = std::memchr(b_ + from, '\0', to - from);
      if (zero != nullptr) to = static_cast<std::size_t>(static_cast<const char*>(zero) - b_);
    }
    lines_.emplace_back(b_ + from, to > from ? to - from : 0);
  }

  SessionCut finish() {
    SessionCut cut;
    cut.failed = failed_ || end_ == npos;
    cut.end = end_ != npos ? end_ : n_;
    // The last line runs to e - 2; empty when it starts past that.
    const std::size_t e = cut.end;
    addLine(start_, e >= 1 && e - 1 > start_ ? e - 1 : start_);
    return cut;
  }

  const char* const b_;
  const std::size_t n_;
  std::vector<std::string_view>& lines_;
  std::vector<const char*>* const candidates_;
  std::size_t zeroAt_ = npos;  // the first zero byte, once the scan has passed it
  std::size_t end_ = npos;     // the deciding marker
  bool failed_ = false;
  std::size_t start_ = 0;  // where the next line begins
};

}  // namespace

SessionCut cutSession(std::string_view bytes, std::vector<std::string_view>& lines,
                      std::vector<const char*>* keywordCandidates) {
  lines.clear();
  if (keywordCandidates != nullptr) keywordCandidates->clear();
  return Cutter(bytes, lines, keywordCandidates).cut();
}

}  // namespace karvex
