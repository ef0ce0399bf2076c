#pragma once
// The three output forms of the report: an aligned table, TSV and JSON lines.

#include <cstdio>
#include <memory>
#include <string>

#include "log/session_record.h"
#include "report/text_decoder.h"

namespace karvex::report {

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
