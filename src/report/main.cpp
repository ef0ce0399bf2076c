// karvex-report [--json|--tsv] [--encoding NAME] [--by address|date] [--failed]
//               [--address TEXT] [--since DATE] [--until DATE]
//               [--grep TEXT | --grep-regex PATTERN] [--match-case] LOGFILE|-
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
// usage error, 3 the log became shorter while it was read, or a compressed log stops
// before its end (the sessions before that point are printed or summed).

#include <QCommandLineParser>
#include <QStringList>
#include <algorithm>
#include <any>
#include <clocale>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "karvex_licence.h"
#include "log/grid_columns.h"
#include "log/log_open.h"
#include "log/session_index.h"
#include "log/session_loader.h"
#include "platform/console_output.h"
#include "platform/exceptions.h"
#include "platform/file_stream.h"
#include "platform/standard_streams.h"
#include "report/messages.h"
#include "report/report_writers.h"
#include "report/stats_writers.h"
#include "stats/log_date.h"
#include "stats/session_stats.h"
#include "text/log_code_page.h"
#include "text/session_filter.h"
#include "text/session_search.h"
#include "text/text_decoder.h"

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

#ifdef _WIN32
constexpr bool onWindows = true;
#else
constexpr bool onWindows = false;
#endif

// Exit code of a log that was cut short while it was read.
constexpr int ShortenedLog = 3;

struct ReportOptions {
  report::ReportFormat format = report::ReportFormat::Table;
  std::optional<report::GroupBy> by;  // sums per group instead of sessions
  text::SessionFilter filter;
  std::unique_ptr<text::SessionSearch> search;  // the sessions whose raw text matches only
};

// What a run of the load became on the thread that parsed it: its sessions' text, or
// their sums.
struct RunOutput {
  std::string text;
  std::size_t shown = 0, failed = 0, withErrors = 0;
  StatsTable groups;
  GroupStats total;
};

// A decoder per load thread: the caller's for thread 0, copies of it for the others.
class ThreadDecoders {
 public:
  ThreadDecoders(text::TextDecoder& decoder, std::size_t threads) : decoders_{&decoder} {
    for (std::size_t t = 1; t < threads; ++t)
      decoders_.push_back(own_.emplace_back(std::make_unique<text::TextDecoder>(decoder)).get());
  }
  text::TextDecoder* operator[](std::size_t thread) const { return decoders_[thread]; }
  auto begin() const { return decoders_.begin(); }
  auto end() const { return decoders_.end(); }

 private:
  std::vector<std::unique_ptr<text::TextDecoder>> own_;
  std::vector<text::TextDecoder*> decoders_;
};

// The report's output is written in large blocks, not a line at a time.
void bufferStandardOutput() {
  static char outBuffer[1 << 16];
  std::setvbuf(stdout, outBuffer, _IOFBF, sizeof outBuffer);
}

// What a compressed log's early stop says, after the sessions reported.
int stoppedEarlyMessage(const std::string& stoppedEarly, std::size_t sessions) {
  report::printMessage("The compressed log cannot be read to its end: " + stoppedEarly + "; " +
                       std::to_string(sessions) + " sessions reported.");
  return ShortenedLog;
}

