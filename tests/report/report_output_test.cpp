// What the streamed JSON and TSV output keeps of texts that need escaping or would break
// the columns, and of a log whose output passes through the output buffer many times.

#include <gtest/gtest.h>

#include <QStandardPaths>
#include <algorithm>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "../log/temp_log_file.h"
#include "log_generator.h"
#include "run_report.h"

namespace karvex {
namespace {

using Json = nlohmann::json;

std::vector<std::string> linesOf(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// An address and a sent file's name holding a quote, a backslash, a tab, control
// characters and a letter of the log's code page (0xE0, "а" in windows-1251).
const std::string OddTexts =
    "^ 22 Dec 2026 10:05:00 Calling\r\n"
    "  22 Dec 2026 10:05:01    Address : a\"b\\c\td\x01\x0b\x1f\xe0\r\n"
    "  22 Dec 2026 10:05:02 Sending 'x\"\\\xe0.txt' (2,048b)\r\n"
    "  22 Dec 2026 10:05:04 Sent 'x\"\\\xe0.txt'\r\n"
    "  22 Dec 2026 10:05:05 Session completed successfully\r\n";

// The cells a line takes up to `end`, counted here by hand: the CJK letters and kana of
// these logs (three bytes from 0xE3) two, combining marks (two bytes 0xCC/0xCD) none.
std::size_t cellsUpTo(const std::string& line, std::size_t end) {
  std::size_t cells = 0;
  for (std::size_t i = 0; i < end;) {
    const auto c = static_cast<unsigned char>(line[i]);
    if (c >= 0xE3 && c <= 0xE9) {
      cells += 2, i += 3;
    } else if (c == 0xCC || c == 0xCD) {
      i += 2;
    } else if (c >= 0xC0) {
      cells += 1, i += 2;
    } else {
      cells += 1, i += 1;
    }
  }
  return cells;
}

TEST(ReportOutputTest, TheTableAlignsWideAndCombiningCharacters) {
  std::string text;
  for (const char* address : {"東京ノード", "2:5020/1", "Cafe\xCC\x81", "Неизвестный"}) {
    text += "^ 22 Dec 2026 10:05:00 Calling\r\n";
    text += std::string("  22 Dec 2026 10:05:01    Address : ") + address + "\r\n";
    text += "  22 Dec 2026 10:05:05 Session completed successfully\r\n";
  }
  test::TempLogFile log(text);
  for (const char* by : {"", "address"}) {
    std::vector<std::string> args{"--encoding", "utf-8", log.name()};
    if (*by != '\0') args.insert(args.begin(), {"--by", by});
    const test::ReportRun r = test::runReport(args);
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const std::vector<std::string> lines = linesOf(r.out);
    ASSERT_GE(lines.size(), 5u) << r.out;
    // The column after the address starts in the same cell on every row.
    const std::string next = *by == '\0' ? "00:00:05" : "1";
    std::vector<std::size_t> starts;
    for (std::size_t row = 1; row <= 4; ++row) {
      const std::string& line = lines[row];
      const std::size_t addressEnd =
          *by == '\0' ? line.find(next) : line.find_first_of(' ', line.find_first_not_of(' '));
      starts.push_back(cellsUpTo(line, line.find(next, addressEnd)));
    }
    for (std::size_t row = 1; row < 4; ++row)
      EXPECT_EQ(starts[row], starts[0]) << (*by ? by : "sessions") << "\n" << r.out;
  }
}

TEST(ReportOutputTest, JsonTextsReadBackAsTheLogWroteThem) {
  test::TempLogFile log(OddTexts);
  const test::ReportRun r = test::runReport({"--json", log.name()});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  const std::vector<std::string> lines = linesOf(r.out);
  ASSERT_EQ(lines.size(), 1u) << r.out;
  const Json session = Json::parse(lines[0]);
  // The address ends two bytes before the line end's place, whatever the address holds.
  EXPECT_EQ(session["address"], "a\"b\\c\td\x01\x0b\x1f\xd0\xb0");
  ASSERT_EQ(session["files"].size(), 1u);
  EXPECT_EQ(session["files"][0]["name"], "x\"\\\xd0\xb0.txt");
  EXPECT_EQ(session["files"][0]["size"], 2048);
}

TEST(ReportOutputTest, TsvTabsInTextsBecomeBlanks) {
  test::TempLogFile log(OddTexts);
  const test::ReportRun r = test::runReport({"--tsv", log.name()});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  const std::vector<std::string> lines = linesOf(r.out);
  ASSERT_EQ(lines.size(), 2u) << r.out;
  std::vector<std::string> fields;
  std::istringstream row(lines[1]);
  for (std::string f; std::getline(row, f, '\t');) fields.push_back(f);
  ASSERT_GE(fields.size(), 5u) << lines[1];
  EXPECT_EQ(fields[4], "a\"b\\c d\x01\x0b\x1f\xd0\xb0");
}

// Several megabytes of output: every session once, in the log's order, in both forms.
TEST(ReportOutputTest, ALargeLogGivesEverySessionInOrder) {
  const std::size_t sessions = 12000;
  test::TempLogFile log(generateSessions(sessions, GeneratorOptions{}));
  const test::ReportRun json = test::runReport({"--json", log.name()});
  ASSERT_EQ(json.exitCode, 0) << json.err;
  ASSERT_GT(json.out.size(), std::size_t{3} << 20);
  const std::vector<std::string> lines = linesOf(json.out);
  ASSERT_EQ(lines.size(), sessions);
  for (std::size_t k = 0; k < sessions; ++k)
    ASSERT_EQ(Json::parse(lines[k])["row"], k + 1) << "line " << k;

  const test::ReportRun tsv = test::runReport({"--tsv", log.name()});
  ASSERT_EQ(tsv.exitCode, 0) << tsv.err;
  EXPECT_EQ(linesOf(tsv.out).size(), sessions + 1);
}

// The table's widths are known only after its last row: over a log of many runs, whose
// widest address is in its last session, every row is the TSV's row with its fields
// padded to the widest of their column (texts on the left, counts on the right).
TEST(ReportOutputTest, TheTableOfManyRunsIsTheTsvAlignedToItsWidestCells) {
  std::string text = generateSessions(12000, GeneratorOptions{});
  text +=
      "^ 22 Dec 2026 10:05:00 Calling\r\n"
      "  22 Dec 2026 10:05:01    Address : 東京ノード東京ノード2:5020/1.2e\xCC\x81\r\n"
      "  22 Dec 2026 10:05:05 Session completed successfully\r\n";
  test::TempLogFile log(text);
  const test::ReportRun tsv = test::runReport({"--encoding", "utf-8", "--tsv", log.name()});
  const test::ReportRun table = test::runReport({"--encoding", "utf-8", log.name()});
  ASSERT_EQ(tsv.exitCode, 0) << tsv.err;
  ASSERT_EQ(table.exitCode, 0) << table.err;
  std::vector<std::vector<std::string>> rows;
  for (const std::string& line : linesOf(tsv.out)) {
    std::vector<std::string>& fields = rows.emplace_back();
    std::istringstream in(line);
    for (std::string f; std::getline(in, f, '\t');) fields.push_back(f);
    fields.resize(10);  // the error, and the empty fields the last tab leaves, are not shown
  }
  ASSERT_EQ(rows.size(), 12002u);
  std::vector<std::size_t> widths(10);
  for (const auto& fields : rows)
    for (std::size_t c = 0; c < 10; ++c)
      widths[c] = std::max(widths[c], cellsUpTo(fields[c], fields[c].size()));
  ASSERT_EQ(widths[4], 31u);  // the last session's address
  const std::vector<std::string> lines = linesOf(table.out);
  ASSERT_EQ(lines.size(), rows.size() + 1);
  EXPECT_TRUE(lines.back().starts_with("12001 sessions, ")) << lines.back();
  for (std::size_t r = 0; r < rows.size(); ++r) {
    std::string expected;
    for (std::size_t c = 0; c < 10; ++c) {
      const std::string pad(widths[c] - cellsUpTo(rows[r][c], rows[r][c].size()), ' ');
      expected += (c > 0 ? "  " : "") + (c >= 6 ? pad + rows[r][c] : rows[r][c] + pad);
    }
    expected.erase(expected.find_last_not_of(' ') + 1);
    ASSERT_EQ(lines[r], expected) << "row " << r;
  }
}

// Runs are formatted and summed on the threads that parsed them: on one core (one thread,
// few long runs) and on all (many short runs on several threads) the output is the same,
// byte for byte, in every form.
TEST(ReportOutputTest, OneThreadAndManyGiveTheSameOutput) {
  const QString taskset = QStandardPaths::findExecutable("taskset");
  if (taskset.isEmpty()) GTEST_SKIP() << "no taskset to run the report on one core";
  GeneratorOptions options;
  options.seed = 5;
  test::TempLogFile log(generateSessions(9000, options));
  const auto onOneCore = [&](const std::vector<std::string>& args) {
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("LC_ALL", "C");
    p.setProcessEnvironment(env);
    QStringList list{"-c", "0", KARVEX_REPORT};
    for (const std::string& a : args) list << QString::fromStdString(a);
    p.start(taskset, list);
    p.waitForFinished(-1);
    EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    return p.readAllStandardOutput().toStdString();
  };
  const std::vector<std::vector<std::string>> forms = {
      {"--json"},           {"--tsv"}, {}, {"--by", "address"}, {"--by", "date", "--json"},
      {"--tsv", "--failed"}};
  for (std::vector<std::string> args : forms) {
    args.push_back(log.name());
    const std::string one = onOneCore(args);
    const test::ReportRun all = test::runReport(args);
    ASSERT_EQ(all.exitCode, 0) << all.err;
    ASSERT_GT(one.size(), 0u);
    EXPECT_TRUE(all.out == one) << args.front() << ": " << all.out.size() << " bytes against "
                                << one.size() << " on one core";
  }
}

}  // namespace
}  // namespace karvex
