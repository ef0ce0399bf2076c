// Runs karvex-report on logs under tests/fixtures/report and compares its whole output
// with the expected files beside them.

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "karvex_licence.h"
#include "run_report.h"

namespace {

std::string readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  EXPECT_TRUE(in) << "missing " << path;
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

using karvex::test::ReportRun;
using karvex::test::runReport;
using karvex::test::sourcePath;

struct GoldenCase {
  const char* name;
  std::vector<std::string> args;  // log paths relative to the source tree
  const char* expected;           // expected standard output, relative to the source tree
};
void PrintTo(const GoldenCase& c, std::ostream* os) {
  *os << c.name;
}

class ReportGoldenTest : public testing::TestWithParam<GoldenCase> {};

TEST_P(ReportGoldenTest, OutputIsTheExpectedFile) {
  const GoldenCase& c = GetParam();
  std::vector<std::string> args;
  for (const std::string& a : c.args) args.push_back(a.ends_with(".log") ? sourcePath(a) : a);
  const ReportRun r = runReport(args);
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.out, readFile(sourcePath(c.expected)));
}

INSTANTIATE_TEST_SUITE_P(
    Logs, ReportGoldenTest,
    testing::Values(GoldenCase{"SampleJson",
                               {"--json", "samples/sample.log"},
                               "tests/fixtures/report/sample.expected.jsonl"},
                    GoldenCase{"SampleTable",
                               {"samples/sample.log"},
                               "tests/fixtures/report/sample.expected.txt"},
                    GoldenCase{"LfOnlyJson",
                               {"--json", "tests/fixtures/report/lf_only.log"},
                               "tests/fixtures/report/lf_only.expected.jsonl"},
                    GoldenCase{"MendsJson",
                               {"--json", "tests/fixtures/report/mends.log"},
                               "tests/fixtures/report/mends.expected.jsonl"},
                    GoldenCase{"BlockBoundaryJson",
                               {"--json", "tests/fixtures/report/block_boundary.log"},
                               "tests/fixtures/report/block_boundary.expected.jsonl"},
                    GoldenCase{"DurationsJson",
                               {"--json", "tests/fixtures/report/durations.log"},
                               "tests/fixtures/report/durations.expected.jsonl"},
                    GoldenCase{"NoMarkJson",
                               {"--json", "tests/fixtures/report/no_mark.log"},
                               "tests/fixtures/report/no_mark.expected.jsonl"}),
    [](const auto& tp) { return std::string(tp.param.name); });

TEST(ReportTest, TsvHasTheGridColumnsAndTheError) {
  const ReportRun r = runReport({"--tsv", sourcePath("samples/sample.log")});
  ASSERT_EQ(r.exitCode, 0);
  const std::string header = "A\tP\tДата\tВремя\tАдрес\tДлительность\tR\tS\tR CPS\tS CPS\terror\n";
  ASSERT_TRUE(r.out.starts_with(header));
  EXPECT_NE(r.out.find("\n\t\t22 Dec 2026\t08:00:00\t2:5020/88\t\t1\t\t0\t\t'1.5M' is not a valid "
                       "integer value\n"),
            std::string::npos);
  EXPECT_NE(r.out.find("\nF\tP\t21 Dec 2026\t11:02:10\t2:5020/2110.4\t00:00:52\t\t\t\t\t\n"),
            std::string::npos);
}

TEST(ReportTest, EncodingNamesTheLogsCodePage) {
  const ReportRun r =
      runReport({"--json", "--encoding", "KOI8-R", sourcePath("samples/sample.log")});
  ASSERT_EQ(r.exitCode, 0);
  // The cp1251 bytes of the Cyrillic file name read as other letters in KOI8-R.
  EXPECT_EQ(r.out.find("ОТВЕТ.TXT"), std::string::npos);
  EXPECT_NE(r.out.find("\"name\":\"нрбер.TXT\""), std::string::npos) << r.out;
}

#ifndef _WIN32
// Without --encoding the report reads the log as the viewer does: in the code page stored
// in its settings, else in Windows-1251.
TEST(ReportTest, TheViewersStoredCodePageIsTheDefault) {
  QTemporaryDir config;
  ASSERT_TRUE(config.isValid());
  ASSERT_TRUE(QDir().mkpath(config.filePath("Quillbeck")));
  QFile settings(config.filePath("Quillbeck/Karvex.reg"));
  ASSERT_TRUE(settings.open(QIODevice::WriteOnly));
  settings.write(
      "Windows Registry Editor Version 5.00\r\n\r\n"
      "[HKEY_CURRENT_USER\\Software\\Quillbeck\\Karvex]\r\n"
      "\"CodePage\"=\"KOI8-R\"\r\n");
  settings.close();
  const std::vector<std::pair<QString, QString>> stored{{"XDG_CONFIG_HOME", config.path()}};
  const std::string log = sourcePath("samples/sample.log");
  const ReportRun koi8 = runReport({"--json", log}, nullptr, stored);
  ASSERT_EQ(koi8.exitCode, 0) << koi8.err;
  EXPECT_NE(koi8.out.find("\"name\":\"нрбер.TXT\""), std::string::npos) << koi8.out;
  // --encoding decides over it; with nothing stored the default is Windows-1251.
  const ReportRun named = runReport({"--json", "--encoding", "windows-1251", log}, nullptr, stored);
  EXPECT_NE(named.out.find("ОТВЕТ.TXT"), std::string::npos) << named.out;
  EXPECT_NE(runReport({"--json", log}).out.find("ОТВЕТ.TXT"), std::string::npos);
}
#endif

