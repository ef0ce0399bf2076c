#include "log/session_cutter.h"

#include <bit>
#include <cstdint>
#include <cstring>

#include "log/byte_scan.h"
#include "log/line_keywords.h"

// Where the processor has 32-byte vectors the scan uses them, chosen at run time. GCC's
// only (its target pragma), and not on Windows, whose compilers do not align 32-byte
// vectors kept on the stack: there the 16-byte scan stays the one.
#if defined(__GNUC__) && !defined(__clang__) && defined(__x86_64__) && !defined(_WIN32)
#define KARVEX_SCAN_AVX2 1
#include <immintrin.h>
#else
#define KARVEX_SCAN_AVX2 0
#endif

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

#define KARVEX_CUT_AVX2 0
namespace plain {
#include "log/session_cutter_scan.inc"
}  // namespace plain
#undef KARVEX_CUT_AVX2

#if KARVEX_SCAN_AVX2
#pragma GCC push_options
#pragma GCC target("avx2")
#define KARVEX_CUT_AVX2 1
namespace avx2 {
#include "log/session_cutter_scan.inc"
}  // namespace avx2
#undef KARVEX_CUT_AVX2
#pragma GCC pop_options

bool hasAvx2() {
  static const bool has = __builtin_cpu_supports("avx2") != 0;
  return has;
}
#endif

}  // namespace

SessionCut cutSession(std::string_view bytes, std::vector<std::string_view>& lines,
                      std::vector<const char*>* keywordCandidates, CutScan scan) {
  lines.clear();
  if (keywordCandidates != nullptr) keywordCandidates->clear();
#if KARVEX_SCAN_AVX2
  if (scan == CutScan::Best && hasAvx2()) return avx2::cut(bytes, lines, keywordCandidates);
#else
  (void)scan;
#endif
  return plain::cut(bytes, lines, keywordCandidates);
}

}  // namespace karvex
