#include "log/grid_columns.h"

#include <gtest/gtest.h>

#include <optional>

namespace karvex {
namespace {

struct Way {
  std::uint32_t count = 0;
  std::int64_t cps = 0;
};

// The fields of a session that decide its columns.
struct Session {
  bool failed = false;
  bool password = false;
  std::string address;
  Way received;
  Way sent;
  std::optional<std::size_t> files = 0;  // transfer records kept; none: never parsed
};

TRec recordOf(const Session& s) {
  static RecordArena arena;  // what the cases' records point to
  TRec rec;
  rec.Failed = s.failed;
  rec.PwdProtected = s.password;
  rec.Date = "21 Dec 2026";
  rec.Time = "10:00:00";
  if (!s.address.empty()) rec.setAddress(arena.intern(s.address));
  rec.setDuration(9, ':', false);
  rec.RecvCount = s.received.count;
  rec.SentCount = s.sent.count;
  rec.RecvCps = s.received.cps;
  rec.SentCps = s.sent.cps;
  if (s.files) rec.setFiles(arena.keep(std::vector<TSRFile>(*s.files)));
  return rec;
}

TEST(GridColumnsTest, EachKindOfSessionShowsItsColumns) {
  const char* const D = "21 Dec 2026";
  const char* const T = "10:00:00";
  const char* const L = "0:00:09";
  struct Case {
    const char* name;
    Session session;
    GridRow expected;
  };
  const Case cases[] = {
      {"failed without address", {.failed = true}, {"F", "", D, T, "Unknown", L, "", "", "", ""}},
      // Painted from its record like any failed one: speeds need no transfer records.
      {"failed, password-protected",
       {.failed = true, .password = true, .received = {2, 7}},
       {"F", "P", D, T, "Unknown", L, "2", "", "7", ""}},
      {"plain without address",
       {.sent = {1, 300}, .files = 1},
       {"", "", D, T, "Unknown", L, "", "1", "", "300"}},
      // The window writes "Unknown" into the record; reading it again changes nothing.
      {"plain holding Unknown", {.address = "Unknown"}, {"", "", D, T, "Unknown", L}},
      {"plain, both ways",
       {.address = "2:5020/1234.5", .received = {1, 100}, .sent = {2, 150}, .files = 3},
       {"", "", D, T, "2:5020/1234.5", L, "1", "2", "100", "150"}},
      // A speed from a negative size keeps its sign; counts and speeds do not wrap.
      {"plain, large and negative numbers",
       {.received = {100000, 93671008}, .sent = {1, -100}, .files = 2},
       {"", "", D, T, "Unknown", L, "100000", "1", "93671008", "-100"}},
      // A parse that failed on the first received file counted it but kept no record.
      {"plain, a count without records",
       {.address = "1:2/3", .received = {1, 0}},
       {"", "", D, T, "1:2/3", L, "1", "", "0", ""}},
      {"plain, never parsed", {.files = std::nullopt}, {"", "", D, T, "Unknown", L}},
      {"password-protected without address", {.password = true}, {"", "P", D, T, "", L}},
      {"password-protected, average 0",
       {.password = true, .address = "1:2/3", .received = {1, 0}, .files = 1},
       {"", "P", D, T, "1:2/3", L, "1", "", "0", ""}},
      // The stored texts have speeds only when the session kept transfer records.
      {"password-protected, counts without records",
       {.password = true, .address = "1:2/3", .received = {1, 5}, .sent = {1, 6}},
       {"", "P", D, T, "1:2/3", L, "1", "1", "", ""}},
      {"password-protected, sent only",
       {.password = true, .received = {0, 9}, .sent = {2, 150}, .files = 2},
       {"", "P", D, T, "", L, "", "2", "", "150"}},
  };
  for (const Case& c : cases) {
    const TRec rec = recordOf(c.session);
    EXPECT_EQ(gridRow(rec), c.expected) << c.name;
    EXPECT_EQ(shownAddress(rec), c.expected[4]) << c.name;
  }
}

}  // namespace
}  // namespace karvex
