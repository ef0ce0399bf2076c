#pragma once
// The three output forms of the report: an aligned table, TSV and JSON lines.

#include <cstdio>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>

#include "log/session_record.h"
#include "report/text_decoder.h"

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

class ReportWriter {
 public:
  virtual ~ReportWriter() = default;
  virtual void session(const SessionOut& s) = 0;
  // After the last session: totals of sessions, failed ones and ones with errors.
  virtual void finish(std::size_t sessions, std::size_t failed, std::size_t withErrors) = 0;
};

enum class ReportFormat { Table, Tsv, Json };

std::unique_ptr<ReportWriter> makeWriter(ReportFormat format, std::FILE* out, TextDecoder& decoder);

}  // namespace karvex::report