// Sums per address or per day without a search: they need neither the sessions' count nor
// their offsets first, so the log is read once, each block cut and parsed as it is read.
int printGroups(TFileStream& file, const ReportOptions& options, text::TextDecoder& decoder,
                const std::string& stoppedEarly) {
  const FormatSettings fs = FormatSettings::fromUserLocale();
  const std::size_t threads = defaultLoadThreads();
  const ThreadDecoders decoders(decoder, threads);
  const bool byAddress = *options.by == report::GroupBy::Address;
  RunStages stages;
  // Of the transfers only their sizes are summed: they are added as parsed, not kept.
  stages.transferSums = true;
  stages.prepare = [&](std::size_t worker, const ParsedRun& run, std::any& product) {
    auto* out = std::any_cast<RunOutput>(&product);
    if (out == nullptr) out = &product.emplace<RunOutput>();
    out->groups.clear();
    out->total = {};
    auto error = run.errors.begin();
    for (std::size_t i = 0; i < run.records.size(); ++i) {
      const TRec& rec = run.records[i];
      while (error != run.errors.end() && error->index < i) ++error;
      const bool failed = error != run.errors.end() && error->index == i;
      if (!options.filter.matches(rec, *decoders[worker])) continue;
      GroupStats sums = sessionStats(rec, failed);
      sums.receivedBytes = run.sums[i].received;
      sums.sentBytes = run.sums[i].sent;
      out->groups.add(byAddress ? shownAddress(rec) : rec.Date.view(), sums);
      out->total += sums;
    }
  };
  // A group's first run decides its place, as one pass over the log in order would.
  StatsTable groups;
  GroupStats total;
  stages.take = [&](const ParsedRun&, std::any& product) {
    const auto& out = std::any_cast<RunOutput&>(product);
    groups.merge(out.groups);
    total += out.total;
  };
  const OnePassResult loaded = streamLog(file, fs, stages, OnePassBlockSize, threads);
  if (loaded.end == 0) {
    report::printMessage(kEmptyLogMessage);
    return 0;
  }
  bufferStandardOutput();
  report::writeGroups(options.format, stdout, decoder, *options.by, groups, total,
                      report::outputIsTerminal());
  report::flushOutput(stdout);
  // Read once, the log has no count of sessions beforehand to set those read against.
  if (loaded.shortened) {
    report::printMessage("The log file became shorter while it was read: " +
                         std::to_string(loaded.sessions) + " sessions reported.");
    return ShortenedLog;
  }
  if (!stoppedEarly.empty()) return stoppedEarlyMessage(stoppedEarly, loaded.sessions);
  return 0;
}

