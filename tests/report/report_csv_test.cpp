// --csv as readers of CSV read it: Python's csv module and sqlite3's import give back
// exactly the sessions' texts that --json gives, quotes, commas and blanks included.

#include <gtest/gtest.h>

#include <QProcess>
#include <QTemporaryDir>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "../log/temp_log_file.h"
#include "run_report.h"

namespace karvex {
namespace {

using Json = nlohmann::json;

// Addresses and an error text that need quoting: a quote, a comma, blanks at the ends, a
// line end inside (which the log cannot hold, so it comes from a file name), and plain ones.
std::string csvLog() {
  std::string log;
  int minute = 0;
  for (const char* address : {"a\"b,c", " padded ", "plain", "2:5020/1042", "семь,8"}) {
    const std::string at = "22 Dec 2026 10:" + std::to_string(10 + minute++) + ":00";
    log += "^ " + at + " Calling\r\n";
    log += "  " + at + "    Address : " + address + "\r\n";
    log += "  " + at + " Sending 'x,\"y\".txt' (2,048b)\r\n";
    log += "  " + at + " Sent 'x,\"y\".txt'\r\n";
    log += "  " + at + " Session completed successfully\r\n";
  }
  return log;
}

std::vector<Json> jsonLines(const std::string& text) {
  std::vector<Json> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(Json::parse(line));
  return lines;
}

// The text in a file of its own, for the readers.
class TextFile {
 public:
  explicit TextFile(const std::string& text) : name_(dir_.filePath("out.csv").toStdString()) {
    std::ofstream(name_, std::ios::binary) << text;
  }
  const std::string& name() const { return name_; }

 private:
  QTemporaryDir dir_;
  std::string name_;
};

std::string run(const QString& program, const QStringList& args) {
  QProcess p;
  p.start(program, args);
  p.waitForFinished(-1);
  EXPECT_EQ(p.exitCode(), 0) << program.toStdString() << ": "
                             << p.readAllStandardError().toStdString();
  return p.readAllStandardOutput().toStdString();
}

TEST(ReportCsvTest, PythonAndSqliteReadBackTheSessions) {
  test::TempLogFile log(csvLog());
  const test::ReportRun csv = test::runReport({"--encoding", "utf-8", "--csv", log.name()});
  ASSERT_EQ(csv.exitCode, 0) << csv.err;
  const test::ReportRun json = test::runReport({"--encoding", "utf-8", "--json", log.name()});
  const std::vector<Json> sessions = jsonLines(json.out);
  ASSERT_EQ(sessions.size(), 5u);
  const TextFile file(csv.out);

  // Python's csv module, its default (excel) dialect.
  const Json rows = Json::parse(
      run("/usr/bin/python3",
          {"-c",
           "import csv, json, sys\n"
           "print(json.dumps(list(csv.reader(open(sys.argv[1], newline='', encoding='utf-8')))))",
           QString::fromStdString(file.name())}));
  ASSERT_EQ(rows.size(), sessions.size() + 1);
  ASSERT_EQ(rows[0].size(), 11u);
  EXPECT_EQ(rows[0][10], "error");
  for (std::size_t i = 0; i < sessions.size(); ++i) {
    const Json& row = rows[i + 1];
    ASSERT_EQ(row.size(), 11u) << row;
    EXPECT_EQ(row[2], sessions[i]["date"]);
    EXPECT_EQ(row[3], sessions[i]["time"]);
    EXPECT_EQ(row[4], sessions[i]["address"]);
    EXPECT_EQ(row[5], sessions[i]["duration"]);
    EXPECT_EQ(row[7], std::to_string(sessions[i]["sent"].get<int>()));
  }

  // sqlite3's CSV import, the header row naming the columns.
  const Json table = Json::parse(
      run("sqlite3",
          {"-json", ":memory:", QString::fromStdString(".import --csv " + file.name() + " t"),
           "SELECT * FROM t"}));
  ASSERT_EQ(table.size(), sessions.size());
  for (std::size_t i = 0; i < sessions.size(); ++i) {
    EXPECT_EQ(table[i]["Адрес"], sessions[i]["address"]);
    EXPECT_EQ(table[i]["Время"], sessions[i]["time"]);
  }
}

TEST(ReportCsvTest, SumsAreCsvToo) {
  test::TempLogFile log(csvLog());
  const test::ReportRun csv =
      test::runReport({"--encoding", "utf-8", "--csv", "--by", "address", log.name()});
  ASSERT_EQ(csv.exitCode, 0) << csv.err;
  const TextFile file(csv.out);
  const Json rows = Json::parse(run(
      "/usr/bin/python3",
      {"-c",
       "import csv, json, sys\n"
       "print(json.dumps(list(csv.DictReader(open(sys.argv[1], newline='', encoding='utf-8')))))",
       QString::fromStdString(file.name())}));
  ASSERT_EQ(rows.size(), 5u);
  EXPECT_EQ(rows[0]["address"], "a\"b,c");
  EXPECT_EQ(rows[1]["address"], " padded ");
  EXPECT_EQ(rows[4]["address"], "семь,8");
  EXPECT_EQ(rows[4]["sessions"], "1");
}

}  // namespace
}  // namespace karvex
