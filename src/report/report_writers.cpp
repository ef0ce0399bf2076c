#include "report/report_writers.h"

#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>
#include <QtGlobal>
#include <algorithm>
#include <array>
#include <cerrno>
#include <charconv>
#include <optional>
#include <string>
#include <system_error>
#include <utility>

#include "log/grid_columns.h"
#include "platform/console_output.h"
#include "report/messages.h"
#include "stats/log_date.h"
#include "text/display_width.h"

namespace karvex::report {

WriteError::WriteError(int error)
    : std::runtime_error("Cannot write the report: " + std::generic_category().message(error)),
      error_(error) {}

void put(std::FILE* out, std::string_view text) {
  errno = 0;
  if (!writeUtf8(out, text) || std::ferror(out)) throw WriteError(errno != 0 ? errno : EIO);
}

void flushOutput(std::FILE* out) {
  errno = 0;
  if (std::fflush(out) != 0 || std::ferror(out)) throw WriteError(errno != 0 ? errno : EIO);
}

namespace {

// One JSON object per line, streamed as the session is read: no tree of values is built.
// The object's keys and layout are the same for every session, so its fixed parts are
// written as they stand, and the values between them: numbers as they print, texts
// escaped by rapidjson's writer (which, keeping no more than a value's state, costs
// several times as much for the keys and separators).
class JsonFormatter : public SessionFormatter {
 public:
  explicit JsonFormatter(text::TextDecoder& decoder) : decoder_(decoder), json_(buffer_) {}

  void session(const SessionOut& s, std::string& out) override {
    const TRec& r = *s.rec;
    field(out, R"({"row":)", s.index + 1);
    field(out, R"(,"offset":)", s.offset);
    field(out, R"(,"length":)", s.length);
    field(out, R"(,"failed":)", r.Failed);
    field(out, R"(,"password":)", r.PwdProtected);
    field(out, R"(,"date":)", r.Date.view());
    field(out, R"(,"time":)", r.Time.view());
    // The date and time in ISO 8601, left out when either cannot be read.
    if (const auto start = isoStart(r.Date.view(), r.Time.view())) {
      out += R"(,"start":")";
      out += *start;
      out += '"';
    }
    field(out, R"(,"address":)", shownAddress(r));
    field(out, R"(,"duration":)", std::string_view(r.duration()));
    // No duration when the parse ended before it.
    field(out, R"(,"duration_seconds":)",
          r.hasDuration() ? std::optional(r.DurationSeconds) : std::nullopt);
    field(out, R"(,"received":)", r.RecvCount);
    field(out, R"(,"sent":)", r.SentCount);
    field(out, R"(,"recv_cps":)", r.RecvCps);
    field(out, R"(,"sent_cps":)", r.SentCps);
    out += R"(,"files":[)";
    bool first = true;
    for (const TSRFile& f : r.files()) {
      field(out, first ? R"({"received":)" : R"(,{"received":)", f.received());
      first = false;
      field(out, R"(,"name":)", f.name());
      field(out, R"(,"size":)", f.Size);
      field(out, R"(,"cps":)", f.Cps);
      out += '}';
    }
    field(out, R"(],"error":)", s.error ? std::optional<std::string_view>(*s.error) : std::nullopt);
    out += "}\n";
  }

 private:
  // A key, with the comma or brace before it, and its value.
  template <typename Value>
  void field(std::string& out, std::string_view key, const Value& value) {
    out += key;
    put(out, value);
  }

  template <typename Integer>
  static void put(std::string& out, Integer n) {
    std::array<char, 24> digits{};
    const auto end = std::to_chars(digits.data(), digits.data() + digits.size(), n).ptr;
    out.append(digits.data(), end);
  }
  static void put(std::string& out, bool b) { out += b ? "true" : "false"; }
  // A JSON string of the log's text: decoded, then quoted and escaped by the writer.
  void put(std::string& out, std::string_view single) {
    const std::string_view utf8 = decoder_.utf8(single, scratch_);
    // Most texts hold nothing the writer escapes (a quote, a backslash, a control
    // character): they go between quotes as they are, as it would write them.
    if (std::none_of(utf8.begin(), utf8.end(), [](char c) {
          return static_cast<unsigned char>(c) < 0x20 || c == '"' || c == '\\';
        })) {
      out += '"';
      out += utf8;
      out += '"';
      return;
    }
    buffer_.Clear();
    json_.Reset(buffer_);
    json_.String(utf8.data(), static_cast<rapidjson::SizeType>(utf8.size()));
    out.append(buffer_.GetString(), buffer_.GetSize());
  }
  template <typename Value>
  void put(std::string& out, const std::optional<Value>& value) {
    if (value)
      put(out, *value);
    else
      out += "null";
  }

