#include "report/report_writers.h"

#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>
#include <QString>
#include <QStringList>
#include <algorithm>
#include <array>
#include <cerrno>
#include <system_error>
#include <vector>

#include "log/grid_columns.h"
#include "report/tsv_fields.h"

namespace karvex::report {

WriteError::WriteError(int error)
    : std::runtime_error("Cannot write the report: " + std::generic_category().message(error)),
      error_(error) {}

void put(std::FILE* out, std::string_view text) {
  errno = 0;
  if (std::fwrite(text.data(), 1, text.size(), out) != text.size() || std::ferror(out))
    throw WriteError(errno != 0 ? errno : EIO);
}

void flushOutput(std::FILE* out) {
  errno = 0;
  if (std::fflush(out) != 0 || std::ferror(out)) throw WriteError(errno != 0 ? errno : EIO);
}

namespace {

// Output is gathered in a buffer of about this size before it is written.
constexpr std::size_t OutputBufferBytes = std::size_t{1} << 20;

// One JSON object per line, streamed into the buffer as the session is read: no tree of
// values is built.
class JsonWriter : public ReportWriter {
 public:
  JsonWriter(std::FILE* out, TextDecoder& decoder)
      : out_(out), decoder_(decoder), buffer_(nullptr, OutputBufferBytes + 4096), json_(buffer_) {}

  void session(const SessionOut& s) override {
    const TRec& r = *s.rec;
    json_.Reset(buffer_);
    json_.StartObject();
    key("row");
    json_.Uint64(s.index + 1);
    key("offset");
    json_.Int64(s.offset);
    key("length");
    json_.Int64(s.length);
    key("failed");
    json_.Bool(r.Failed);
    key("password");
    json_.Bool(r.PwdProtected);
    key("date");
    text(r.Date.view());
    key("time");
    text(r.Time.view());
    key("address");
    text(shownAddress(r));
    key("duration");
    text(r.duration());
    // No duration when the parse ended before it.
    key("duration_seconds");
    if (!r.hasDuration())
      json_.Null();
    else
      json_.Uint(r.DurationSeconds);
    key("received");
    json_.Uint(r.RecvCount);
    key("sent");
    json_.Uint(r.SentCount);
    key("recv_cps");
    json_.Int64(r.RecvCps);
    key("sent_cps");
    json_.Int64(r.SentCps);
    key("files");
    json_.StartArray();
    for (const TSRFile& f : r.files()) {
      json_.StartObject();
      key("received");
      json_.Bool(f.received());
      key("name");
      text(f.name());
      key("size");
      json_.Int64(f.Size);
      key("cps");
      json_.Int64(f.Cps);
      json_.EndObject();
    }
    json_.EndArray();
    key("error");
    if (s.error)
      text(*s.error);
    else
      json_.Null();
    json_.EndObject();
    buffer_.Put('\n');
    if (buffer_.GetSize() >= OutputBufferBytes) flush();
  }

  void finish(std::size_t, std::size_t, std::size_t) override { flush(); }

 private:
  void key(std::string_view name) {
    json_.Key(name.data(), static_cast<rapidjson::SizeType>(name.size()));
  }
  void text(std::string_view single) {
    const std::string_view utf8 = decoder_.utf8(single, scratch_);
    json_.String(utf8.data(), static_cast<rapidjson::SizeType>(utf8.size()));
  }
  void flush() {
    put(out_, std::string_view(buffer_.GetString(), buffer_.GetSize()));
    buffer_.Clear();
  }

  std::FILE* out_;
  TextDecoder& decoder_;
  rapidjson::StringBuffer buffer_;
  rapidjson::Writer<rapidjson::StringBuffer> json_;
  std::string scratch_;
};

class TsvWriter : public ReportWriter {
 public:
  TsvWriter(std::FILE* out, TextDecoder& decoder) : out_(out), decoder_(decoder) {
    buffer_.reserve(OutputBufferBytes + 4096);
    for (const std::string_view h : kGridTitles) {
      buffer_ += h;
      buffer_ += '\t';
    }
    buffer_ += "error\n";
  }

