#pragma once
// Opening a log by name: the one place that knows what a name can stand for. Every reader
// of a log (the windows, the report) opens it here and reads what it returns.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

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
  // Whether the text is a compressed log's, inflated into storage.
  bool inflated = false;
  // When a compressed log could not be read to its end: where and why its text stops
  // (the text before that point is there); empty otherwise.
  std::string stoppedEarly;
  // For several logs read as one: the last of them (the live log of a rotated set), where
  // its text begins in storage and how much of it storage holds, so that what it gains
  // can be added to the copy (followLogSet).
  struct Live {
    std::string name;
    FileIdentity identity;
    std::int64_t start = 0;
    std::int64_t copied = -1;  // -1: not a set
    // An addition to the copy failed half-way: the copy no longer follows the live log.
    bool broken = false;
  } live;
};

struct LogOpenOptions {
  // "-" names standard input, copied into storage first (sessions are read by offset);
  // otherwise it is a file called "-".
  bool dashReadsStandardInput = false;
  // Now and then while a compressed log is inflated: the compressed bytes read so far and
  // the file's size.
  std::function<void(std::uint64_t done, std::int64_t size)> inflating;
  // openLogSet of one name gives a set all the same (a copy, followed by followLogSet), so
  // that the first rotation of a log read with its rotated files keeps what was read.
  bool oneIsASet = false;
};

// name is UTF-8. A gzip-compressed log (told by its first bytes, standard input's too) is
// inflated into storage in the user's cache folder (cacheFolder()). Throws EFOpenError
// "Cannot open file %s" as TFileStream does, and when a compressed log's text cannot be
// stored (the reason names the folder), and std::runtime_error when standard input
// cannot be read or its copy cannot be written.
OpenedLog openLog(const std::string& name, const LogOpenOptions& options = {});

// Several logs read as one, in the order given (the oldest first): their texts, each
// inflated when compressed, one after another in a copy in the user's cache folder, so a
// session that a rotation cut in two reads as one; storage stays open for what the live
// log (the last name) gains. One name is openLog's unless options.oneIsASet. Never
// followable. A part whose text stops early says so in stoppedEarly, with its name, and
// the parts after it are read all the same.
OpenedLog openLogSet(const std::vector<std::string>& names, const LogOpenOptions& options = {});

// The log `live` and the rotated files beside it, oldest first and `live` last: NAME.N and
// NAME.N.gz (the highest N the oldest), NAME-YYYYMMDD and NAME-YYYYMMDD.gz (the earliest
// date the oldest, all before the numbered ones). Only regular files count.
std::vector<std::string> rotatedSet(const std::string& live);

}  // namespace karvex
