// karvex-report [--json|--tsv] [--encoding NAME] LOGFILE
//
// Prints the sessions of a mailer's session log: by default an aligned table of what the
// viewer's grid shows, with a last line of totals; --tsv the same columns tab-separated;
// --json one object per session. Log text is decoded from its single-byte code page and
// printed in UTF-8.
//
// Exit codes: 0 done, 1 the log cannot be opened or the output cannot be written, 2 a
// usage error, 3 the log became shorter while it was read (the sessions before its new
// end are printed).

#include <CLI/CLI.hpp>
#include <algorithm>
#include <clocale>
#include <cstdio>
#include <string>
#include <vector>

#include "log/session_index.h"
#include "log/session_loader.h"
#include "platform/exceptions.h"
#include "platform/file_stream.h"
#include "report/messages.h"
#include "report/report_writers.h"
#include "report/text_decoder.h"

namespace {

using namespace karvex;

// Sessions are loaded and printed this many at a time, so that JSON and TSV output of a
// large log needs little memory.
constexpr std::size_t Batch = 16384;

// Exit code of a log that was cut short while it was read.
constexpr int ShortenedLog = 3;

int printReport(const std::string& logFile, report::ReportFormat format,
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
  const auto writer = report::makeWriter(format, stdout, decoder);
  const std::size_t n = sessionCount(offsets);
  std::size_t reported = 0, failed = 0, withErrors = 0;
  bool shortened = false;
  std::vector<Offset> slice;
  std::vector<TRec> sessions;
  for (std::size_t base = 0; base < n && !shortened; base += Batch) {
    const std::size_t m = std::min(Batch, n - base);
    slice.assign(offsets.begin() + static_cast<std::ptrdiff_t>(base),
                 offsets.begin() + static_cast<std::ptrdiff_t>(base + m + 1));
    sessions.clear();
    sessions.resize(m + 1);
    const LoadResult loaded = loadSessions(file, slice, sessions, fs, {});
    shortened = loaded.shortened;
    auto error = loaded.errors.begin();
    for (std::size_t k = 0; k < loaded.sessions; ++k) {
      const std::string* message = nullptr;
      if (error != loaded.errors.end() && error->index == k) message = &(error++)->message;
      const TRec& rec = sessions[k];
      failed += rec.Failed ? 1 : 0;
      withErrors += message ? 1 : 0;
      writer->session({base + k, slice[k], slice[k + 1] - slice[k], &rec, message});
    }
    reported += loaded.sessions;
  }
  writer->finish(reported, failed, withErrors);
  report::flushOutput(stdout);
  if (shortened) {
    report::printMessage(
        "The log file became shorter while it was read: " + std::to_string(reported) + " of " +
        std::to_string(n) + " sessions reported.");
    return ShortenedLog;
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  std::setlocale(LC_ALL, "");
  CLI::App app{"Prints the sessions of a mailer's session log."};
  bool json = false, tsv = false;
  std::string encoding = "windows-1251";
  std::string logFile;
  auto* jsonFlag = app.add_flag("--json", json, "One JSON object per session, one per line");
  auto* tsvFlag = app.add_flag("--tsv", tsv, "The grid's columns, tab-separated");
  jsonFlag->excludes(tsvFlag);
  app.add_option("--encoding", encoding, "Code page of the log's text")->capture_default_str();
  app.add_option("LOGFILE", logFile, "The session log")->required();
  try {
    app.parse(argc, argv);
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
  const auto format = json  ? report::ReportFormat::Json
                      : tsv ? report::ReportFormat::Tsv
                            : report::ReportFormat::Table;
  try {
    return printReport(logFile, format, decoder);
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
