// karvex-report [--json|--tsv] [--encoding NAME] [--by address|date] [--failed]
//               [--address TEXT] [--since DATE] [--until DATE] LOGFILE|-
// karvex-report --help | --version
//
// Prints the sessions of a mailer's session log: by default an aligned table of what the
// viewer's grid shows, with a last line of totals; --tsv the same columns tab-separated;
// --json one object per session. --by prints sums per address or per day instead. The
// filters choose the sessions before anything is printed or summed. Log text is decoded
// from its single-byte code page and printed in UTF-8. "-" reads the log from standard
// input.

#include <CLI/CLI.hpp>
#include <algorithm>
#include <clocale>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "log/session_index.h"
#include "log/session_loader.h"
#include "platform/exceptions.h"
#include "platform/file_stream.h"
#include "report/report_writers.h"
#include "report/session_filter.h"
#include "report/stats_writers.h"
#include "report/stdin_copy.h"
#include "report/text_decoder.h"
#include "stats/log_date.h"
#include "stats/session_stats.h"

namespace {

using namespace karvex;

// Sessions are loaded and printed this many at a time, so that JSON and TSV output of a
// large log needs little memory.
constexpr std::size_t Batch = 16384;

struct ReportOptions {
  report::ReportFormat format = report::ReportFormat::Table;
  std::optional<report::GroupBy> by;  // sums per group instead of sessions
  report::SessionFilter filter;
};

int printReport(const std::string& logFile, const ReportOptions& options,
                report::TextDecoder& decoder) {
  const FormatSettings fs = FormatSettings::fromUserLocale();
  TFileStream file(logFile);
  std::vector<Offset> offsets;
  indexSessions(file, offsets);
  if (offsets.empty()) {
    std::fputs("Лог-файл пуст или почти пуст ;-)\n", stderr);
    return 0;
  }

  static char outBuffer[1 << 16];
  std::setvbuf(stdout, outBuffer, _IOFBF, sizeof outBuffer);
  std::unique_ptr<report::ReportWriter> writer;
  if (!options.by) writer = report::makeWriter(options.format, stdout, decoder);
  SessionStats stats;
  const std::size_t n = sessionCount(offsets);
  std::size_t shown = 0, failed = 0, withErrors = 0;
  std::vector<Offset> slice;
  std::vector<TRec> sessions;
  for (std::size_t base = 0; base < n; base += Batch) {
    const std::size_t m = std::min(Batch, n - base);
    slice.assign(offsets.begin() + static_cast<std::ptrdiff_t>(base),
                 offsets.begin() + static_cast<std::ptrdiff_t>(base + m + 1));
    sessions.clear();
    sessions.resize(m + 1);
    const std::vector<SessionError> errors = loadSessions(file, slice, sessions, fs, {});
    auto error = errors.begin();
    for (std::size_t k = 0; k < m; ++k) {
      const std::string* message = nullptr;
      if (error != errors.end() && error->index == k) message = &(error++)->message;
      const TRec& rec = sessions[k];
      if (!options.filter.matches(rec, decoder)) continue;
      if (!writer) {
        stats.add(rec, message != nullptr);
        continue;
      }
      ++shown;
      failed += rec.Failed ? 1 : 0;
      withErrors += message ? 1 : 0;
      writer->session({base + k, slice[k], slice[k + 1] - slice[k], &rec, message});
    }
  }
  if (writer) {
    writer->finish(shown, failed, withErrors);
  } else {
    const StatsTable& table =
        *options.by == report::GroupBy::Address ? stats.byAddress() : stats.byDate();
    report::writeGroups(options.format, stdout, decoder, *options.by, table, stats.total());
  }
  std::fflush(stdout);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  std::setlocale(LC_ALL, "");
  CLI::App app{"Prints the sessions of a mailer's session log."};
  app.set_version_flag("--version", "karvex-report " KARVEX_VERSION,
                       "Print the program's name and version and exit");
  bool json = false, tsv = false;
  std::string encoding = "windows-1251";
  std::string logFile;
  std::string by, since, until;
  ReportOptions options;
  auto* jsonFlag = app.add_flag("--json", json, "One JSON object per session, one per line");
  auto* tsvFlag = app.add_flag("--tsv", tsv, "The grid's columns, tab-separated");
  jsonFlag->excludes(tsvFlag);
  app.add_option("--encoding", encoding, "Code page of the log's text")->capture_default_str();
  app.add_option("--by", by, "Sums per remote address or per day")
      ->check(CLI::IsMember({"address", "date"}));
  app.add_flag("--failed", options.filter.failedOnly, "Failed sessions only");
  std::string addressPart;
  app.add_option("--address", addressPart,
                 "Sessions whose address contains TEXT (in any case) only");
  auto* sinceOption = app.add_option(
      "--since", since, "Sessions of DATE (as the log writes it, 21 Dec 2026) or later");
  auto* untilOption = app.add_option("--until", until, "Sessions of DATE or earlier");
  app.add_option("LOGFILE", logFile, "The session log; - reads it from standard input")->required();
  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    return app.exit(e) == 0 ? 0 : 2;
  }

  report::TextDecoder decoder(encoding);
  if (!decoder.isValid()) {
    std::fprintf(stderr, "Unknown encoding %s\n", encoding.c_str());
    return 2;
  }
  options.format = json  ? report::ReportFormat::Json
                   : tsv ? report::ReportFormat::Tsv
                         : report::ReportFormat::Table;
  if (!by.empty()) options.by = by == "address" ? report::GroupBy::Address : report::GroupBy::Date;
  options.filter.addressPart = QString::fromLocal8Bit(addressPart);
  for (auto [option, text, bound] : {std::tuple{sinceOption, &since, &options.filter.since},
                                     std::tuple{untilOption, &until, &options.filter.until}}) {
    if (option->count() == 0) continue;
    *bound = parseLogDate(*text);
    if (!*bound) {
      std::fprintf(stderr, "Not a date: %s (write it as the log does, such as 21 Dec 2026)\n",
                   text->c_str());
      return 2;
    }
  }
  // Removed when main returns, on every path.
  std::unique_ptr<QTemporaryFile> standardInput;
  try {
    if (logFile == "-") {
      standardInput = report::copyStandardInput();
      logFile = standardInput->fileName().toStdString();
    }
    return printReport(logFile, options, decoder);
  } catch (const std::exception& e) {
    std::fflush(stdout);
    std::fprintf(stderr, "%s\n", e.what());
    return 1;
  }
}
