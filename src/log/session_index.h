#pragma once
// Finds the sessions of a log: every caret (0x5E) starts one, wherever it stands.

#include <cstddef>
#include <vector>

#include "log/session_record.h"

namespace karvex {

class TFileStream;

// Appends the offset of every session mark, in file order, then the end offset (the
// number of bytes read). An empty file appends nothing; a file without a mark appends
// only the end offset. Scans front to back in large blocks and stops at the first read
// that comes back short, so text appended during the scan is left for the next load.
void indexSessions(TFileStream& file, std::vector<Offset>& offsets);

// N, the number of sessions that offsets describe.
inline std::size_t sessionCount(const std::vector<Offset>& offsets) {
  return offsets.empty() ? 0 : offsets.size() - 1;
}

}  // namespace karvex
