// karvex-report when things go wrong: output that cannot be written, a path that is no
// regular file, a log cut short by a second writer while it is read, code pages that
// cannot read a log, and control characters in messages on a terminal.

#include <gtest/gtest.h>

#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "log_generator.h"
#include "run_report.h"

#include <fcntl.h>
#include <pty.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

std::string sample() {
  return karvex::test::sourcePath("samples/sample.log");
}

using karvex::test::pinnedEnvironment;
using karvex::test::ReportRun;

// Standard output goes to outFile when one is named.
ReportRun runReport(const std::vector<std::string>& args, const QString& outFile = {}) {
  QProcess p;
  p.setProcessEnvironment(pinnedEnvironment());
  return karvex::test::runReportIn(p, args, nullptr, outFile);
}

class ReportFailureTest : public testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(dir_.isValid()); }
  std::string path(const std::string& name) const {
    return dir_.filePath(QString::fromStdString(name)).toStdString();
  }
  QTemporaryDir dir_;
};

struct OutputCase {
  const char* name;
  std::vector<std::string> options;
};
void PrintTo(const OutputCase& c, std::ostream* os) {
  *os << c.name;
}

class FullOutputTest : public ReportFailureTest, public testing::WithParamInterface<OutputCase> {};

TEST_P(FullOutputTest, AWriteThatFailsIsOneMessageAndExitOne) {
  std::vector<std::string> args = GetParam().options;
  args.push_back(sample());
  const ReportRun r = runReport(args, "/dev/full");
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_EQ(r.err, "karvex-report: Cannot write the report: No space left on device\n");
}

TEST_F(ReportFailureTest, HelpAndVersionThatCannotBeWrittenExitOne) {
  for (const char* option : {"--help", "--version"}) {
    const ReportRun r = runReport({option}, "/dev/full");
    EXPECT_EQ(r.exitCode, 1) << option;
  }
}

INSTANTIATE_TEST_SUITE_P(Formats, FullOutputTest,
                         testing::Values(OutputCase{"json", {"--json"}},
                                         OutputCase{"tsv", {"--tsv"}}, OutputCase{"table", {}},
                                         OutputCase{"sums_json", {"--by", "address", "--json"}},
                                         OutputCase{"sums_table", {"--by", "date"}}),
                         [](const auto& p) { return std::string(p.param.name); });

enum class NotAFile { Missing, Folder, Fifo, FifoWithWriter, Device, LinkLoop };
struct NotAFileCase {
  const char* name;
  NotAFile kind;
  const char* reason;
};
void PrintTo(const NotAFileCase& c, std::ostream* os) {
  *os << c.name;
}

class NotAFileTest : public ReportFailureTest, public testing::WithParamInterface<NotAFileCase> {};

TEST_P(NotAFileTest, IsRefusedWithTheReasonOnASecondLine) {
  const NotAFileCase& c = GetParam();
  std::string log = path("log");
  std::thread writer;
  int writerFd = -1;
  switch (c.kind) {
    case NotAFile::Missing:
      break;
    case NotAFile::Folder:
      fs::create_directory(log);
      break;
    case NotAFile::Fifo:
    case NotAFile::FifoWithWriter:
      ASSERT_EQ(::mkfifo(log.c_str(), 0600), 0);
      if (c.kind == NotAFile::FifoWithWriter) {
        writer = std::thread([&] {
          writerFd = ::open(log.c_str(), O_WRONLY);
          if (writerFd >= 0) {
            const char text[] = "^ 22 Dec 2026 10:00:00 Calling\r\n";
            (void)!::write(writerFd, text, sizeof text - 1);
          }
        });
      }
      break;
    case NotAFile::Device:
      log = "/dev/null";
      break;
    case NotAFile::LinkLoop:
      fs::create_symlink(log, log);
      break;
  }
  const ReportRun r = runReport({"--json", log});
  if (writer.joinable()) {
    const int reader = ::open(log.c_str(), O_RDONLY | O_NONBLOCK);  // lets the writer go
    writer.join();
    if (reader >= 0) ::close(reader);
    if (writerFd >= 0) ::close(writerFd);
  }
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_EQ(r.err, "karvex-report: Cannot open file " + log + "\n" + c.reason + "\n");
  EXPECT_EQ(r.out, "");
}

INSTANTIATE_TEST_SUITE_P(
    Paths, NotAFileTest,
    testing::Values(
        NotAFileCase{"Missing", NotAFile::Missing, "No such file or directory"},
        NotAFileCase{"Folder", NotAFile::Folder, "Is a directory"},
        NotAFileCase{"Fifo", NotAFile::Fifo, "Is a FIFO, not a regular file"},
        NotAFileCase{"FifoWithWriter", NotAFile::FifoWithWriter, "Is a FIFO, not a regular file"},
        NotAFileCase{"Device", NotAFile::Device, "Is a character device, not a regular file"},
        NotAFileCase{"LinkLoop", NotAFile::LinkLoop, "Too many levels of symbolic links"}),
    [](const auto& p) { return std::string(p.param.name); });

