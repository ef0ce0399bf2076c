#pragma once
// Reads every indexed session, cuts and parses it. A conversion error ends only that
// session's parse; the load goes on and the error is reported with its session.

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "log/session_record.h"
#include "platform/convert.h"

namespace karvex {

class TFileStream;

// Sessions are read in runs of consecutive sessions of at most this many bytes; a larger
// session is read on its own.
constexpr std::size_t LoadWindowSize = std::size_t{8} << 20;

struct SessionError {
  std::size_t index = 0;  // 0-based session index
  std::string message;    // the EConvertError's text
};

// The threads a load uses when it is not told: the machine's cores, within reason.
std::size_t defaultLoadThreads();

// sessions must have an element per offset, all as the index left them. afterSession(k)
// runs on the calling thread once per session, in order, after it was parsed (or its
// parse failed). Sessions are read and parsed on `threads` threads (0: the default), the
// calling thread among them; the records and errors are the same whatever the count.
// Errors other than conversion errors (memory, I/O exceptions), and any exception of
// afterSession, end the load and propagate: afterSession has then run for every session
// before the failing one, and the sessions after it are as the index left them.
// Only the indexed bytes are read; a session that reaches past the end of a file cut
// short since the index gets what is still there.
std::vector<SessionError> loadSessions(TFileStream& file, const std::vector<Offset>& offsets,
                                       std::vector<TRec>& sessions, const FormatSettings& fs,
                                       const std::function<void(std::size_t)>& afterSession,
                                       std::size_t windowSize = LoadWindowSize,
                                       std::size_t threads = 0);

// Releases every transfer record of every session; the arrays keep their lengths.
void FreeTransfers(std::vector<TRec>& sessions, const std::vector<Offset>& offsets);

}  // namespace karvex
