#pragma once
// Reading one session's bytes in blocks, so that what a session costs in memory is what
// the cut and the viewer use of it, not its indexed length: a sparse file of gigabytes
// of zero bytes after one caret costs a few bytes.

#include <cstddef>
#include <string>
#include <vector>

#include "log/session_index.h"
#include "log/session_record.h"

namespace karvex {

constexpr std::size_t SessionBlockSize = std::size_t{1} << 20;

struct SessionRead {
  std::size_t got = 0;    // bytes the file gave
  bool cutShort = false;  // the file ended before start + length
};

// Reads the session [start, start + length) into kept (emptied first), keeping what
// cutSession uses: every byte up to the first zero byte, stopping once a marker has come
// (it decides where the text ends); after the first zero byte, of each line only what
// comes before its first zero byte and the line feed that ends it. cutSession gives the
// same lines, Failed and end on kept as on all the bytes.
SessionRead readSessionBytes(const BlockReader& read, Offset start, std::size_t length,
                             std::vector<char>& kept, std::size_t blockSize = SessionBlockSize);

// The session that begins at start and runs up to the next session mark (a caret past its
// first byte), or to the file's end: kept as readSessionBytes keeps it. got is its length;
// cutShort says that the file ended before another mark came. Every byte up to there is
// read, in blocks of blockSize, whatever is kept.
SessionRead readSessionToMark(const BlockReader& read, Offset start, std::vector<char>& kept,
                              std::size_t blockSize = SessionBlockSize);

// Whether the session [start, start + length) holds an outcome line: a marker of a session
// completed or aborted, where cutSession looks for them (before the first zero byte). A
// session the mailer is still writing has none yet.
bool sessionHasOutcome(const BlockReader& read, Offset start, std::size_t length,
                       std::size_t blockSize = SessionBlockSize);

// The viewer's text of [start, start + length): the bytes up to the first zero byte,
// or all that the file still has of them.
std::string readSessionText(const BlockReader& read, Offset start, std::size_t length,
                            std::size_t blockSize = SessionBlockSize);

}  // namespace karvex
