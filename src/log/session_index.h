#pragma once
// Finds the sessions of a log: every caret (0x5E) starts one, wherever it stands.

#include <cstddef>
#include <functional>
#include <string_view>
#include <vector>

#include "log/session_offsets.h"
#include "log/session_record.h"
#include "platform/file_stream.h"

namespace karvex {

// Reads up to count bytes at offset into buffer and returns how many came, fewer only at
// the end of the file; a read that fails throws (the file stream's EReadError), which
// ends the scan or the load as any other error does.
using BlockReader = std::function<std::size_t(Offset offset, char* buffer, std::size_t count)>;

// Shown every block the scan reads, at its position, as soon as it is read: on the thread
// that read it, on several threads at once in any order for a scan on threads. Blocks past
// the end the scan settles on may be shown too. A caller that needs to look at every byte
// of the log does so here rather than read it again.
using BlockVisitor = std::function<void(Offset position, std::string_view bytes)>;

// The scan reads this much at a time. A multiple of 1024, so that the offsets and the
// short-read rule are those of a reader that takes the file 1024 bytes at a time.
constexpr std::size_t IndexBlockSize = std::size_t{1} << 20;

// Appends the offset of every session mark, in file order, then the end offset (the
// number of bytes read). An empty file appends nothing; a file without a mark appends
// only the end offset. Scans front to back in large blocks and stops at the first read
// that comes back short, so text appended during the scan is left for the next load.
// fileSize is the size at the start (0: nothing is read; -1: unknown, the reads decide).
// blockSize must be a positive multiple of 1024.
void indexSessions(const BlockReader& read, Offset fileSize, SessionOffsets& offsets,
                   std::size_t blockSize = IndexBlockSize, const BlockVisitor& visit = {});

// indexSessions with the file cut into chunks of chunkBlocks blocks that `threads`
// threads scan at once; the offsets, the reads that decide and the end are those of the
// scan front to back. read is called from several threads at once. What lies past the
// last whole chunk of fileSize (and anything appended) is scanned front to back.
void indexSessionsOnThreads(const BlockReader& read, Offset fileSize, SessionOffsets& offsets,
                            std::size_t threads, std::size_t blockSize = IndexBlockSize,
                            std::size_t chunkBlocks = 8, const BlockVisitor& visit = {});

// A file's index, on the load's threads when it is large enough to gain from them.
void indexSessions(TFileStream& file, SessionOffsets& offsets, const BlockVisitor& visit = {});

}  // namespace karvex
