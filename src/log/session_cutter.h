#pragma once
// Decides whether a session failed, where its useful text ends, and cuts it into the
// lines the parser reads.

#include <cstddef>
#include <string_view>
#include <vector>

namespace karvex {

struct SessionCut {
  bool failed = false;
  std::size_t end = 0;  // e: start of the deciding marker, or the count of bytes read
};

// bytes: what was read for one session (it may be shorter than the indexed range).
// Fills lines (cleared first) with views into bytes; every line but the last keeps its
// line end, and each line stops at a zero byte within it.
// With keywordCandidates (cleared first), the same scan also gathers, in increasing
// order, where in the lines a keyword may begin, as keywordsAt takes them.
// scan: the widest vectors the processor has (Best), or the 16-byte scan of every build
// (Sse2, for the tests of one against the other); both cut the same.
enum class CutScan { Best, Sse2 };
SessionCut cutSession(std::string_view bytes, std::vector<std::string_view>& lines,
                      std::vector<const char*>* keywordCandidates = nullptr,
                      CutScan scan = CutScan::Best);

}  // namespace karvex
