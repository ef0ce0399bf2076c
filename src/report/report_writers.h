#pragma once
// The three output forms of the report: an aligned table, TSV and JSON lines.

#include <cstdio>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>

#include "log/session_record.h"
#include "text/text_decoder.h"

namespace karvex::report {

// The output could not be written (a full disk, a closed or failing device). Every write
// is checked; the first that fails ends the report.
class WriteError : public std::runtime_error {
 public:
  explicit WriteError(int error);
  int error() const { return error_; }

 private:
  int error_;
};

// Writes all of text to out, or throws WriteError.
void put(std::FILE* out, std::string_view text);
// Writes what out still buffers, or throws WriteError.
void flushOutput(std::FILE* out);

struct SessionOut {
  std::size_t index = 0;  // 0-based; the grid row is index + 1
  Offset offset = 0;
  Offset length = 0;
  const TRec* rec = nullptr;
  const std::string* error = nullptr;  // the conversion error that ended the parse
};

// Formats sessions into text of its own. A report's runs of sessions are formatted on the
// threads that parsed them, by a formatter each with a decoder of its own, and the texts
// written in order: what they give together is what one formatter would give.
class SessionFormatter {
 public:
  virtual ~SessionFormatter() = default;
  // Appends the session's text to out.
  virtual void session(const SessionOut& s, std::string& out) = 0;
};

class ReportWriter {
 public:
  virtual ~ReportWriter() = default;
  // How many times the log's sessions are given to this writer, each time to formatters
  // made for that pass: the table measures its columns in a first pass and writes its rows
  // in a second, so that it keeps no row.
  virtual std::size_t passes() const { return 1; }
  // After every pass but the last, before the next pass's formatters are made.
  virtual void endPass() {}
  // A formatter of this writer's sessions, which uses decoder alone.
  virtual std::unique_ptr<SessionFormatter> formatter(text::TextDecoder& decoder) const = 0;
  // The text of consecutive sessions, in order, each session's text whole.
  virtual void write(std::string_view text) = 0;
  // After the last session of the last pass: totals of sessions, failed ones and ones with errors.
  virtual void finish(std::size_t sessions, std::size_t failed, std::size_t withErrors) = 0;
};

enum class ReportFormat { Table, Tsv, Csv, Json };

// A CSV field (RFC 4180): in quotes, its quotes doubled, when it holds a comma, a quote,
// a line end or a blank at either end; as it is otherwise.
std::string csvField(std::string_view text);

// terminal: out is a terminal, where the table and TSV write the log's control characters
// escaped (as messages do); JSON escapes them always.
std::unique_ptr<ReportWriter> makeWriter(ReportFormat format, std::FILE* out, bool terminal);

}  // namespace karvex::report
