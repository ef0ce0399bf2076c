#include "log/session_cutter.h"

#include <cstring>

#include "log/byte_scan.h"

namespace karvex {

namespace {

constexpr std::string_view CompletedMarker = "Session completed successfully";
constexpr std::string_view AbortedMarker = "Session aborted";
constexpr std::string_view MarkerStart = "Session ";

// The session's bytes up to, not including, the first zero byte. What was read is
// followed by a zero byte, so this is the whole text when it holds none.
std::string_view textBeforeZero(std::string_view bytes) {
  if (bytes.empty()) return bytes;  // nothing read: there may be no buffer at all
  const void* zero = std::memchr(bytes.data(), '\0', bytes.size());
  if (zero == nullptr) return bytes;
  return bytes.substr(0, static_cast<std::size_t>(static_cast<const char*>(zero) - bytes.data()));
}

}  // namespace

SessionCut cutSession(std::string_view bytes, std::vector<std::string_view>& lines) {
  lines.clear();
  const std::string_view text = textBeforeZero(bytes);

  // Both markers begin with "Session ": a scan for its first and last byte finds every
  // one, in order. The first completion decides unless an abort came before it.
  constexpr std::size_t npos = std::string_view::npos;
  std::size_t c = npos, a = npos;
  if (text.size() >= MarkerStart.size()) {
    const std::size_t gap = MarkerStart.size() - 1;
    scanPairs(text.data(), 0, text.size() - gap, 'S', gap, ' ', [&](std::size_t s) {
      const std::string_view rest = text.substr(s);
      if (rest.starts_with(CompletedMarker)) {
        c = s;
        return true;
      }
      if (a == npos && rest.starts_with(AbortedMarker)) a = s;
      return false;
    });
  }
  SessionCut cut;
  cut.failed = a != npos || c == npos;
  cut.end = a != npos ? a : (c != npos ? c : bytes.size());

  // Line feeds are looked for at indices 1 to e - 2. A line feed right after the one that
  // ended a line ends an empty line, so that an LF log cuts like the same log with CR LF
  // (with CR LF ends that byte is never a line feed). The last line runs to e - 2.
  const char* const b = bytes.data();
  const std::size_t zeroAt = text.size();                       // lines reaching it stop there
  const auto addLine = [&](std::size_t from, std::size_t to) {  // [from, to)
    if (to > zeroAt && from < to) {
      const void* zero = std::memchr(b + from, '\0', to - from);
      if (zero != nullptr) to = static_cast<std::size_t>(static_cast<const char*>(zero) - b);
    }
    lines.emplace_back(b + from, to > from ? to - from : 0);
  };

  const std::size_t e = cut.end;
  std::size_t s = 0;
  if (e >= 2) {
    scanPairs(b, 1, e - 1, '\n', 0, '\n', [&](std::size_t q) {
      addLine(s, q + 1);
      s = q + 1;
      return false;
    });
  }
  // b[s] .. b[e - 2]; empty when s > e - 2.
  addLine(s, e >= 1 && e - 1 > s ? e - 1 : s);
  return cut;
}

}  // namespace karvex
