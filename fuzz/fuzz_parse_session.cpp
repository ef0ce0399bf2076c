// One session's bytes, whatever they are, through the cutter and the parser. A conversion
// error is an expected outcome; anything else that escapes, or a broken invariant, is not.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>
#include <vector>

#include "log/session_cutter.h"
#include "log/session_parser.h"
#include "platform/convert.h"
#include "platform/exceptions.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  std::vector<std::string_view> lines;
  const karvex::SessionCut cut = karvex::cutSession(bytes, lines);

  // The lines follow each other inside the useful text and hold no zero byte; a line
  // other than the last ends with its line feed, or where a zero byte cut it.
  if (lines.empty() || cut.end > size) std::abort();
  const char* const end = bytes.data() + cut.end;
  const char* next = bytes.data();
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const std::string_view line = lines[i];
    if (line.data() < next || line.data() + line.size() > end) std::abort();
    if (line.find('\0') != std::string_view::npos) std::abort();
    const bool cutAtZero = line.data() + line.size() < end && line.data()[line.size()] == '\0';
    if (i + 1 < lines.size() && !cutAtZero && (line.empty() || line.back() != '\n')) std::abort();
    next = line.data() + line.size();
  }

  static const karvex::FormatSettings fs;
  karvex::RecordArena arena;
  karvex::TRec rec;
  rec.Failed = cut.failed;
  try {
    karvex::ParseSession(lines, rec, fs, arena);
  } catch (const karvex::EConvertError&) {
  }
  if (rec.Failed != cut.failed || !rec.parsed()) std::abort();
  std::size_t received = 0, sent = 0;
  for (const karvex::TSRFile& f : rec.files()) ++(f.received() ? received : sent);
  // A count is raised before the conversions of its line, so it may lead by one.
  if (rec.RecvCount < received || rec.RecvCount > received + 1) std::abort();
  if (rec.SentCount < sent || rec.SentCount > sent + 1) std::abort();
  return 0;
}
