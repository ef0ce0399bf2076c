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
//
// Exit codes: 0 done, 1 the log cannot be opened or the output cannot be written, 2 a
// usage error, 3 the log became shorter while it was read (the sessions before its new
// end are printed or summed).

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
#include "report/messages.h"
#include "report/report_writers.h"
#include "report/session_filter.h"
#include "report/stats_writers.h"
#include "report/stdin_copy.h"
#include "report/text_decoder.h"
#include "stats/log_date.h"
#include "stats/session_stats.h"

#ifdef _WIN32
// clang-format off
#include <windows.h>
#include <shellapi.h>
// clang-format on
#include <fcntl.h>
#include <io.h>

#include <QString>
#endif

namespace {

using namespace karvex;

// Exit code of a log that was cut short while it was read.
constexpr int ShortenedLog = 3;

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
  // Only the groups that are printed are summed.
  StatsTable groups;
  GroupStats total;
  const std::size_t n = sessionCount(offsets);
  std::size_t shown = 0, failed = 0, withErrors = 0;
  // Each session is printed or summed as the load hands it over, while the next runs are
  // parsed on the other threads.
  const LoadResult loaded = streamSessions(
      file, offsets, fs, [&](std::size_t k, const TRec& rec, const std::string* message) {
        if (!options.filter.matches(rec, decoder)) return;
        if (!writer) {
          const GroupStats sums = sessionStats(rec, message != nullptr);
          groups.add(*options.by == report::GroupBy::Address ? shownAddress(rec) : rec.Date.view(),
                     sums);
          total += sums;
          return;
        }
        ++shown;
        failed += rec.Failed ? 1 : 0;
        withErrors += message ? 1 : 0;
        writer->session({k, offsets[k], offsets[k + 1] - offsets[k], &rec, message});
      });
  if (writer) {
    writer->finish(shown, failed, withErrors);
  } else {
    report::writeGroups(options.format, stdout, decoder, *options.by, groups, total);
  }
  report::flushOutput(stdout);
  if (loaded.shortened) {
    report::printMessage(
        "The log file became shorter while it was read: " + std::to_string(loaded.sessions) +
        " of " + std::to_string(n) + " sessions reported.");
    return ShortenedLog;
  }
  return 0;
}

#ifdef _WIN32
// The arguments after the program's name, in UTF-8. argv holds them in the ANSI code page,
// which cannot name every file; the wide command line can.
std::vector<std::string> utf8Arguments() {
  int n = 0;
  wchar_t** wide = CommandLineToArgvW(GetCommandLineW(), &n);
  std::vector<std::string> out;
  for (int i = 1; wide != nullptr && i < n; ++i)
    out.push_back(QString::fromWCharArray(wide[i]).toStdString());
  LocalFree(wide);
  return out;
}
#endif

}  // namespace

int main([[maybe_unused]] int argc, [[maybe_unused]] char** argv) {
  std::setlocale(LC_ALL, "");
#ifdef _WIN32
  // The output is the same bytes everywhere: UTF-8 lines ended by LF, which a text-mode
  // stream on Windows would turn into CR LF.
  _setmode(_fileno(stdout), _O_BINARY);
  _setmode(_fileno(stderr), _O_BINARY);
#endif
  CLI::App app{"Prints the sessions of a mailer's session log."};
  // On Windows the parser would take "/var/log/x.log" (a path as Wine passes it, or one
  // with forward slashes) for an option "/var..." and then miss the log file.
  app.allow_windows_style_options(false);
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
#ifdef _WIN32
    std::vector<std::string> args = utf8Arguments();
    std::reverse(args.begin(), args.end());  // the order CLI11 takes them in
    app.parse(args);
#else
    app.parse(argc, argv);
#endif
  } catch (const CLI::ParseError& e) {
    return app.exit(e) == 0 ? 0 : 2;
  }

  report::TextDecoder decoder(encoding);
  if (!decoder.isValid()) {
    report::printMessage("Unknown encoding " + report::shown(encoding));
    return 2;
  }
  if (!report::TextDecoder::isLogEncoding(encoding)) {
    report::printMessage("Encoding " + report::shown(encoding) +
                         " cannot read a log: use UTF-8 or a single-byte code page");
    return 2;
  }
  options.format = json  ? report::ReportFormat::Json
                   : tsv ? report::ReportFormat::Tsv
                         : report::ReportFormat::Table;
  if (!by.empty()) options.by = by == "address" ? report::GroupBy::Address : report::GroupBy::Date;
#ifdef _WIN32
  options.filter.addressPart = QString::fromUtf8(addressPart);  // as utf8Arguments gives it
#else
  options.filter.addressPart = QString::fromLocal8Bit(addressPart);
#endif
  for (auto [option, text, bound] : {std::tuple{sinceOption, &since, &options.filter.since},
                                     std::tuple{untilOption, &until, &options.filter.until}}) {
    if (option->count() == 0) continue;
    *bound = parseLogDate(*text);
    if (!*bound) {
      report::printMessage("Not a date: " + report::shown(*text) +
                           " (write it as the log does, such as 21 Dec 2026)");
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
  } catch (const EFOpenError& e) {
    // The file's name is outside text; the reason goes on a line of its own.
    report::printMessage("Cannot open file " + report::shown(logFile) + "\n" + e.reason());
    return 1;
  } catch (const report::WriteError& e) {
    report::printMessage(e.what());
    return 1;
  } catch (const std::exception& e) {
    std::fflush(stdout);
    report::printMessage(report::shown(e.what()));
    return 1;
  }
}
