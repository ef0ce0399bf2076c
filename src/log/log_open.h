#pragma once
// Opening a log by name: the one place that knows what a name can stand for. Every reader
// of a log (the windows, the report) opens it here and reads what it returns.

#include <memory>
#include <string>

#include "platform/file_stream.h"
#include "platform/temporary_file.h"

namespace karvex {

// What reading an opened log needs. Members are destroyed in reverse order: the stream
// is closed before the storage it reads is removed.
struct OpenedLog {
  // A copy of the log that the stream reads instead of the name (standard input's),
  // removed with this object; null when the stream reads the named file itself.
  std::unique_ptr<TemporaryFile> storage;
  std::unique_ptr<TFileStream> stream;
  // Whether reading the name again shows what was appended since: false for a copy.
  bool followable = true;
};

struct LogOpenOptions {
  // "-" names standard input, copied into storage first (sessions are read by offset);
  // otherwise it is a file called "-".
  bool dashReadsStandardInput = false;
};

// name is UTF-8. Throws EFOpenError "Cannot open file %s" as TFileStream does, and
// std::runtime_error when standard input cannot be read or its copy cannot be written.
OpenedLog openLog(const std::string& name, const LogOpenOptions& options = {});

}  // namespace karvex
