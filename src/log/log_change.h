#pragma once
// Whether the log a load read is still the file its name stands for, as it was indexed.
// The viewer asks before it reads a session, and following a growing log asks before it
// reads what was appended: a log renamed over, deleted or cut short is not read at the
// indexed offsets, it is loaded again.

#include "log/session_record.h"
#include "platform/file_stream.h"

namespace karvex {

enum class LogChange {
  None,      // the same file, with at least the indexed bytes (it may have grown)
  Replaced,  // the name stands for another file now, or for none
  Shorter,   // the same file, cut short: it ends before the indexed end
};

// file: the stream the log was indexed and loaded through (its name is the log's name);
// indexedEnd: the end offset of the index.
LogChange logChangeSince(const TFileStream& file, Offset indexedEnd);

}  // namespace karvex
