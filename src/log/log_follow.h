#pragma once
// Following a log that the mailer goes on writing: the index goes on from where it ended,
// and only the sessions that changed are read again. A log that shrank or whose start is
// no longer the one indexed is another log, to be indexed again as a whole.

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "log/session_index.h"
#include "log/session_loader.h"
#include "log/session_record.h"
#include "platform/convert.h"

namespace karvex {

// How much of a log's start tells it from another one: a mailer's log begins with the
// first session's date and time, so two logs rarely share even their first line.
constexpr std::size_t LogHeadSize = 4096;

// The first bytes of the log, up to LogHeadSize and no further than end (the indexed end).
std::string readLogHead(const BlockReader& read, Offset end);

enum class LogGrowth {
  Unchanged,  // the indexed bytes are all there is
  Appended,   // bytes were appended; the index goes on over them
  Replaced,   // shorter than indexed, or another start: index it again as a whole
};

struct IndexUpdate {
  LogGrowth growth = LogGrowth::Unchanged;
  // Appended: sessions from this index on are new, or (the first of them) the last session
  // of the earlier index, which may have been incomplete then.
  std::size_t firstSession = 0;
};

// offsets is an index of the log (indexSessions, or an earlier call), head its readLogHead
// at that time; fileSize the size now (-1: unknown, the reads decide). On Appended the
// index goes on from its end offset, with the same offsets a fresh index of the log would
// give, and head is brought up to date; otherwise offsets and head are left as they are.
IndexUpdate extendIndex(const BlockReader& read, Offset fileSize, std::string& head,
                        SessionOffsets& offsets, std::size_t blockSize = IndexBlockSize);

inline IndexUpdate extendIndex(TFileStream& file, std::string& head, SessionOffsets& offsets) {
  return extendIndex([&file](Offset offset, char* buffer,
                             std::size_t count) { return file.ReadAt(offset, buffer, count); },
                     file.Size(), head, offsets);
}

// Loads sessions first .. sessionCount(offsets) - 1 as loadSessions loads a whole index:
// sessions grows to an element per offset, and the sessions loaded start from zero records.
// Error indexes, afterSession's argument and the result's count of sessions read are
// indexes into the whole index.
LoadResult loadSessionsFrom(TFileStream& file, const SessionOffsets& offsets, std::size_t first,
                            SessionArray& sessions, const FormatSettings& fs,
                            const std::function<void(std::size_t)>& afterSession);

}  // namespace karvex
