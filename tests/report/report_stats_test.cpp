// karvex-report's sums (--by), its filters and its reading of standard input. The sums
// are checked against what the test adds up itself from the report's own --json.

#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "log_generator.h"
#include "run_report.h"

namespace karvex {
namespace {

using Json = nlohmann::ordered_json;
using test::ReportRun;
using test::runReport;
using test::sourcePath;

const char* const kSums[] = {"sessions",       "failed",     "password",         "received", "sent",
                             "received_bytes", "sent_bytes", "duration_seconds", "errors"};

std::vector<Json> jsonLines(const std::string& out) {
  std::vector<Json> lines;
  std::istringstream in(out);
  for (std::string line; std::getline(in, line);) lines.push_back(Json::parse(line));
  return lines;
}

// What the test expects of --by: per key, in order of first appearance, the sums of the
// sessions' own fields.
std::vector<Json> sumsBy(const std::vector<Json>& sessions, const char* key) {
  std::vector<Json> groups;
  for (const Json& s : sessions) {
    auto g = std::find_if(groups.begin(), groups.end(),
                          [&](const Json& group) { return group[key] == s[key]; });
    if (g == groups.end()) {
      Json group;
      group[key] = s[key];
      // A day's ISO date is its sessions' start's, where that could be read.
      if (std::string(key) == "date" && s.contains("start"))
        group["day"] = s["start"].get<std::string>().substr(0, 10);
      for (const char* name : kSums) group[name] = 0;
      groups.push_back(group);
      g = groups.end() - 1;
    }
    std::int64_t receivedBytes = 0, sentBytes = 0;
    for (const Json& f : s["files"])
      (f["received"].get<bool>() ? receivedBytes : sentBytes) += f["size"].get<std::int64_t>();
    const auto add = [&](const char* name, std::int64_t value) {
      (*g)[name] = (*g)[name].get<std::int64_t>() + value;
    };
    add("sessions", 1);
    add("failed", s["failed"].get<bool>() ? 1 : 0);
    add("password", s["password"].get<bool>() ? 1 : 0);
    add("received", s["received"].get<std::int64_t>());
    add("sent", s["sent"].get<std::int64_t>());
    add("received_bytes", receivedBytes);
    add("sent_bytes", sentBytes);
    add("duration_seconds",
        s["duration_seconds"].is_null() ? 0 : s["duration_seconds"].get<std::int64_t>());
    add("errors", s["error"].is_null() ? 0 : 1);
  }
  // Days in the calendar's order (ISO dates sort as texts), those without a date last.
  if (std::string(key) == "date") {
    std::stable_sort(groups.begin(), groups.end(), [](const Json& a, const Json& b) {
      if (a.contains("day") != b.contains("day")) return a.contains("day");
      return a.contains("day") && a["day"].get<std::string>() < b["day"].get<std::string>();
    });
  }
  return groups;
}

// --by KEY in all three forms agrees with the sums of the sessions that `filter` keeps.
void expectSumsMatch(const std::string& log, const std::vector<std::string>& filter) {
  std::vector<std::string> args = filter;
  args.insert(args.begin(), "--json");
  args.push_back(log);
  const ReportRun sessions = runReport(args);
  ASSERT_EQ(sessions.exitCode, 0) << sessions.err;
  const std::vector<Json> rows = jsonLines(sessions.out);

  for (const char* key : {"address", "date"}) {
    SCOPED_TRACE(key);
    const std::vector<Json> expected = sumsBy(rows, key);
    std::vector<std::string> by = filter;
    by.insert(by.begin(), {"--by", key});
    by.push_back(log);

    std::vector<std::string> json = by;
    json.insert(json.begin(), "--json");
    const ReportRun j = runReport(json);
    ASSERT_EQ(j.exitCode, 0) << j.err;
    const std::vector<Json> groups = jsonLines(j.out);
    ASSERT_EQ(groups.size(), expected.size());
    for (std::size_t i = 0; i < groups.size(); ++i) {
      EXPECT_EQ(groups[i], expected[i]) << "group " << i;
      // The key comes first (and a readable date's day), then the sums in their order.
      ASSERT_EQ(groups[i].size(), expected[i].contains("day") ? 11u : 10u);
      EXPECT_EQ(groups[i].begin().key(), key);
    }

    // TSV: a heading, then the same rows.
    std::vector<std::string> tsv = by;
    tsv.insert(tsv.begin(), "--tsv");
    const ReportRun t = runReport(tsv);
    ASSERT_EQ(t.exitCode, 0) << t.err;
    std::istringstream in(t.out);
    std::string line;
    std::getline(in, line);
    std::string heading = key;
    if (std::string(key) == "date") heading += "\tday";
    for (const char* name : kSums) heading += std::string("\t") + name;
    EXPECT_EQ(line, heading);
    for (const Json& g : expected) {
      ASSERT_TRUE(std::getline(in, line));
      std::string want = g[key].get<std::string>();
      if (std::string(key) == "date") want += "\t" + g.value("day", std::string());
      for (const char* name : kSums) want += "\t" + std::to_string(g[name].get<std::int64_t>());
      EXPECT_EQ(line, want);
    }
    EXPECT_FALSE(std::getline(in, line)) << "more rows than groups: " << line;

    // The table: a heading, the groups, and the total line with the sums of all rows.
    const ReportRun table = runReport(by);
    ASSERT_EQ(table.exitCode, 0) << table.err;
    std::istringstream tin(table.out);
    std::vector<std::string> lines;
    while (std::getline(tin, line)) lines.push_back(line);
    ASSERT_EQ(lines.size(), expected.size() + 2);
    std::istringstream total(lines.back());
    std::string word;
    total >> word;
    EXPECT_EQ(word, "total");
    for (const char* name : kSums) {
      std::int64_t sum = 0, shown = 0;
      for (const Json& g : expected) sum += g[name].get<std::int64_t>();
      total >> shown;
      EXPECT_EQ(shown, sum) << name;
    }
  }
}

class TempDir {
 public:
  TempDir() { EXPECT_TRUE(dir_.isValid()); }
  std::string file(const std::string& name) const {
    return dir_.filePath(QString::fromStdString(name)).toStdString();
  }
  std::string path() const { return dir_.path().toStdString(); }

