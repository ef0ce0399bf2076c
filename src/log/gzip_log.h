#pragma once
// Logs kept gzip-compressed (as rotation leaves the older ones). Sessions are read by
// their offsets in the text, so a compressed log is inflated once, front to back, into a
// file of the program's own that is read at any offset (openLog does that).

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

#include "platform/file_stream.h"

namespace karvex {

// Whether the file begins with gzip's magic bytes (1F 8B): the content decides, not the
// name.
bool isGzipFile(TFileStream& file);

struct GunzipOutcome {
  std::uint64_t inflated = 0;        // bytes of text handed to the sink
  std::uint64_t compressedRead = 0;  // bytes of the file that gave them
  bool complete = true;              // every member ended with its trailer checked
  // When not complete: where the compressed data stopped being readable, and why; the
  // text before that point was handed to the sink.
  std::string problem;
};

// Called with the inflated text in order; may throw (a full disk), which ends the inflation.
using InflatedSink = std::function<void(const char* data, std::size_t size)>;
// Called now and then with the compressed bytes read so far and the file's size.
using GunzipProgress = std::function<void(std::uint64_t compressedRead, std::int64_t fileSize)>;

// Inflates every member of the gzip file (a concatenation of members reads as one text),
// checking each member's CRC and length. Damage, a file cut short and bytes after the
// last member that are not a member end the inflation with complete == false.
GunzipOutcome gunzipLog(TFileStream& file, const InflatedSink& sink,
                        const GunzipProgress& progress = {});

// The user's cache folder for the program's own files (UTF-8): $XDG_CACHE_HOME or
// ~/.cache, or %LOCALAPPDATA% on Windows, then Quillbeck/Karvex.
std::string cacheFolder();

}  // namespace karvex