  void session(const SessionOut& s) override {
    for (const std::string& cell : gridRow(*s.rec)) {
      field(cell);
      buffer_ += '\t';
    }
    if (s.error) field(*s.error);
    buffer_ += '\n';
    if (buffer_.size() >= OutputBufferBytes) flush();
  }

  void finish(std::size_t, std::size_t, std::size_t) override { flush(); }

 private:
  // In UTF-8 a tab or a line end is that one byte and never part of another character,
  // so the bytes are replaced as the characters would be.
  void field(std::string_view single) {
    const std::size_t from = buffer_.size();
    buffer_ += decoder_.utf8(single, scratch_);
    for (std::size_t i = from; i < buffer_.size(); ++i)
      if (buffer_[i] == '\t' || buffer_[i] == '\r' || buffer_[i] == '\n') buffer_[i] = ' ';
  }
  void flush() {
    put(out_, buffer_);
    buffer_.clear();
  }

  std::FILE* out_;
  TextDecoder& decoder_;
  std::string buffer_;
  std::string scratch_;
};

// Characters of a UTF-8 text, which is its width in a terminal for the scripts we print.
qsizetype widthOf(std::string_view utf8) {
  return std::count_if(utf8.begin(), utf8.end(),
                       [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; });
}

// Keeps every row, since the widths are known only at the end: all cells in one UTF-8
// buffer, each followed by a tab, so that a large log costs about its output in memory.
class TableWriter : public ReportWriter {
 public:
  TableWriter(std::FILE* out, TextDecoder& decoder) : out_(out), decoder_(decoder) {
    for (std::size_t c = 0; c < Columns; ++c) addCell(c, kGridTitles[c]);
  }

  void session(const SessionOut& s) override {
    const GridRow row = gridRow(*s.rec);
    for (std::size_t c = 0; c < Columns; ++c)
      addCell(c, tsvField(decoder_.decode(row[c])).toStdString());
  }

  void finish(std::size_t sessions, std::size_t failed, std::size_t withErrors) override {
    std::string line;
    std::size_t at = 0;
    while (at < cells_.size()) {
      line.clear();
      for (std::size_t c = 0; c < Columns; ++c) {
        const std::size_t end = cells_.find('\t', at);
        const std::string_view cell(cells_.data() + at, end - at);
        at = end + 1;
        if (c > 0) line += "  ";
        // Counts and speeds line up on the right, texts on the left.
        const std::string pad(static_cast<std::size_t>(width_[c] - widthOf(cell)), ' ');
        if (c >= 6) line += pad;
        line += cell;
        if (c < 6) line += pad;
      }
      while (!line.empty() && line.back() == ' ') line.pop_back();
      line += '\n';
      put(out_, line);
    }
    put(out_, std::to_string(sessions) + " sessions, " + std::to_string(failed) + " failed, " +
                  std::to_string(withErrors) + " with errors\n");
  }

 private:
  static constexpr std::size_t Columns = 10;

  void addCell(std::size_t column, std::string_view utf8) {
    width_[column] = std::max(width_[column], widthOf(utf8));
    cells_ += utf8;
    cells_ += '\t';
  }

  std::FILE* out_;
  TextDecoder& decoder_;
  std::string cells_;
  std::array<qsizetype, Columns> width_{};
};

}  // namespace

std::unique_ptr<ReportWriter> makeWriter(ReportFormat format, std::FILE* out,
                                         TextDecoder& decoder) {
  switch (format) {
    case ReportFormat::Json:
      return std::make_unique<JsonWriter>(out, decoder);
    case ReportFormat::Tsv:
      return std::make_unique<TsvWriter>(out, decoder);
    case ReportFormat::Table:
      break;
  }
  return std::make_unique<TableWriter>(out, decoder);
}

}  // namespace karvex::report