  text::TextDecoder& decoder_;
  rapidjson::StringBuffer buffer_;
  rapidjson::Writer<rapidjson::StringBuffer> json_;
  std::string scratch_;
};

// A field of the grid's columns: in UTF-8 a tab or a line end is that one byte and never
// part of another character, so the bytes are replaced as the characters would be. On a
// terminal the other control characters are written escaped, so that the log's text
// cannot steer it (colours, the title, the clipboard).
void appendField(std::string& out, text::TextDecoder& decoder, std::string_view single,
                 std::string& scratch, bool terminal) {
  const std::size_t from = out.size();
  const std::string_view utf8 = decoder.utf8(single, scratch);
  if (terminal) {
    out += escapeControls(utf8);
  } else {
    out += utf8;
  }
  for (std::size_t i = from; i < out.size(); ++i)
    if (out[i] == '\t' || out[i] == '\r' || out[i] == '\n') out[i] = ' ';
}

// The grid's cells of a session, each followed by a tab: the table's rows.
class TableFormatter : public SessionFormatter {
 public:
  TableFormatter(text::TextDecoder& decoder, bool terminal)
      : decoder_(decoder), terminal_(terminal) {}

  void session(const SessionOut& s, std::string& out) override {
    for (const std::string& cell : gridRow(*s.rec)) {
      field(out, cell);
      out += '\t';
    }
  }

 protected:
  void field(std::string& out, std::string_view single) {
    appendField(out, decoder_, single, scratch_, terminal_);
  }

 private:
  text::TextDecoder& decoder_;
  bool terminal_;
  std::string scratch_;
};

// The grid's columns, then the error, each followed by a tab but the last.
class TsvFormatter : public TableFormatter {
 public:
  using TableFormatter::TableFormatter;

  void session(const SessionOut& s, std::string& out) override {
    TableFormatter::session(s, out);
    if (s.error) field(out, *s.error);
    out += '\n';
  }
};

// The grid's columns, then the error, separated by commas; each record ends in CR LF.
class CsvFormatter : public SessionFormatter {
 public:
  CsvFormatter(text::TextDecoder& decoder, bool terminal)
      : decoder_(decoder), terminal_(terminal) {}

  void session(const SessionOut& s, std::string& out) override {
    for (const std::string& cell : gridRow(*s.rec)) {
      field(out, cell);
      out += ',';
    }
    if (s.error) field(out, *s.error);
    out += "\r\n";
  }

 private:
  void field(std::string& out, std::string_view single) {
    const std::string_view utf8 = decoder_.utf8(single, scratch_);
    out += csvField(terminal_ ? std::string_view(escaped_ = escapeControls(utf8)) : utf8);
  }

  text::TextDecoder& decoder_;
  bool terminal_;
  std::string scratch_, escaped_;
};

// A heading line, written with the first text or at the end when no session is printed,
// then the formatter's records: the TSV and the CSV.
template <class Formatter>
class HeadedWriter : public ReportWriter {
 public:
  HeadedWriter(std::FILE* out, bool terminal, std::string heading)
      : out_(out), terminal_(terminal), heading_(std::move(heading)) {}

  std::unique_ptr<SessionFormatter> formatter(text::TextDecoder& decoder) const override {
    return std::make_unique<Formatter>(decoder, terminal_);
  }
  void write(std::string_view text) override {
    heading();
    put(out_, text);
  }
  void finish(std::size_t, std::size_t, std::size_t) override { heading(); }

 private:
  void heading() {
    if (headed_) return;
    headed_ = true;
    put(out_, heading_);
  }

  std::FILE* out_;
  bool terminal_;
  std::string heading_;
  bool headed_ = false;
};

std::string tsvHeading() {
  std::string line;
  for (const std::string_view h : kGridTitles) (line += h) += '\t';
  return line + "error\n";
}

std::string csvHeading() {
  std::string line;
  for (const std::string_view h : kGridTitles) (line += csvField(h)) += ',';
  return line + "error\r\n";
}

class JsonWriter : public ReportWriter {
 public:
  explicit JsonWriter(std::FILE* out) : out_(out) {}

  std::unique_ptr<SessionFormatter> formatter(text::TextDecoder& decoder) const override {
    return std::make_unique<JsonFormatter>(decoder);
  }
  void write(std::string_view text) override { put(out_, text); }
  void finish(std::size_t, std::size_t, std::size_t) override {}

