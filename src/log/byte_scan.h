#pragma once
// Finding bytes in a session's text sixteen at a time. The cutter looks for every line
// feed and every "Session " of a session, the parser for its keywords in every line; a
// call of memchr per hit, or a branch per sixteen bytes, costs more than the scan itself
// on lines of some 50 bytes, so the hits of 64 positions are gathered before any is used.

#include <bit>
#include <cstddef>
#include <cstdint>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace karvex {

#if defined(__SSE2__)
inline __m128i load16(const char* at) {
  return _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
}

// Calls stop(i) for each hit i in [from, to), in increasing order, until it returns true;
// returns whether it did. hits16(at) gives the hits of positions at to at + 15 as bits 0
// to 15, and is called only with from <= at <= to - 16; to - from must be at least 16.
template <typename Hits16, typename Stop>
bool forEachHit(std::size_t from, std::size_t to, Hits16 hits16, Stop stop) {
  std::size_t i = from;
  while (i < to) {
    const std::size_t base = i;
    std::uint64_t hits = 0;
    for (int step = 0; step < 4 && i < to; ++step) {
      if (i + 16 <= to) {
        hits |= std::uint64_t{hits16(i)} << (i - base);
        i += 16;
      } else {  // the last sixteen positions, those already seen shifted out
        const std::size_t last = to - 16;
        hits |= std::uint64_t{hits16(last) >> (i - last)} << (i - base);
        i = to;
      }
    }
    for (; hits != 0; hits &= hits - 1)
      if (stop(base + static_cast<std::size_t>(std::countr_zero(hits)))) return true;
  }
  return false;
}
#endif

// Calls stop(i) for each i in [from, to), in increasing order, where b[i] == first and
// b[i + gap] == second, until it returns true; returns whether it did. Reads only
// b[from] to b[to + gap - 1].
template <typename Stop>
bool scanPairs(const char* b, std::size_t from, std::size_t to, char first, std::size_t gap,
               char second, Stop stop) {
  if (to <= from) return false;
#if defined(__SSE2__)
  if (to - from >= 16) {
    const __m128i one = _mm_set1_epi8(first);
    const __m128i two = _mm_set1_epi8(second);
    const auto hits16 = [&](std::size_t at) {
      return static_cast<std::uint32_t>(_mm_movemask_epi8(_mm_and_si128(
          _mm_cmpeq_epi8(load16(b + at), one), _mm_cmpeq_epi8(load16(b + at + gap), two))));
    };
    return forEachHit(from, to, hits16, stop);
  }
#endif
  for (std::size_t i = from; i < to; ++i)
    if (b[i] == first && b[i + gap] == second && stop(i)) return true;
  return false;
}

}  // namespace karvex