// A log under a folder whose name the system's code page may not even hold: on Windows the
// name reaches the program only in its Unicode command line.
TEST(ReportTest, ReadsALogWhosePathIsNotAscii) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString folder = dir.filePath(QString::fromUtf8("Логи λ"));
  ASSERT_TRUE(QDir().mkpath(folder));
  const QString log = folder + "/sample.log";
  ASSERT_TRUE(QFile::copy(QString::fromStdString(sourcePath("samples/sample.log")), log));
  const ReportRun r = runReport({log.toStdString()});
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(r.out, readFile(sourcePath("tests/fixtures/report/sample.expected.txt")));
}

TEST(ReportTest, HelpNamesTheProgramAndEveryOptionAndNeedsNoLog) {
  const ReportRun r = runReport({"--help"});
  EXPECT_EQ(r.exitCode, 0);
  EXPECT_TRUE(r.out.starts_with("Usage: karvex-report [options] LOGFILE...\n")) << r.out;
  for (const char* option :
       {"--json", "--tsv", "--encoding <NAME>", "--by <address|date>", "--failed",
        "--address <TEXT>", "--since <DATE>", "--until <DATE>", "--history <NAME>", "--version"})
    EXPECT_NE(r.out.find(option), std::string::npos) << option;
  EXPECT_EQ(r.err, "");
}

TEST(ReportTest, VersionIsTheProjectsAndNeedsNoLog) {
  const ReportRun r = runReport({"--version"});
  EXPECT_EQ(r.exitCode, 0);
  EXPECT_EQ(r.out, "karvex-report " KARVEX_VERSION "\n" KARVEX_LICENCE_LINES);
  EXPECT_EQ(r.err, "");
}

struct ExitCase {
  const char* name;
  std::vector<std::string> args;
  int exitCode;
  std::string err;  // the start of standard error
};
void PrintTo(const ExitCase& c, std::ostream* os) {
  *os << c.name;
}

class ReportExitTest : public testing::TestWithParam<ExitCase> {};

TEST_P(ReportExitTest, ExitCodeAndMessage) {
  const ExitCase& c = GetParam();
  std::vector<std::string> args;
  for (const std::string& a : c.args) args.push_back(a.ends_with(".log") ? sourcePath(a) : a);
  const ReportRun r = runReport(args);
  EXPECT_EQ(r.exitCode, c.exitCode);
  EXPECT_TRUE(r.err.starts_with(c.err)) << r.err;
  if (c.exitCode != 0 || !c.err.empty()) {
    EXPECT_EQ(r.out, "");
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cli, ReportExitTest,
    testing::Values(
        ExitCase{"EmptyLog",
                 {"tests/fixtures/report/empty.log"},
                 0,
                 "karvex-report: Лог-файл пуст или почти пуст ;-)\n"},
        ExitCase{"EmptyLogJson",
                 {"--json", "tests/fixtures/report/empty.log"},
                 0,
                 "karvex-report: Лог-файл пуст или почти пуст ;-)\n"},
        ExitCase{"MissingFile",
                 {"tests/fixtures/report/missing.log"},
                 1,
                 "karvex-report: Cannot open file " +
                     sourcePath("tests/fixtures/report/missing.log") + "\n"},
        ExitCase{"NoArguments", {}, 2, ""},
        ExitCase{"JsonAndTsv", {"--json", "--tsv", "samples/sample.log"}, 2, ""},
        ExitCase{"UnknownOption", {"--xml", "samples/sample.log"}, 2, ""},
        ExitCase{"InputWithALog",
                 {"samples/sample.log", "-"},
                 2,
                 "karvex-report: - (standard input) is read alone"},
        ExitCase{"GroupingWithoutValue", {"--by"}, 2, "karvex-report: Missing value after '--by'"},
        ExitCase{"UnknownEncoding",
                 {"--encoding", "no-such-code-page", "samples/sample.log"},
                 2,
                 "karvex-report: Unknown encoding no-such-code-page"}),
    [](const auto& tp) { return std::string(tp.param.name); });

}  // namespace
