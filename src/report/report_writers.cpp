#include "report/report_writers.h"

#include <QString>
#include <QStringList>
#include <nlohmann/json.hpp>
#include <vector>

#include "platform/exceptions.h"
#include "report/grid_texts.h"

namespace karvex::report {

std::optional<long> durationSeconds(std::string_view duration, const FormatSettings& fs) {
  if (duration.empty()) return std::nullopt;
  try {
    const TimeParts t = DecodeTime(StrToTime(duration, fs));
    return long{t.Hour} * 3600 + long{t.Min} * 60 + t.Sec;
  } catch (const EConvertError&) {
    return std::nullopt;
  }
}

namespace {

void put(std::FILE* out, const std::string& text) {
  std::fwrite(text.data(), 1, text.size(), out);
}

class JsonWriter : public ReportWriter {
 public:
  JsonWriter(std::FILE* out, TextDecoder& decoder, const FormatSettings& fs)
      : out_(out), decoder_(decoder), fs_(fs) {}

  void session(const SessionOut& s) override {
    const TRec& r = *s.rec;
    nlohmann::ordered_json j;
    j["row"] = s.index + 1;
    j["offset"] = s.offset;
    j["length"] = s.length;
    j["failed"] = r.Failed;
    j["password"] = r.PwdProtected;
    j["date"] = decoder_.toUtf8(r.Date.view());
    j["time"] = decoder_.toUtf8(r.Time.view());
    j["address"] = decoder_.toUtf8(shownAddress(r));
    j["duration"] = decoder_.toUtf8(r.Duration.view());
    if (const auto seconds = durationSeconds(r.Duration.view(), fs_))
      j["duration_seconds"] = *seconds;
    else
      j["duration_seconds"] = nullptr;
    j["received"] = r.RecvCount;
    j["sent"] = r.SentCount;
    j["recv_cps"] = r.RecvCps;
    j["sent_cps"] = r.SentCps;
    j["files"] = nlohmann::ordered_json::array();
    if (r.Files) {
      for (const TSRFile& f : *r.Files) {
        nlohmann::ordered_json file;
        file["received"] = f.Received;
        file["name"] = decoder_.toUtf8(f.Name);
        file["size"] = f.Size;
        file["cps"] = f.Cps;
        j["files"].push_back(std::move(file));
      }
    }
    if (s.error != nullptr)
      j["error"] = decoder_.toUtf8(*s.error);
    else
      j["error"] = nullptr;
    put(out_, j.dump());
    put(out_, "\n");
  }

  void finish(std::size_t, std::size_t, std::size_t) override {}

 private:
  std::FILE* out_;
  TextDecoder& decoder_;
  const FormatSettings& fs_;
};

// Tabs and line ends inside a text would break the columns; they become blanks.
QString tsvField(QString text) {
  for (QChar& ch : text)
    if (ch == u'\t' || ch == u'\r' || ch == u'\n') ch = u' ';
  return text;
}

class TsvWriter : public ReportWriter {
 public:
  TsvWriter(std::FILE* out, TextDecoder& decoder) : out_(out), decoder_(decoder) {
    QStringList heads;
    for (const char* h : gridHeadings()) heads << QString::fromUtf8(h);
    heads << QStringLiteral("error");
    put(out_, heads.join(u'\t').toStdString() + "\n");
  }

  void session(const SessionOut& s) override {
    QStringList fields;
    for (const std::string& cell : gridRow(*s.rec)) fields << tsvField(decoder_.decode(cell));
    fields << (s.error ? tsvField(decoder_.decode(*s.error)) : QString());
    put(out_, fields.join(u'\t').toStdString() + "\n");
  }

  void finish(std::size_t, std::size_t, std::size_t) override {}

 private:
  std::FILE* out_;
  TextDecoder& decoder_;
};

// Keeps every row, since the widths are known only at the end.
class TableWriter : public ReportWriter {
 public:
  TableWriter(std::FILE* out, TextDecoder& decoder) : out_(out), decoder_(decoder) {
    std::array<QString, 10> heads;
    for (std::size_t c = 0; c < heads.size(); ++c) heads[c] = QString::fromUtf8(gridHeadings()[c]);
    rows_.push_back(heads);
  }

  void session(const SessionOut& s) override {
    std::array<QString, 10> cells;
    const GridRow row = gridRow(*s.rec);
    for (std::size_t c = 0; c < cells.size(); ++c) cells[c] = tsvField(decoder_.decode(row[c]));
    rows_.push_back(std::move(cells));
  }

  void finish(std::size_t sessions, std::size_t failed, std::size_t withErrors) override {
    std::array<qsizetype, 10> width{};
    for (const auto& row : rows_)
      for (std::size_t c = 0; c < row.size(); ++c) width[c] = std::max(width[c], row[c].size());
    for (const auto& row : rows_) {
      QString line;
      for (std::size_t c = 0; c < row.size(); ++c) {
        if (c > 0) line += QStringLiteral("  ");
        // Counts and speeds line up on the right, texts on the left.
        line += c >= 6 ? row[c].rightJustified(width[c]) : row[c].leftJustified(width[c]);
      }
      while (line.endsWith(u' ')) line.chop(1);
      put(out_, line.toStdString() + "\n");
    }
    put(out_, QStringLiteral("%1 sessions, %2 failed, %3 with errors\n")
                  .arg(sessions)
                  .arg(failed)
                  .arg(withErrors)
                  .toStdString());
  }

 private:
  std::FILE* out_;
  TextDecoder& decoder_;
  std::vector<std::array<QString, 10>> rows_;
};

}  // namespace

std::unique_ptr<ReportWriter> makeWriter(ReportFormat format, std::FILE* out, TextDecoder& decoder,
                                         const FormatSettings& fs) {
  switch (format) {
    case ReportFormat::Json:
      return std::make_unique<JsonWriter>(out, decoder, fs);
    case ReportFormat::Tsv:
      return std::make_unique<TsvWriter>(out, decoder);
    case ReportFormat::Table:
      break;
  }
  return std::make_unique<TableWriter>(out, decoder);
}

}  // namespace karvex::report