// stoppedEarly: where a compressed log's text stops before its end, when it does.
int printReport(TFileStream& file, const ReportOptions& options, text::TextDecoder& decoder,
                const std::string& stoppedEarly) {
  const FormatSettings fs = FormatSettings::fromUserLocale();
  SessionOffsets offsets;
  // A literal, or a pattern's plain run, is looked for in the blocks the index reads: only
  // the sessions that hold it are read again.
  std::unique_ptr<text::BlockScan> scan;
  BlockVisitor visit;
  if (options.search && text::BlockScan::searchesBytes(*options.search)) {
    scan = std::make_unique<text::BlockScan>(*options.search);
    visit = [&scan](Offset at, std::string_view bytes) { scan->add(at, bytes); };
  }
  indexSessions(file, offsets, visit);
  const std::vector<char> wanted = scan ? scan->sessions(offsets) : std::vector<char>();
  const bool literalScanned = scan && options.search->onBytes();
  scan.reset();
  if (offsets.empty()) {
    report::printMessage(kEmptyLogMessage);
    return 0;
  }

  bufferStandardOutput();
  std::unique_ptr<report::ReportWriter> writer;
  const bool terminal = report::outputIsTerminal();
  if (!options.by) writer = report::makeWriter(options.format, stdout, terminal);
  // Each load thread filters, formats or sums the runs it parses with a decoder and a
  // formatter of its own; the calling thread is thread 0. On Windows a thread that ran Qt's
  // regular expressions faults as it ends (text/search_threads.h), and a load's threads end
  // with the load: a search of the decoded text runs on the calling thread alone there.
  const bool decodedSearch = options.search && !options.search->onBytes();
  const std::size_t threads = onWindows && decodedSearch ? 1 : defaultLoadThreads();
  const ThreadDecoders decoders(decoder, threads);
  std::vector<std::unique_ptr<report::SessionFormatter>> formatters;
  std::vector<std::unique_ptr<text::SessionMatcher>> matchers;
  if (options.search)
    for (text::TextDecoder* d : decoders)
      matchers.push_back(std::make_unique<text::SessionMatcher>(*options.search, *d));
  const BlockReader read = [&file](Offset offset, char* buffer, std::size_t count) {
    return file.ReadAt(offset, buffer, count);
  };

  RunStages stages;
  // Only the sessions whose text matches are parsed: searched in the bytes their run was
  // read into, or, for a session too large for a run, read again in blocks; a literal the
  // index's blocks found needs no second look.
  stages.wanted = wanted;
  if (options.search && !literalScanned)
    stages.select = [&](std::size_t worker, std::size_t k, std::string_view bytes) {
      if (!bytes.empty()) return matchers[worker]->matches(bytes);
      return matchers[worker]->matches(read, offsets[k],
                                       static_cast<std::size_t>(offsets[k + 1] - offsets[k]));
    };
  stages.prepare = [&](std::size_t worker, const ParsedRun& run, std::any& product) {
    auto* out = std::any_cast<RunOutput>(&product);
    if (out == nullptr) out = &product.emplace<RunOutput>();
    out->text.clear();
    out->shown = out->failed = out->withErrors = 0;
    out->groups.clear();
    out->total = {};
    auto error = run.errors.begin();
    for (std::size_t i = 0; i < run.records.size(); ++i) {
      const std::size_t k = run.first + i;
      const TRec& rec = run.records[i];
      while (error != run.errors.end() && error->index < k) ++error;
      const std::string* message =
          error != run.errors.end() && error->index == k ? &error->message : nullptr;
      if (!run.chosen.empty() && run.chosen[i] == 0) continue;
      if (!options.filter.matches(rec, *decoders[worker])) continue;
      if (!writer) {
        // Only the groups that are printed are summed.
        const GroupStats sums = sessionStats(rec, message != nullptr);
        out->groups.add(
            *options.by == report::GroupBy::Address ? shownAddress(rec) : rec.Date.view(), sums);
        out->total += sums;
        continue;
      }
      ++out->shown;
      out->failed += rec.Failed ? 1 : 0;
      out->withErrors += message ? 1 : 0;
      formatters[worker]->session({k, offsets[k], offsets[k + 1] - offsets[k], &rec, message},
                                  out->text);
    }
  };
  // The runs' texts are written and their sums added in log order: a group's first run
  // decides its place, as one pass over the log would.
  StatsTable groups;
  GroupStats total;
  std::size_t shown = 0, failed = 0, withErrors = 0;
  stages.take = [&](const ParsedRun&, std::any& product) {
    const auto& out = std::any_cast<RunOutput&>(product);
    if (writer) {
      if (!out.text.empty()) writer->write(out.text);
      shown += out.shown;
      failed += out.failed;
      withErrors += out.withErrors;
    } else {
      groups.merge(out.groups);
      total += out.total;
    }
  };
  const std::size_t n = sessionCount(offsets);
  LoadResult loaded;
  const std::size_t passes = writer ? writer->passes() : 1;
  for (std::size_t pass = 0; pass < passes; ++pass) {
    if (pass > 0) {
      writer->endPass();
      shown = failed = withErrors = 0;
      // A later pass reads no session that the earlier one found cut off.
      if (loaded.shortened) offsets.resize(loaded.sessions + 1);
    }
    formatters.clear();
    if (writer)
      for (text::TextDecoder* d : decoders) formatters.push_back(writer->formatter(*d));
    const bool shortened = loaded.shortened;
    loaded = streamRuns(file, offsets, fs, stages, StreamWindowSize, threads);
    loaded.shortened = loaded.shortened || shortened;
  }
  if (writer) {
    writer->finish(shown, failed, withErrors);
  } else {
    report::writeGroups(options.format, stdout, decoder, *options.by, groups, total, terminal);
  }
  report::flushOutput(stdout);
  if (loaded.shortened) {
    report::printMessage(
        "The log file became shorter while it was read: " + std::to_string(loaded.sessions) +
        " of " + std::to_string(n) + " sessions reported.");
    return ShortenedLog;
  }
  if (!stoppedEarly.empty()) return stoppedEarlyMessage(stoppedEarly, loaded.sessions);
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

// Memory running out while the command line is read ends the program with the runtime's
// message; every failure of the report itself is caught below.
// NOLINTNEXTLINE(bugprone-exception-escape)
int main([[maybe_unused]] int argc, [[maybe_unused]] char** argv) {
  // Before anything is opened (the locale's files included), so that nothing takes the
  // place of a closed one.
  const ClosedStandardStreams closed = guardStandardStreams();
  if (closed.output) {
    report::printMessage("Cannot write the output: standard output is closed");
    return 1;
  }
  std::setlocale(LC_ALL, "");  // NOLINT(concurrency-mt-unsafe): before any other thread
#ifdef _WIN32
  // The output is the same bytes everywhere: UTF-8 lines ended by LF, which a text-mode
  // stream on Windows would turn into CR LF.
  _setmode(_fileno(stdout), _O_BINARY);
  _setmode(_fileno(stderr), _O_BINARY);
#endif
  // Every argument is carried byte for byte (one character a byte), so that the log's name
  // and the texts reach the program exactly as they were given, whatever the locale.
  QStringList args{QStringLiteral("karvex-report")};
#ifdef _WIN32
  for (const std::string& a : utf8Arguments()) args << QString::fromLatin1(a);
#else
  for (int i = 1; i < argc; ++i) args << QString::fromLatin1(argv[i]);
#endif
  const auto bytes = [](const QString& text) { return text.toLatin1().toStdString(); };
  QCommandLineParser parser;
  parser.setApplicationDescription(
      QStringLiteral("Prints the sessions of a mailer's session log."));
  // Spelt as the viewer's.
  const QCommandLineOption helpOption({QStringLiteral("h"), QStringLiteral("help")},
                                      QStringLiteral("Shows this help and exits."));
  const QCommandLineOption versionOption(
      {QStringLiteral("v"), QStringLiteral("version")},
      QStringLiteral("Shows the version and the licence and exits."));
  const QCommandLineOption jsonOption(QStringLiteral("json"),
                                      QStringLiteral("One JSON object per session, one per line"));
  const QCommandLineOption csvOption(
      QStringLiteral("csv"),
      QStringLiteral("The grid's columns as CSV (RFC 4180), with a header row"));
  const QCommandLineOption tsvOption(QStringLiteral("tsv"),
                                     QStringLiteral("The grid's columns, tab-separated"));
  const QCommandLineOption encodingOption(
      QStringLiteral("encoding"),
#ifdef _WIN32
      QStringLiteral("Code page of the log's text: UTF-8 or any single-byte one, such as "
                     "windows-1251, cp866, koi8-r, iso-8859-1 (default: the viewer's, stored "
                     "as CodePage, else the system's ANSI code page)"),
#else
      QStringLiteral("Code page of the log's text: UTF-8 or any single-byte one, such as "
                     "windows-1251, cp866, koi8-r, iso-8859-1 (default: the viewer's, stored "
                     "as CodePage, else windows-1251)"),
#endif
      QStringLiteral("NAME"));
  const QCommandLineOption byOption(QStringLiteral("by"),
                                    QStringLiteral("Sums per remote address or per day"),
                                    QStringLiteral("address|date"));
  const QCommandLineOption failedOption(QStringLiteral("failed"),
                                        QStringLiteral("Failed sessions only"));
  const QCommandLineOption addressOption(
      QStringLiteral("address"),
      QStringLiteral("Sessions whose address contains TEXT (in any case) only"),
      QStringLiteral("TEXT"));
  const QCommandLineOption sinceOption(
      QStringLiteral("since"),
      QStringLiteral("Sessions of DATE (as the log writes it, 21 Dec 2026, or as "
                     "2026-12-21) or later"),
      QStringLiteral("DATE"));
  const QCommandLineOption historyOption(
      QStringLiteral("history"),
      QStringLiteral("The log NAME with its rotated files beside it (NAME.1, NAME.2.gz, "
                     "NAME-YYYYMMDD, ...), the oldest first, as one log"),
      QStringLiteral("NAME"));
  const QCommandLineOption untilOption(QStringLiteral("until"),
                                       QStringLiteral("Sessions of DATE or earlier"),
                                       QStringLiteral("DATE"));
  const QCommandLineOption grepOption(
      QStringLiteral("grep"),
      QStringLiteral("Sessions whose raw text contains TEXT (in any case unless --match-case) "
                     "only"),
      QStringLiteral("TEXT"));
  const QCommandLineOption grepRegexOption(
      QStringLiteral("grep-regex"),
      QStringLiteral("Sessions whose raw text, decoded, matches the regular expression PATTERN "
                     "(Perl's syntax; ^ and $ at every line) only"),
      QStringLiteral("PATTERN"));
  const QCommandLineOption matchCaseOption(
      QStringLiteral("match-case"), QStringLiteral("--grep and --grep-regex tell case apart"));
  parser.addOptions({helpOption, versionOption, jsonOption, csvOption, tsvOption, encodingOption,
                     byOption, failedOption, addressOption, sinceOption, untilOption, historyOption,
                     grepOption, grepRegexOption, matchCaseOption});
  parser.addPositionalArgument(
      QStringLiteral("LOGFILE"),
      QStringLiteral("The session log; - reads it from standard input. Several are read as "
                     "one log, in the order given (the oldest first)"),
      QStringLiteral("LOGFILE..."));
  const auto usageError = [](const std::string& text) {
    report::printMessage(text + "\nTry 'karvex-report --help'.");
    return 2;
  };
  if (!parser.parse(args)) return usageError(bytes(parser.errorText()));
  if (parser.isSet(helpOption)) {
    // Without an application object the parser cannot know the program's name.
    const QString help = parser.helpText().replace(QStringLiteral("<executable_name>"),
                                                   QStringLiteral("karvex-report"));
    return writeUtf8(stdout, help.toStdString()) && std::fflush(stdout) == 0 ? 0 : 1;
  }
  if (parser.isSet(versionOption)) {
    return writeUtf8(stdout, "karvex-report " KARVEX_VERSION "\n" KARVEX_LICENCE_LINES) &&
                   std::fflush(stdout) == 0
               ? 0
               : 1;
  }
  const QStringList positional = parser.positionalArguments();
  std::vector<std::string> logFiles;
  for (const QString& name : positional) logFiles.push_back(bytes(name));
  if (parser.isSet(historyOption)) {
    if (!logFiles.empty())
      return usageError("--history names the log; not also " + report::shown(logFiles.front()));
    logFiles = rotatedSet(bytes(parser.value(historyOption)));
  }
  if (logFiles.empty()) return usageError("LOGFILE is required");
  if (logFiles.size() > 1 && std::find(logFiles.begin(), logFiles.end(), "-") != logFiles.end())
    return usageError("- (standard input) is read alone, not with other logs");
  const bool json = parser.isSet(jsonOption);
  const bool tsv = parser.isSet(tsvOption);
  const bool csv = parser.isSet(csvOption);
  if (int{json} + int{tsv} + int{csv} > 1)
    return usageError("--json, --csv and --tsv exclude each other");
  const std::string by = bytes(parser.value(byOption));
  if (parser.isSet(byOption) && by != "address" && by != "date")
    return usageError("--by takes address or date, not " + report::shown(by));
  // The viewer's rule, so that both read a log alike.
  const std::string encoding =
      parser.isSet(encodingOption) ? bytes(parser.value(encodingOption)) : text::logCodePage();
  const std::string addressPart = bytes(parser.value(addressOption));
  const std::string since = bytes(parser.value(sinceOption));
  const std::string until = bytes(parser.value(untilOption));
  ReportOptions options;
  options.filter.failedOnly = parser.isSet(failedOption);

  text::TextDecoder decoder(encoding);
  if (!decoder.isValid()) {
    report::printMessage("Unknown encoding " + report::shown(encoding));
    return 2;
  }
  if (!text::TextDecoder::isLogEncoding(encoding)) {
    report::printMessage("Encoding " + report::shown(encoding) +
                         " cannot read a log: use UTF-8 or a single-byte code page");
    return 2;
  }
  options.format = json  ? report::ReportFormat::Json
                   : tsv ? report::ReportFormat::Tsv
                   : csv ? report::ReportFormat::Csv
                         : report::ReportFormat::Table;
  if (parser.isSet(grepOption) && parser.isSet(grepRegexOption))
    return usageError("--grep and --grep-regex exclude each other");
  if (parser.isSet(grepOption) || parser.isSet(grepRegexOption)) {
    text::SearchQuery query;
    query.regex = parser.isSet(grepRegexOption);
    const std::string given = bytes(parser.value(query.regex ? grepRegexOption : grepOption));
#ifdef _WIN32
    query.text = given;  // UTF-8, as utf8Arguments gives it
#else
    query.text = QString::fromLocal8Bit(given).toStdString();
#endif
    query.matchCase = parser.isSet(matchCaseOption);
    options.search = std::make_unique<text::SessionSearch>(query, decoder);
    if (!options.search->isValid())
      return usageError("Not a valid regular expression: " + report::shown(query.text) + ": " +
                        options.search->error() + " at character " +
                        std::to_string(options.search->errorOffset()));
  }
  if (parser.isSet(byOption))
    options.by = by == "address" ? report::GroupBy::Address : report::GroupBy::Date;
#ifdef _WIN32
  options.filter.addressPart = addressPart;  // UTF-8, as utf8Arguments gives it
#else
  options.filter.addressPart = QString::fromLocal8Bit(addressPart).toStdString();
#endif
  for (auto [option, text, bound] : {std::tuple{&sinceOption, &since, &options.filter.since},
                                     std::tuple{&untilOption, &until, &options.filter.until}}) {
    if (!parser.isSet(*option)) continue;
    *bound = parseLogDate(*text);
    if (!*bound) *bound = parseIsoDate(*text);
    if (!*bound) {
      report::printMessage("Not a date: " + report::shown(*text) +
                           " (write it as the log does, such as 21 Dec 2026, or as 2026-12-21)");
      return 2;
    }
  }
  if (closed.input && std::find(logFiles.begin(), logFiles.end(), "-") != logFiles.end()) {
    report::printMessage("Cannot read standard input: it is closed");
    return 1;
  }
  try {
    // Standard input's copy is removed when this returns, on every path.
    const OpenedLog log =
        logFiles.size() == 1
            ? openLog(logFiles.front(),
                      {.dashReadsStandardInput = true, .inflating = {}, .oneIsASet = false})
            : openLogSet(logFiles);
    if (options.by && !options.search)
      return printGroups(*log.stream, options, decoder, log.stoppedEarly);
    return printReport(*log.stream, options, decoder, log.stoppedEarly);
  } catch (const EFOpenError& e) {
    // The file's name is outside text; the reason goes on a line of its own.
    report::printMessage(report::shown(e.what()) + "\n" + e.reason());
    return 1;
  } catch (const report::WriteError& e) {
    report::printMessage(e.what());
    return 1;
  } catch (const EReadError& e) {
    // What was printed before the error stays printed; the log is named as it was given.
    std::fflush(stdout);
    const std::string& given = logFiles.front();
    const std::string name = logFiles.size() > 1 ? e.fileName()
                             : given == "-"      ? std::string("standard input")
                                                 : given;
    report::printMessage("Cannot read " + report::shown(name) + ": " + e.reason());
    return 1;
  } catch (const std::exception& e) {
    std::fflush(stdout);
    report::printMessage(report::shown(e.what()));
    return 1;
  }
}