 private:
  std::FILE* out_;
};

qsizetype widthOf(std::string_view utf8) {
  return static_cast<qsizetype>(text::displayWidth(utf8));
}

using ColumnWidths = std::array<qsizetype, kGridColumns>;

// Widens the columns to the cells of `cells`, each followed by a tab, which start a row.
void measure(std::string_view cells, ColumnWidths& widths) {
  std::size_t column = 0;
  for (std::size_t at = 0; at < cells.size(); column = (column + 1) % kGridColumns) {
    const std::size_t end = cells.find('\t', at);
    widths[column] = std::max(widths[column], widthOf(cells.substr(at, end - at)));
    at = end + 1;
  }
}

// A row of the table from its cells, each followed by a tab: two blanks between columns,
// counts and speeds on the right, texts on the left, no blank at the end of the line. A
// cell wider than its column (the log was rewritten between the passes) is not cut.
void appendAligned(std::string& out, std::string_view cells, const ColumnWidths& widths) {
  std::size_t at = 0;
  for (std::size_t c = 0; c < kGridColumns; ++c) {
    const std::size_t end = cells.find('\t', at);
    const std::string_view cell = cells.substr(at, end - at);
    at = end + 1;
    if (c > 0) out += "  ";
    const auto pad = static_cast<std::size_t>(std::max(widths[c] - widthOf(cell), qsizetype{0}));
    if (c >= ColReceived) out.append(pad, ' ');
    out += cell;
    if (c < ColReceived) out.append(pad, ' ');
  }
  while (!out.empty() && out.back() == ' ') out.pop_back();
  out += '\n';
}

// The first pass's: measures the cells on the thread that parsed them and passes on only
// the rows that widen a column this formatter has seen, since no other row can widen the
// table; in a large log those are a few.
class MeasuringFormatter : public TableFormatter {
 public:
  using TableFormatter::TableFormatter;

  void session(const SessionOut& s, std::string& out) override {
    cells_.clear();
    TableFormatter::session(s, cells_);
    const ColumnWidths before = widths_;
    measure(cells_, widths_);
    if (widths_ != before) out += cells_;
  }

 private:
  ColumnWidths widths_{};
  std::string cells_;
};

// The table's rows, aligned to the widths the first pass measured.
class AlignedFormatter : public TableFormatter {
 public:
  AlignedFormatter(text::TextDecoder& decoder, bool terminal, const ColumnWidths& widths)
      : TableFormatter(decoder, terminal), widths_(widths) {}

  void session(const SessionOut& s, std::string& out) override {
    cells_.clear();
    TableFormatter::session(s, cells_);
    appendAligned(out, cells_, widths_);
  }

 private:
  ColumnWidths widths_;
  std::string cells_;
};

// The columns' widths are known only after the last row, so the table takes two passes
// over the sessions: the first formats the cells to measure them and keeps only the
// widths, the second formats them again and aligns them. Its memory is then that of the runs in
// flight, as for the other forms, at the cost of a second parse.
class TableWriter : public ReportWriter {
 public:
  TableWriter(std::FILE* out, bool terminal) : out_(out), terminal_(terminal) {
    for (const std::string_view h : kGridTitles) {
      titles_ += h;
      titles_ += '\t';
    }
    measure(titles_, width_);
  }

  std::size_t passes() const override { return 2; }
  void endPass() override { measured_ = true; }

  std::unique_ptr<SessionFormatter> formatter(text::TextDecoder& decoder) const override {
    if (!measured_) return std::make_unique<MeasuringFormatter>(decoder, terminal_);
    return std::make_unique<AlignedFormatter>(decoder, terminal_, width_);
  }

  void write(std::string_view text) override {
    if (!measured_) {
      measure(text, width_);
      return;
    }
    heading();
    put(out_, text);
  }

  void finish(std::size_t sessions, std::size_t failed, std::size_t withErrors) override {
    heading();
    put(out_, std::to_string(sessions) + " sessions, " + std::to_string(failed) + " failed, " +
                  std::to_string(withErrors) + " with errors\n");
  }

 private:
  // The titles' row, written with the first row or at the end when no session is printed.
  void heading() {
    if (headed_) return;
    headed_ = true;
    std::string line;
    appendAligned(line, titles_, width_);
    put(out_, line);
  }

  std::FILE* out_;
  bool terminal_;
  std::string titles_;
  ColumnWidths width_{};
  bool measured_ = false;
  bool headed_ = false;
};

}  // namespace

std::string csvField(std::string_view text) {
  const bool quote = text.find_first_of(",\"\r\n") != std::string_view::npos ||
                     (!text.empty() && (text.front() == ' ' || text.back() == ' '));
  if (!quote) return std::string(text);
  std::string out = "\"";
  for (const char c : text) {
    if (c == '"') out += '"';
    out += c;
  }
  out += '"';
  return out;
}

std::unique_ptr<ReportWriter> makeWriter(ReportFormat format, std::FILE* out, bool terminal) {
  switch (format) {
    case ReportFormat::Json:
      return std::make_unique<JsonWriter>(out);
    case ReportFormat::Tsv:
      return std::make_unique<HeadedWriter<TsvFormatter>>(out, terminal, tsvHeading());
    case ReportFormat::Csv:
      return std::make_unique<HeadedWriter<CsvFormatter>>(out, terminal, csvHeading());
    case ReportFormat::Table:
      break;
  }
  return std::make_unique<TableWriter>(out, terminal);
}

}  // namespace karvex::report
