// karvex-report with its standard descriptors closed, and its copy of standard input when
// the report is ended from outside: the copy never outlives it, and goes where TMPDIR says.

#include <gtest/gtest.h>
#include <signal.h>

#include <QDir>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "log_generator.h"
#include "run_report.h"

namespace {

namespace fs = std::filesystem;

std::string sample() {
  return karvex::test::sourcePath("samples/sample.log");
}

// The report run by a shell whose redirections come after the report's arguments.
karvex::test::ReportRun runThroughShell(const std::string& redirections,
                                        const std::vector<std::string>& args) {
  QProcess p;
  p.setProcessEnvironment(karvex::test::pinnedEnvironment());
  // The shell takes the first argument after the script as $0, here the report, and the rest as
  // "$@", which keeps arguments with blanks whole. exec puts the report in the shell's place, so
  // the exit status is its own. The redirections are pasted in as shell text and must bring their
  // own quotes.
  QStringList shellArgs{"-c", QString::fromStdString("exec \"$0\" \"$@\" " + redirections),
                        KARVEX_REPORT};
  for (const std::string& a : args) shellArgs << QString::fromStdString(a);
  p.start("/bin/sh", shellArgs);
  p.waitForFinished(-1);
  // An end by a signal gives -1, which no expected exit code equals.
  return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1,
          p.readAllStandardOutput().toStdString(), p.readAllStandardError().toStdString()};
}

struct ClosedCase {
  const char* name;
  // SAMPLE, here or as a whole argument, stands for the sample log's path, which the test puts in.
  std::string redirections;
  std::vector<std::string> args;
  int exitCode;
  std::string err;
};
void PrintTo(const ClosedCase& c, std::ostream* os) {
  *os << c.name;
}

class ClosedStream : public testing::TestWithParam<ClosedCase> {};

// A newly opened file gets the lowest free descriptor. With standard output closed, a file the
// report opens could become descriptor 1 and pass for its output, so a closed stream has to be
// told from such a file.
TEST_P(ClosedStream, IsToldFromAFileOfTheReportsOwn) {
  const ClosedCase& c = GetParam();
  std::vector<std::string> args = c.args;
  for (std::string& a : args)
    if (a == "SAMPLE") a = sample();
  std::string redirections = c.redirections;
  // The first SAMPLE, 6 characters long, is replaced by the path in single quotes, since the shell
  // will read it.
  if (const auto at = redirections.find("SAMPLE"); at != std::string::npos)
    redirections.replace(at, 6, "'" + sample() + "'");
  const karvex::test::ReportRun r = runThroughShell(redirections, args);
  EXPECT_EQ(r.exitCode, c.exitCode);
  EXPECT_EQ(r.err, c.err);
  if (c.exitCode != 0) {
    EXPECT_EQ(r.out, "");
  }
}

INSTANTIATE_TEST_SUITE_P(
    Descriptors, ClosedStream,
    testing::Values(
        ClosedCase{"input_closed",
                   "<&-",
                   {"--json", "-"},
                   1,
                   "karvex-report: Cannot read standard input: it is closed\n"},
        ClosedCase{"output_closed",
                   "< SAMPLE >&-",
                   {"-"},
                   1,
                   "karvex-report: Cannot write the output: standard output is closed\n"},
        ClosedCase{"output_closed_file",
                   ">&-",
                   {"SAMPLE"},
                   1,
                   "karvex-report: Cannot write the output: standard output is closed\n"},
        // A closed input does not matter when the log is a file.
        ClosedCase{"input_closed_file", "<&-", {"--tsv", "SAMPLE"}, 0, ""}),
    [](const auto& p) { return std::string(p.param.name); });

TEST(ClosedStream, AClosedErrorStreamLeavesTheReportAsItIs) {
  const karvex::test::ReportRun closed = runThroughShell("2>&-", {"--json", sample()});
  const karvex::test::ReportRun open = karvex::test::runReport({"--json", sample()});
  EXPECT_EQ(closed.exitCode, 0);
  EXPECT_EQ(closed.out, open.out);
}

// The descriptors the process holds that name a file in folder.
std::vector<std::string> openFilesIn(qint64 pid, const QString& folder) {
  // With the error code, a process that is gone gives an empty list and no exception. A descriptor
  // closed between the listing and the reading of its link is passed over.
  std::vector<std::string> out;
  std::error_code ec;
  for (const auto& fd : fs::directory_iterator("/proc/" + std::to_string(pid) + "/fd", ec)) {
    const std::string target = fs::read_symlink(fd.path(), ec).string();
    // The slash keeps out a neighbour whose name only begins alike: /tmp/ab must not match
    // /tmp/abc/x.
    if (!ec && target.rfind(folder.toStdString() + "/", 0) == 0) out.push_back(target);
  }
  return out;
}

class EndedFromOutside : public testing::TestWithParam<int> {};

TEST_P(EndedFromOutside, LeavesNoCopyOfStandardInput) {
  QTemporaryDir tmp;
  ASSERT_TRUE(tmp.isValid());
  // The links in /proc show resolved paths, so a temporary folder reached through a symbolic link
  // would otherwise match none of them.
  const QString folder = QDir(tmp.path()).canonicalPath();
  QProcess p;
  QProcessEnvironment env = karvex::test::pinnedEnvironment();
  env.insert("TMPDIR", folder);
  p.setProcessEnvironment(env);
  p.start(KARVEX_REPORT, {"--json", "-"});
  ASSERT_TRUE(p.waitForStarted(-1));
  // The log must give more output than the pipe holds, or the report could finish before it is
  // looked at.
  const std::string log = karvex::generateSessions(60000, {});
  p.write(log.data(), static_cast<qint64>(log.size()));
  // Without the end of input the report would go on waiting for more of the log.
  p.closeWriteChannel();
  // The report stops writing while nobody reads its output: it is at work on its copy.
  ASSERT_TRUE(p.waitForReadyRead(-1));
  // Both looks are taken before the signal, as the process's entries in /proc go with it. SIGKILL
  // leaves no chance to clean up, so the copy must have lost its name by now.
  const std::vector<std::string> held = openFilesIn(p.processId(), folder);
  const bool nameless =
      QDir(folder).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
  ::kill(static_cast<pid_t>(p.processId()), GetParam());
  EXPECT_FALSE(held.empty()) << "the copy is not in TMPDIR";
  // Linux adds "(deleted)" to the link of an open file whose name has been removed.
  for (const std::string& file : held) EXPECT_NE(file.find("(deleted)"), std::string::npos) << file;
  EXPECT_TRUE(nameless);
  // The last look at the folder counts only once the process has ended.
  p.waitForFinished(-1);
  EXPECT_TRUE(QDir(folder).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden));
}

// sigabbrev_np gives the signal's name without SIG, so the tests end in TERM, INT and KILL.
INSTANTIATE_TEST_SUITE_P(Signals, EndedFromOutside, testing::Values(SIGTERM, SIGINT, SIGKILL),
                         [](const auto& p) { return std::string(sigabbrev_np(p.param)); });

}  // namespace