// The report stops writing while nobody reads its output, in the first of its batches of
// sessions; a second writer then cuts the log in a later batch, and the report goes on.
TEST_F(ReportFailureTest, ALogCutShortWhileItIsReadSaysSoAndExitsThree) {
  constexpr std::size_t Sessions = 60000;
  constexpr std::size_t CutAt = 40000;  // the first session that is gone
  const std::string log = path("big.log");
  const std::string content = karvex::generateSessions(Sessions, {});
  std::vector<std::size_t> marks;
  for (std::size_t i = content.find('^'); i != std::string::npos; i = content.find('^', i + 1))
    marks.push_back(i);
  ASSERT_EQ(marks.size(), Sessions);
  std::ofstream(log, std::ios::binary) << content;

  QProcess p;
  p.setProcessEnvironment(pinnedEnvironment());
  p.start(KARVEX_REPORT, karvex::test::argumentList({"--json", log}));
  ASSERT_TRUE(p.waitForReadyRead(-1));
  fs::resize_file(log, marks[CutAt]);
  QByteArray out;
  while (p.state() != QProcess::NotRunning) {
    p.waitForReadyRead(1000);
    out += p.readAllStandardOutput();
  }
  p.waitForFinished(-1);
  out += p.readAllStandardOutput();
  EXPECT_EQ(p.exitCode(), 3);
  EXPECT_EQ(p.readAllStandardError().toStdString(),
            "karvex-report: The log file became shorter while it was read: 40000 of 60000 sessions "
            "reported.\n");
  EXPECT_EQ(static_cast<std::size_t>(out.count('\n')), CutAt);
  EXPECT_TRUE(out.endsWith("\n"));
  // No row for a session that is gone: no "'' is not a valid time" rows.
  EXPECT_FALSE(out.contains("is not a valid time"));
}

struct EncodingCase {
  const char* name;
  bool accepted;
};
void PrintTo(const EncodingCase& c, std::ostream* os) {
  *os << c.name;
}

class EncodingTest : public testing::TestWithParam<EncodingCase> {};

TEST_P(EncodingTest, OnlyUtf8AndSingleByteCodePagesReadALog) {
  const EncodingCase& c = GetParam();
  const ReportRun r = runReport({"--json", "--encoding", c.name, sample()});
  if (c.accepted) {
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_NE(r.out, "");
  } else {
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_EQ(r.err, std::string("karvex-report: Encoding ") + c.name +
                         " cannot read a log: use UTF-8 or a single-byte code page\n");
    EXPECT_EQ(r.out, "");
  }
}

INSTANTIATE_TEST_SUITE_P(
    Names, EncodingTest,
    testing::Values(EncodingCase{"windows-1251", true}, EncodingCase{"KOI8-R", true},
                    EncodingCase{"IBM866", true}, EncodingCase{"ISO-8859-1", true},
                    EncodingCase{"UTF-8", true}, EncodingCase{"UTF-16", false},
                    EncodingCase{"UTF-16LE", false}, EncodingCase{"UTF-32", false},
                    EncodingCase{"Locale", false}, EncodingCase{"Shift_JIS", false},
                    EncodingCase{"GB18030", false}, EncodingCase{"ISO-2022-JP", false},
                    EncodingCase{"UTF-7", false}),
    [](const auto& p) {
      std::string name = p.param.name;
      std::replace(name.begin(), name.end(), '-', '_');
      return name;
    });

enum class OnTerminal { Errors, Output };