 private:
  QTemporaryDir dir_;
};

struct GeneratedCase {
  const char* name;
  std::size_t sessions;
  std::uint64_t seed;
  bool crlf;
};
void PrintTo(const GeneratedCase& c, std::ostream* os) {
  *os << c.name;
}

class ReportSumsTest : public testing::TestWithParam<GeneratedCase> {};

TEST_P(ReportSumsTest, ByAddressAndByDateAreTheSumsOfTheSessions) {
  const GeneratedCase& c = GetParam();
  TempDir dir;
  const std::string log = dir.file("generated.log");
  GeneratorOptions options;
  options.seed = c.seed;
  options.crlf = c.crlf;
  std::ofstream(log, std::ios::binary) << generateSessions(c.sessions, options);
  expectSumsMatch(log, {});
  expectSumsMatch(log, {"--failed"});
}

INSTANTIATE_TEST_SUITE_P(Logs, ReportSumsTest,
                         testing::Values(GeneratedCase{"CrLf", 3000, 7, true},
                                         GeneratedCase{"Lf", 1500, 11, false},
                                         GeneratedCase{"OneSession", 1, 3, true}),
                         [](const auto& tp) { return std::string(tp.param.name); });

TEST(ReportSumsTest, SampleLogWithErrorsAndAnEmptyAddress) {
  expectSumsMatch(sourcePath("samples/sample.log"), {});
}

const std::string kFilters = "tests/fixtures/report/filters.log";

// The rows of tests/fixtures/report/filters.log:
//   1 21 Dec 2026 2:5020/1042             4 F 22 Dec 2026 2:5020/1042
//   2 F 21 Dec 2026 Unknown               5 (date unreadable) 2:5020/77
//   3 22 Dec 2026 Station-7.Example.NET   6 F 23 Dec 2026 УЗЕЛ-Север (cp1251)
//   7  1 Jan 2027 2:5020/77
struct FilterCase {
  const char* name;
  std::vector<std::string> filter;
  std::vector<int> rows;
};
void PrintTo(const FilterCase& c, std::ostream* os) {
  *os << c.name;
}

class ReportFilterTest : public testing::TestWithParam<FilterCase> {};

TEST_P(ReportFilterTest, KeepsTheMatchingSessionsInEveryForm) {
  const FilterCase& c = GetParam();
  const std::string log = sourcePath(kFilters);
  std::vector<std::string> args = c.filter;
  args.push_back(log);

  std::vector<std::string> json = args;
  json.insert(json.begin(), "--json");
  const ReportRun j = runReport(json);
  ASSERT_EQ(j.exitCode, 0) << j.err;
  EXPECT_EQ(j.err, "");
  std::vector<int> rows;
  for (const Json& s : jsonLines(j.out)) rows.push_back(s["row"].get<int>());
  EXPECT_EQ(rows, c.rows);

  std::vector<std::string> tsv = args;
  tsv.insert(tsv.begin(), "--tsv");
  const ReportRun t = runReport(tsv);
  ASSERT_EQ(t.exitCode, 0);
  EXPECT_EQ(std::count(t.out.begin(), t.out.end(), '\n'), static_cast<long>(c.rows.size() + 1));

  // The table's last line counts the sessions shown.
  const ReportRun table = runReport(args);
  ASSERT_EQ(table.exitCode, 0);
  EXPECT_NE(table.out.find("\n" + std::to_string(c.rows.size()) + " sessions, "), std::string::npos)
      << table.out;

  expectSumsMatch(log, c.filter);
}

INSTANTIATE_TEST_SUITE_P(
    Filters, ReportFilterTest,
    testing::Values(
        FilterCase{"None", {}, {1, 2, 3, 4, 5, 6, 7}},
        FilterCase{"Failed", {"--failed"}, {2, 4, 6}},
        FilterCase{"AddressPart", {"--address", "1042"}, {1, 4}},
        FilterCase{"AddressInAnyCase", {"--address", "station-7.example.net"}, {3}},
        FilterCase{"AddressInTheLogsCodePage", {"--address", "узел-СЕВЕР"}, {6}},
        FilterCase{"AddressUnknown", {"--address", "unknown"}, {2}},
        FilterCase{"AddressNowhere", {"--address", "2:5020/999"}, {}},
        FilterCase{"SinceLeavesOutAnUnreadableDate", {"--since", "22 Dec 2026"}, {3, 4, 6, 7}},
        FilterCase{"UntilInAnyCase", {"--until", "22 dec 2026"}, {1, 2, 3, 4}},
        FilterCase{"OneDay", {"--since", "22 Dec 2026", "--until", "22 Dec 2026"}, {3, 4}},
        FilterCase{"AcrossTheYear", {"--since", "23 Dec 2026"}, {6, 7}},
        FilterCase{"UntilBeforeSince", {"--since", "23 Dec 2026", "--until", "21 Dec 2026"}, {}},
        FilterCase{"FailedAndAddress", {"--failed", "--address", "1042"}, {4}},
        FilterCase{"FailedAndSince", {"--failed", "--since", "22 Dec 2026"}, {4, 6}},
        FilterCase{"NothingLeft", {"--since", "2 Jan 2027"}, {}},
        FilterCase{"GrepInAnyCase", {"--grep", "SESSION aborted"}, {2, 4, 6}},
        FilterCase{"GrepMatchCase", {"--grep", "session aborted", "--match-case"}, {}},
        FilterCase{"GrepAFileName", {"--grep", "b.pkt"}, {3}},
        FilterCase{"GrepAndFailed", {"--failed", "--grep", "password"}, {4}},
        FilterCase{"GrepAndSince", {"--since", "22 Dec 2026", "--grep", "completed"}, {3, 7}},
        FilterCase{"GrepInTheLogsCodePage", {"--grep", "узел-север"}, {6}},
        FilterCase{"GrepASessionsFirstBytes", {"--grep", "^ 22 Dec"}, {3, 4}},
        FilterCase{"GrepAcrossALineEnd", {"--grep", "Calling\n+ 22 Dec 2026 12"}, {4}},
        FilterCase{"GrepNotAcrossSessions", {"--grep", "aborted\n^ 22"}, {}},
        FilterCase{"GrepNowhere", {"--grep", "no such text"}, {}},
        FilterCase{"RegexAlternatives", {"--grep-regex", "'[a-z]\\.(zip|arc)'"}, {1, 7}},
        FilterCase{"RegexMatchCase", {"--grep-regex", "'[a-z]\\.(zip|arc)'", "--match-case"}, {}},
        FilterCase{"RegexAtALinesStart", {"--grep-regex", "^\\+ 22 Dec 2026 09:00:0[23]"}, {3}},
        FilterCase{"RegexAtALinesEnd", {"--grep-regex", "successfully$"}, {1, 3, 5, 7}},
        FilterCase{"RegexCyrillicInAnyCase", {"--grep-regex", "Узел-с[еe]вер"}, {6}},
        FilterCase{"RegexAndFailed", {"--failed", "--grep-regex", "Address : 2:5020/\\d+$"}, {4}}),
    [](const auto& tp) { return std::string(tp.param.name); });

TEST(ReportFilterTest, AnEmptyResultPrintsNoRows) {
  const std::string log = sourcePath(kFilters);
  const ReportRun j =
      runReport({"--by", "address", "--json", "--failed", "--since", "1 Jan 2027", log});
  EXPECT_EQ(j.exitCode, 0);
  EXPECT_EQ(j.out, "");
  const ReportRun t = runReport({"--by", "date", "--since", "1 Jan 2030", log});
  EXPECT_EQ(t.exitCode, 0);
  EXPECT_EQ(t.out,
            "date   sessions  failed  password  received  sent  received_bytes  sent_bytes  "
            "duration_seconds  errors\n"
            "total         0       0         0         0     0               0           0  "
            "               0       0\n");
}

struct UsageCase {
  const char* name;
  std::vector<std::string> args;
};
void PrintTo(const UsageCase& c, std::ostream* os) {
  *os << c.name;
}

class ReportUsageTest : public testing::TestWithParam<UsageCase> {};

TEST_P(ReportUsageTest, IsAUsageError) {
  std::vector<std::string> args = GetParam().args;
  args.push_back(sourcePath(kFilters));
  const ReportRun r = runReport(args);
  EXPECT_EQ(r.exitCode, 2) << r.err;
  EXPECT_EQ(r.out, "");
  EXPECT_NE(r.err, "");
}

INSTANTIATE_TEST_SUITE_P(
    Usage, ReportUsageTest,
    testing::Values(UsageCase{"DayPastTheMonth", {"--since", "32 Dec 2026"}},
                    UsageCase{"NoSuchDay", {"--until", "29 Feb 2026"}},
                    UsageCase{"OtherFormat", {"--since", "2026/12/21"}},
                    UsageCase{"NoSuchIsoDay", {"--since", "2026-02-29"}},
                    UsageCase{"EmptyDate", {"--until", ""}},
                    UsageCase{"DateWithByAndJson", {"--by", "date", "--json", "--since", "Dec 21"}},
                    UsageCase{"UnknownGrouping", {"--by", "node"}},
                    UsageCase{"ByWithoutValue", {"--by"}},
                    UsageCase{"InvalidPattern", {"--grep-regex", "(A.ZIP"}},
                    UsageCase{"GrepAndRegex", {"--grep", "a", "--grep-regex", "b"}},
                    UsageCase{"GrepWithoutValue", {"--grep"}}),
    [](const auto& tp) { return std::string(tp.param.name); });

TEST(ReportStandardInputTest, DashReadsTheLogFromStandardInputAndLeavesNoFile) {
  std::ifstream in(sourcePath("samples/sample.log"), std::ios::binary);
  const std::string log{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  TempDir tmp;
  const std::vector<std::pair<QString, QString>> env{
      {"TMPDIR", QString::fromStdString(tmp.path())}};
  for (const std::vector<std::string>& form :
       {std::vector<std::string>{"--json"}, {"--by", "address"}, {"--tsv", "--failed"}}) {
    std::vector<std::string> fromFile = form, fromStdin = form;
    fromFile.push_back(sourcePath("samples/sample.log"));
    fromStdin.push_back("-");
    const ReportRun expected = runReport(fromFile);
    const ReportRun r = runReport(fromStdin, &log, env);
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.out, expected.out);
    EXPECT_TRUE(QDir(QString::fromStdString(tmp.path()))
                    .isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden))
        << "the copy of standard input was left behind";
  }
  // Nothing on standard input is an empty log.
  const std::string nothing;
  const ReportRun empty = runReport({"--by", "date", "-"}, &nothing, env);
  EXPECT_EQ(empty.exitCode, 0);
  EXPECT_EQ(empty.out, "");
  EXPECT_EQ(empty.err, "karvex-report: Лог-файл пуст или почти пуст ;-)\n");
}

}  // namespace
}  // namespace karvex
