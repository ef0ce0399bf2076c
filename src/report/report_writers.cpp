#include "report/report_writers.h"

#include <QString>
#include <QStringList>
#include <algorithm>
#include <array>
#include <cerrno>
#include <nlohmann/json.hpp>
#include <system_error>
#include <vector>

#include "report/grid_texts.h"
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

class JsonWriter : public ReportWriter {
 public:
  JsonWriter(std::FILE* out, TextDecoder& decoder) : out_(out), decoder_(decoder) {}

  void session(const SessionOut& s) override {
    using Json = nlohmann::ordered_json;
    const TRec& r = *s.rec;
    // Members are appended in the order of the keys, with no lookup by key.
    Json j = Json::object();
    auto& members = j.get_ref<Json::object_t&>();
    members.reserve(16);
    const auto add = [&members](const char* key, Json value) {
      members.emplace_back(key, std::move(value));
    };
    add("row", s.index + 1);
    add("offset", s.offset);
    add("length", s.length);
    add("failed", r.Failed);
    add("password", r.PwdProtected);
    add("date", text(r.Date.view()));
    add("time", text(r.Time.view()));
    add("address", text(shownAddress(r)));
    add("duration", text(r.Duration.view()));
    // No duration when the parse ended before it.
    add("duration_seconds", r.Duration.empty() ? Json(nullptr) : Json(r.DurationSeconds));
    add("received", r.RecvCount);
    add("sent", r.SentCount);
    add("recv_cps", r.RecvCps);
    add("sent_cps", r.SentCps);
    Json files = Json::array();
    if (r.Files) {
      auto& list = files.get_ref<Json::array_t&>();
      list.reserve(r.Files->size());
      for (const TSRFile& f : *r.Files) {
        Json file = Json::object();
        auto& fm = file.get_ref<Json::object_t&>();
        fm.reserve(4);
        fm.emplace_back("received", f.Received);
        fm.emplace_back("name", text(f.Name));
        fm.emplace_back("size", f.Size);
        fm.emplace_back("cps", f.Cps);
        list.push_back(std::move(file));
      }
    }
    add("files", std::move(files));
    add("error", s.error ? Json(text(*s.error)) : Json(nullptr));
    line_ = j.dump();
    line_ += '\n';
    put(out_, line_);
  }

  void finish(std::size_t, std::size_t, std::size_t) override {}

 private:
  std::string text(std::string_view single) { return decoder_.toUtf8(single); }

  std::FILE* out_;
  TextDecoder& decoder_;
  std::string line_;
};

class TsvWriter : public ReportWriter {
 public:
  TsvWriter(std::FILE* out, TextDecoder& decoder) : out_(out), decoder_(decoder) {
    QStringList heads;
    for (const char* h : gridHeadings()) heads << QString::fromUtf8(h);
    heads << QStringLiteral("error");
    put(out_, heads.join(u'\t').toStdString() + "\n");
  }

  void session(const SessionOut& s) override {
    QStringList fields =
        gridTsvFields(*s.rec, [this](std::string_view text) { return decoder_.decode(text); });
    fields << (s.error ? tsvField(decoder_.decode(*s.error)) : QString());
    put(out_, fields.join(u'\t').toStdString() + "\n");
  }

  void finish(std::size_t, std::size_t, std::size_t) override {}

 private:
  std::FILE* out_;
  TextDecoder& decoder_;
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
    for (std::size_t c = 0; c < Columns; ++c) addCell(c, gridHeadings()[c]);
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