// Standard error (or standard output) on a terminal of its own (a pseudo-terminal), the
// other discarded; what the terminal got is in err either way.
ReportRun runOnTerminal(const std::vector<std::string>& args,
                        OnTerminal which = OnTerminal::Errors) {
  ReportRun r;
  int master = -1;
  const pid_t pid = ::forkpty(&master, nullptr, nullptr, nullptr);
  if (pid == 0) {
    const int null = ::open("/dev/null", O_WRONLY);
    ::dup2(null, which == OnTerminal::Errors ? 1 : 2);
    ::setenv("LC_ALL", "C", 1);
    std::vector<char*> argv{const_cast<char*>(KARVEX_REPORT)};
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    ::execv(KARVEX_REPORT, argv.data());
    ::_exit(127);
  }
  if (pid < 0) return r;
  char buffer[4096];
  for (;;) {
    const ssize_t n = ::read(master, buffer, sizeof buffer);
    if (n <= 0) break;  // EIO once the child has gone
    r.err.append(buffer, static_cast<std::size_t>(n));
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  ::close(master);
  r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return r;
}

TEST_F(ReportFailureTest, ControlCharactersOfANameAreEscapedOnATerminalOnly) {
  const std::string log = path("log\x1b]0;title\x07 \x1b[31mred\xc2\x9b.log");
  const std::string shown = path("log\\x1b]0;title\\x07 \\x1b[31mred\\u009b.log");
  const ReportRun terminal = runOnTerminal({log});
  EXPECT_EQ(terminal.exitCode, 1);
  // The terminal turns each line end into CR LF.
  EXPECT_EQ(terminal.err,
            "karvex-report: Cannot open file " + shown + "\r\nNo such file or directory\r\n");
  const ReportRun pipe = runReport({log});
  EXPECT_EQ(pipe.err, "karvex-report: Cannot open file " + log + "\nNo such file or directory\n");
}

// Addresses that would turn the terminal red, retitle it, set its clipboard (OSC 52) or
// start a C1 control sequence, in a log of two sessions.
std::string steeringLog() {
  std::string log = "Log opened\r\n";
  for (const char* address : {"esc\x1b[31mred", "t\x1b]0;title\x07\x1b]52;c;ZXZpbA==\x07",
                              "c1\xc2\x9b"
                              "7m"}) {
    log += "^ 21 Dec 2026 10:00:00 Calling\r\n";
    log += std::string("+ 21 Dec 2026 10:00:01    Address : ") + address + "\r\n";
    log += "+ 21 Dec 2026 10:00:09 Session completed successfully\r\n";
  }
  return log;
}

TEST_F(ReportFailureTest, LogTextCannotSteerTheTerminalInAnyForm) {
  const std::string log = path("steering.log");
  {
    std::ofstream out(log, std::ios::binary);
    out << steeringLog();
  }
  for (const std::vector<std::string>& options :
       {std::vector<std::string>{}, {"--tsv"}, {"--by", "address"}, {"--by", "address", "--tsv"}}) {
    std::vector<std::string> args = options;
    args.push_back(log);
    // The CP866 of ESC and BEL is ESC and BEL, and it shows \x9b as a letter: UTF-8 here,
    // so that a C1 control would be one.
    args.insert(args.begin(), {"--encoding", "utf-8"});
    const ReportRun terminal = runOnTerminal(args, OnTerminal::Output);
    const std::string what = options.empty() ? "table" : options.back();
    EXPECT_EQ(terminal.exitCode, 0) << what;
    EXPECT_EQ(terminal.err.find('\x1b'), std::string::npos) << what << ": " << terminal.err;
    EXPECT_EQ(terminal.err.find('\x07'), std::string::npos) << what;
    EXPECT_NE(terminal.err.find("esc\\x1b[31mred"), std::string::npos) << what << terminal.err;
    EXPECT_NE(terminal.err.find("t\\x1b]0;title\\x07"), std::string::npos) << what;
    EXPECT_EQ(terminal.err.find("\xc2\x9b"), std::string::npos) << what;
    EXPECT_NE(terminal.err.find("c1\\u009b7m"), std::string::npos) << what;
    // To a pipe the bytes stay as they are.
    const ReportRun pipe = runReport(args);
    EXPECT_NE(pipe.out.find("esc\x1b[31mred"), std::string::npos) << what;
  }
  // JSON escapes them wherever it goes.
  const ReportRun json = runOnTerminal({"--json", log}, OnTerminal::Output);
  EXPECT_EQ(json.err.find('\x1b'), std::string::npos);
  EXPECT_NE(json.err.find("esc\\u001"), std::string::npos) << json.err;
}

// A right-to-left override makes "2:5020/<U+202E>/3" read as "2:5020/3/" on a terminal.
TEST_F(ReportFailureTest, DirectionMarksAndZeroWidthCharactersShowOnATerminal) {
  const std::string log = path("bidi.log");
  {
    std::ofstream out(log, std::ios::binary);
    out << "^ 21 Dec 2026 10:00:00 Calling\r\n"
           "+ 21 Dec 2026 10:00:01    Address : 2:5020/\xE2\x80\xAE/3\xE2\x80\x8B"
           "soft\xC2\xADhyphen\r\n"
           "+ 21 Dec 2026 10:00:09 Session completed successfully\r\n";
  }
  for (const std::vector<std::string>& options :
       {std::vector<std::string>{}, {"--tsv"}, {"--by", "address"}}) {
    std::vector<std::string> args = options;
    args.push_back(log);
    args.insert(args.begin(), {"--encoding", "utf-8"});
    const std::string what = options.empty() ? "table" : options.back();
    const ReportRun terminal = runOnTerminal(args, OnTerminal::Output);
    EXPECT_NE(terminal.err.find("2:5020/<U+202E>/3<U+200B>soft\xC2\xADhyphen"), std::string::npos)
        << what << ": " << terminal.err;
    EXPECT_EQ(terminal.err.find("\xE2\x80"), std::string::npos) << what;
    const ReportRun pipe = runReport(args);
    EXPECT_NE(pipe.out.find("2:5020/\xE2\x80\xAE/3"), std::string::npos) << what;
  }
}

TEST_F(ReportFailureTest, AnUnknownEncodingIsEscapedOnATerminal) {
  const ReportRun terminal = runOnTerminal({"--encoding", "no\x1b[2Jpage", sample()});
  EXPECT_EQ(terminal.exitCode, 2);
  EXPECT_EQ(terminal.err, "karvex-report: Unknown encoding no\\x1b[2Jpage\r\n");
}

}  // namespace
