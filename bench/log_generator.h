#pragma once
// Synthetic session logs for benchmarks, fuzz seeds and tests: every kind of session
// (plain successful, password-protected, failed, aborted), received and sent files with
// and without a speed of their own, clock times that run across midnight, and some text
// before the first session. The same seed always gives the same bytes.

#include <cstddef>
#include <cstdint>
#include <iosfwd>
#include <string>

namespace karvex {

struct GeneratorOptions {
  std::uint64_t seed = 1;
  bool crlf = true;  // false: lone LF line ends
  // Now and then an empty line inside a session, as some mailers write after a connect.
  bool emptyLines = false;
};

// Writes whole sessions until at least targetBytes have been written (the last session
// is never cut off, so the log is a little longer). A target of 0 writes only the text
// that comes before the first session.
void generateLog(std::ostream& out, std::uint64_t targetBytes, const GeneratorOptions& options);

// The text before the first session and then `sessions` sessions; for one seed this is
// where generateLog's output begins.
std::string generateSessions(std::size_t sessions, const GeneratorOptions& options);

}  // namespace karvex
