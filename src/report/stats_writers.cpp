#include "report/stats_writers.h"

#include <algorithm>
#include <array>
#include <limits>
#include <nlohmann/json.hpp>
#include <string>
#include <utility>
#include <vector>

#include "report/messages.h"
#include "report/report_writers.h"
#include "stats/log_date.h"
#include "text/display_width.h"

namespace karvex::report {

namespace {

constexpr std::size_t Fields = 9;
// The names of GroupStats' fields in output, in this order.
constexpr std::array<const char*, Fields> kNames = {
    "sessions",       "failed",     "password",         "received", "sent",
    "received_bytes", "sent_bytes", "duration_seconds", "errors"};

std::array<std::string, Fields> numbers(const GroupStats& s) {
  return {std::to_string(s.sessions),  std::to_string(s.failed),
          std::to_string(s.password),  std::to_string(s.received),
          std::to_string(s.sent),      std::to_string(s.receivedBytes),
          std::to_string(s.sentBytes), std::to_string(s.durationSeconds),
          std::to_string(s.errors)};
}

// Tabs and line ends inside a key would break the columns; they become blanks. On a
// terminal the other control characters are escaped.
std::string plainKey(text::TextDecoder& decoder, std::string_view key, bool terminal) {
  std::string text = decoder.toUtf8(key);
  std::replace_if(
      text.begin(), text.end(), [](char c) { return c == '\t' || c == '\r' || c == '\n'; }, ' ');
  return terminal ? escapeControls(text) : text;
}

std::size_t widthOf(std::string_view utf8) {
  return text::displayWidth(utf8);
}

// The groups in the order they are printed: by address as they first appear in the log,
// by date in the calendar's order, dates that cannot be read last (as they appear).
std::vector<const StatsGroup*> ordered(const StatsTable& table, GroupBy by) {
  std::vector<const StatsGroup*> groups;
  groups.reserve(table.groups().size());
  for (const StatsGroup& g : table.groups()) groups.push_back(&g);
  if (by == GroupBy::Date) {
    std::vector<std::pair<int, const StatsGroup*>> dated;
    dated.reserve(groups.size());
    for (const StatsGroup* g : groups)
      dated.emplace_back(parseLogDate(g->key).value_or(std::numeric_limits<int>::max()), g);
    std::stable_sort(dated.begin(), dated.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    for (std::size_t i = 0; i < dated.size(); ++i) groups[i] = dated[i].second;
  }
  return groups;
}

void writeJson(std::FILE* out, text::TextDecoder& decoder, const char* keyName,
               const StatsTable& table, GroupBy by) {
  for (const StatsGroup* group : ordered(table, by)) {
    const StatsGroup& g = *group;
    const GroupStats& s = g.stats;
    nlohmann::ordered_json j;
    j[keyName] = decoder.toUtf8(g.key);
    if (by == GroupBy::Date) {
      if (const auto days = parseLogDate(g.key)) j["day"] = isoDate(*days);
    }
    j["sessions"] = s.sessions;
    j["failed"] = s.failed;
    j["password"] = s.password;
    j["received"] = s.received;
    j["sent"] = s.sent;
    j["received_bytes"] = s.receivedBytes;
    j["sent_bytes"] = s.sentBytes;
    j["duration_seconds"] = s.durationSeconds;
    j["errors"] = s.errors;
    put(out, j.dump() + "\n");
  }
}

// TSV (tab-separated, no quoting, LF) or CSV (RFC 4180: commas, quoted where needed,
// CR LF): a heading, then a row per group.
void writeDelimited(std::FILE* out, text::TextDecoder& decoder, const char* keyName,
                    const StatsTable& table, GroupBy by, bool terminal, bool csv) {
  const char separator = csv ? ',' : '\t';
  const char* end = csv ? "\r\n" : "\n";
  std::string line = keyName;
  if (by == GroupBy::Date) (line += separator) += "day";
  for (const char* name : kNames) (line += separator) += name;
  put(out, line + end);
  for (const StatsGroup* group : ordered(table, by)) {
    const StatsGroup& g = *group;
    if (csv) {
      std::string key = decoder.toUtf8(g.key);
      line = csvField(terminal ? escapeControls(key) : key);
    } else {
      line = plainKey(decoder, g.key, terminal);
    }
    if (by == GroupBy::Date) {
      const auto days = parseLogDate(g.key);
      line += separator;
      if (days) line += isoDate(*days);
    }
    for (const std::string& n : numbers(g.stats)) (line += separator) += n;
    put(out, line + end);
  }
}

// Two passes over the groups, the first for the columns' widths, so that no table of all
// the rows' texts is kept (a log of years has a group for every day).
void writeTable(std::FILE* out, text::TextDecoder& decoder, const char* keyName,
                const StatsTable& table, const GroupStats& total, GroupBy by, bool terminal) {
  using Row = std::array<std::string, Fields + 1>;
  const auto rowOf = [](std::string key, const GroupStats& s) {
    Row row;
    row[0] = std::move(key);
    const auto n = numbers(s);
    std::copy(n.begin(), n.end(), row.begin() + 1);
    return row;
  };
  Row heading;
  heading[0] = keyName;
  std::copy(kNames.begin(), kNames.end(), heading.begin() + 1);
  // Every row: the heading, the groups, the total.
  const auto forEachRow = [&](const auto& use) {
    use(heading);
    for (const StatsGroup* g : ordered(table, by))
      use(rowOf(plainKey(decoder, g->key, terminal), g->stats));
    use(rowOf("total", total));
  };

  std::array<std::size_t, Fields + 1> width{};
  forEachRow([&width](const Row& row) {
    for (std::size_t c = 0; c < row.size(); ++c) width[c] = std::max(width[c], widthOf(row[c]));
  });
  std::string line;
  forEachRow([&](const Row& row) {
    line.clear();
    // The key on the left, the numbers on the right.
    line += row[0];
    line.append(width[0] - widthOf(row[0]), ' ');
    for (std::size_t c = 1; c < row.size(); ++c) {
      line.append(2 + width[c] - row[c].size(), ' ');
      line += row[c];
    }
    while (!line.empty() && line.back() == ' ') line.pop_back();
    put(out, line + "\n");
  });
}

}  // namespace

void writeGroups(ReportFormat format, std::FILE* out, text::TextDecoder& decoder, GroupBy by,
                 const StatsTable& table, const GroupStats& total, bool terminal) {
  const char* keyName = by == GroupBy::Address ? "address" : "date";
  switch (format) {
    case ReportFormat::Json:
      writeJson(out, decoder, keyName, table, by);
      return;
    case ReportFormat::Tsv:
      writeDelimited(out, decoder, keyName, table, by, terminal, false);
      return;
    case ReportFormat::Csv:
      writeDelimited(out, decoder, keyName, table, by, terminal, true);
      return;
    case ReportFormat::Table:
      writeTable(out, decoder, keyName, table, total, by, terminal);
      return;
  }
}

}  // namespace karvex::report
