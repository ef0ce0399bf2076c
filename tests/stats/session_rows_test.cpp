#include "stats/session_rows.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "log/grid_columns.h"
#include "log/log_follow.h"
#include "log/session_index.h"
#include "log/session_loader.h"
#include "log_generator.h"
#include "pinned_format.h"
#include "platform/file_stream.h"
#include "temp_log_file.h"

namespace karvex {
namespace {

using test::pinnedFormat;
using test::TempLogFile;

std::string session(const std::string& date, const std::string& time, const std::string& body,
                    const std::string& outcome) {
  return "^ " + date + " " + time + " Calling 2:5020/7\r\n" + body + "  " + date + " " + time +
         " " + outcome + "\r\n";
}

// Sessions the generator never writes: a conversion error, clock times that are no
// "hh:mm:ss" or no time of a day, an address line of no length, a session without an outcome.
std::string oddSessions() {
  return session("22 Dec 2026", "10:05:00",
                 "  22 Dec 2026 10:05:01 Receiving 'A' (1.5b)\r\n"
                 "  22 Dec 2026 10:05:02 Received 'A'\r\n",
                 "Session completed successfully") +
         session("22 Dec 2026", "1:2:3", "", "Session completed successfully") +
         session("22 Dec 2026", "ab:cd:ef", "", "Session aborted") +
         session("22 Dec 2026", "24:00:00", "", "Session aborted") +
         session("22 Dec 2026", "23:60:99", "", "Session completed successfully") +
         session("22 Dec 2026", "23:59:59", "", "Session completed successfully") +
         session("23 Dec 2026", "1:2:3", "  23 Dec 2026 11:00:01 Password-protected\r\n",
                 "Session completed successfully") +
         "^ 23 Dec\r\n" + session("24 Dec 2026", "10:00:00", "  24 Dec 2026 10:00:01 x\r\n", "");
}

// A log of generated sessions with the odd ones among them, different for each seed.
std::string randomLog(std::uint64_t seed) {
  std::mt19937_64 random(seed);
  GeneratorOptions options;
  options.seed = seed;
  options.crlf = seed % 2 == 0;
  options.emptyLines = seed % 3 == 0;
  std::string log = generateSessions(200 + random() % 300, options);
  const std::string odd = oddSessions();
  // Spliced in before a session mark of the generated text.
  for (int i = 0; i < 3; ++i) {
    const std::size_t at = log.find("\n^", random() % log.size());
    if (at != std::string::npos) log.insert(at + 1, odd);
  }
  return log + odd;
}

// The records the load of the whole array gives, each holding the address its row shows.
struct PlainLoad {
  SessionOffsets offsets;
  SessionArray sessions;
  LoadResult result;
};

PlainLoad plainLoad(const std::string& name) {
  PlainLoad l;
  TFileStream file(name);
  indexSessions(file, l.offsets);
  l.result = loadSessions(file, l.offsets, l.sessions, pinnedFormat(), {});
  return l;
}

TRec asShown(TRec rec) {
  static constexpr PooledLiteral unknown{"Unknown"};
  if (!hasStoredTexts(rec) && rec.address().empty()) rec.setAddress(unknown.get());
  return rec;
}

BlockReader reader(TFileStream& file) {
  return [&file](Offset at, char* to, std::size_t n) { return file.ReadAt(at, to, n); };
}

void expectSameStats(const SessionStats& a, const SessionStats& b) {
  EXPECT_TRUE(a.total() == b.total());
  EXPECT_TRUE(a.byAddress().groups() == b.byAddress().groups());
  EXPECT_TRUE(a.byDate().groups() == b.byDate().groups());
}

// What the rows keep, the records made again from them and the sums, against the records
// of a plain load, on random logs, loaded on one thread and on several.
TEST(SessionRowsTest, RowsAndRecordsMadeAgainAreThoseOfThePlainLoad) {
  for (std::uint64_t seed = 1; seed <= 6; ++seed) {
    SCOPED_TRACE(testing::Message() << "seed " << seed);
    TempLogFile log(randomLog(seed));
    const PlainLoad plain = plainLoad(log.name());
    const std::size_t n = sessionCount(plain.offsets);
    ASSERT_GE(plain.result.errors.size(), 4u);
    for (const std::size_t threads : {1, 4}) {
      TFileStream file(log.name());
      SessionRows rows;
      std::vector<std::size_t> seen;
      const LoadResult loaded = loadRows(
          file, plain.offsets, 0, rows, pinnedFormat(),
          [&](std::size_t k, const TRec& rec) {
            seen.push_back(k);
            EXPECT_TRUE(rec == asShown(plain.sessions[k])) << "session " << k;
          },
          threads);
      ASSERT_EQ(rows.size(), n);
      ASSERT_EQ(seen.size(), n);
      EXPECT_TRUE(std::is_sorted(seen.begin(), seen.end()));
      EXPECT_EQ(loaded.sessions, n);
      ASSERT_EQ(loaded.errors.size(), plain.result.errors.size());
      for (std::size_t i = 0; i < loaded.errors.size(); ++i) {
        EXPECT_EQ(loaded.errors[i].index, plain.result.errors[i].index);
        EXPECT_EQ(loaded.errors[i].message, plain.result.errors[i].message);
      }
      expectSameStats(rows.stats(),
                      aggregateSessions(plain.sessions.records(), n, plain.result.errors));

      for (std::size_t k = 0; k < n; ++k) {
        const TRec& rec = plain.sessions[k];
        EXPECT_EQ(rows.failed(k), rec.Failed) << k;
        EXPECT_EQ(rows.pwdProtected(k), rec.PwdProtected) << k;
        EXPECT_EQ(rows.address(k), shownAddress(rec)) << k;
        EXPECT_EQ(rows.date(k), rec.Date.view()) << k;
        EXPECT_EQ(rows.time(k).view(), rec.Time.view()) << k;
      }

      // In an order that crosses the batches both ways.
      std::vector<std::size_t> order(n);
      for (std::size_t k = 0; k < n; ++k) order[k] = k;
      std::shuffle(order.begin(), order.end(), std::mt19937_64(seed));
      RemadeRecords remade;
      for (const std::size_t k : order) {
        const TRec* again = remade.get(reader(file), plain.offsets, rows, pinnedFormat(), k);
        ASSERT_NE(again, nullptr) << k;
        EXPECT_TRUE(*again == asShown(plain.sessions[k])) << "session " << k;
        EXPECT_EQ(gridRow(*again), gridRow(asShown(plain.sessions[k]))) << k;
      }
    }
  }
}

// A session rewritten in place, to the same length: its record is not made from the new
// bytes, its neighbours' still are.
TEST(SessionRowsTest, BytesChangedInPlaceGiveNoRecord) {
  TempLogFile log(randomLog(7));
  const PlainLoad plain = plainLoad(log.name());
  const std::size_t n = sessionCount(plain.offsets);
  SessionRows rows;
  {
    TFileStream file(log.name());
    loadRows(file, plain.offsets, 0, rows, pinnedFormat(), {});
  }
  const std::size_t changed = n / 2;
  {
    std::FILE* f = std::fopen(log.name().c_str(), "r+b");
    ASSERT_NE(f, nullptr);
    // A digit of the session's first line (its date): the same length, another text.
    std::fseek(f, static_cast<long>(plain.offsets[changed] + 3), SEEK_SET);
    const int was = std::fgetc(f);
    std::fseek(f, static_cast<long>(plain.offsets[changed] + 3), SEEK_SET);
    std::fputc(was == '1' ? '2' : '1', f);
    std::fclose(f);
  }
  TFileStream file(log.name());
  RemadeRecords remade;
  EXPECT_EQ(remade.get(reader(file), plain.offsets, rows, pinnedFormat(), changed), nullptr);
  for (const std::size_t k : {changed - 1, changed + 1, std::size_t{0}, n - 1}) {
    const TRec* again = remade.get(reader(file), plain.offsets, rows, pinnedFormat(), k);
    ASSERT_NE(again, nullptr) << k;
    EXPECT_TRUE(*again == asShown(plain.sessions[k])) << k;
  }
  EXPECT_EQ(remade.get(reader(file), plain.offsets, rows, pinnedFormat(), changed), nullptr);
  // Past the rows: none.
  EXPECT_EQ(remade.get(reader(file), plain.offsets, rows, pinnedFormat(), n), nullptr);
}

// A followed log: its last session read again once more of it was written, and the new ones
// after it, give the rows and sums of a load of the whole log.
TEST(SessionRowsTest, TheLastRowReadAgainGivesTheRowsAndSumsOfAWholeLoad) {
  const std::string whole = randomLog(8);
  // Cut inside the last session before the odd ones at the end, and at a session's mark.
  const std::size_t last = whole.rfind("\n^", whole.rfind("\n^ 22 Dec 2026 10:05:00"));
  for (const std::size_t cut : {last + 1, last + 40}) {
    SCOPED_TRACE(testing::Message() << "cut at " << cut);
    TempLogFile log(whole.substr(0, cut));
    SessionOffsets offsets;
    SessionRows rows;
    std::string head;
    {
      TFileStream file(log.name());
      indexSessions(file, offsets);
      head = readLogHead(reader(file), offsets.back());
      loadRows(file, offsets, 0, rows, pinnedFormat(), {});
    }
    const std::size_t before = rows.size();
    log.append(whole.substr(cut));
    TFileStream file(log.name());
    const IndexUpdate update = extendIndex(file, head, offsets);
    ASSERT_EQ(update.growth, LogGrowth::Appended);
    ASSERT_EQ(update.firstSession + 1, before);
    // More than the last row cannot go: the sums keep no more.
    EXPECT_FALSE(rows.truncate(before - 2));
    EXPECT_EQ(rows.size(), before);
    ASSERT_TRUE(rows.truncate(update.firstSession));
    const LoadResult loaded =
        loadRows(file, offsets, update.firstSession, rows, pinnedFormat(), {});
    EXPECT_FALSE(loaded.shortened);

    const PlainLoad plain = plainLoad(log.name());
    const std::size_t n = sessionCount(plain.offsets);
    ASSERT_EQ(offsets, plain.offsets);
    ASSERT_EQ(rows.size(), n);
    for (std::size_t k = 0; k < n; ++k) {
      EXPECT_EQ(rows.address(k), shownAddress(plain.sessions[k])) << k;
      EXPECT_EQ(rows.date(k), plain.sessions[k].Date.view()) << k;
      EXPECT_EQ(rows.time(k).view(), plain.sessions[k].Time.view()) << k;
      EXPECT_EQ(rows.failed(k), plain.sessions[k].Failed) << k;
    }
    // The errors of the sessions before the ones read again, and then theirs.
    std::vector<SessionError> errors;
    for (const SessionError& e : plain.result.errors)
      if (e.index < update.firstSession) errors.push_back(e);
    for (const SessionError& e : loaded.errors) errors.push_back(e);
    ASSERT_EQ(errors.size(), plain.result.errors.size());
    expectSameStats(rows.stats(), aggregateSessions(plain.sessions.records(), n, errors));
    RemadeRecords remade;
    for (const std::size_t k : {update.firstSession, n - 1}) {
      const TRec* again = remade.get(reader(file), offsets, rows, pinnedFormat(), k);
      ASSERT_NE(again, nullptr) << k;
      EXPECT_TRUE(*again == asShown(plain.sessions[k])) << k;
    }
  }
}

// More distinct odd clock times than a row's field holds: the rows past them keep their
// address and time beside the rows, and the last of them still goes with its share of the
// sums.
TEST(SessionRowsTest, TimesAndAddressesBeyondTheRowsFieldsAreKept) {
  constexpr std::size_t n = 80000;
  RecordArena texts;
  const auto recordOf = [&](std::size_t k) {
    TRec rec;
    rec.Date = "02 Jan 2027";
    // Every third time is a clock time, the others are all different.
    const std::string odd = std::to_string(k);
    rec.Time = k % 3 == 0 ? "12:34:56" : odd.c_str();
    rec.Failed = k % 5 == 0;
    rec.PwdProtected = k % 7 == 0;
    rec.setAddress(texts.intern("2:5020/" + std::to_string(k % 1000)));
    return rec;
  };
  SessionRows rows;
  for (std::size_t k = 0; k < n; ++k)
    rows.add(recordOf(k), false, static_cast<std::uint32_t>(k * 2654435761U));
  const SessionStats whole = rows.stats();
  for (std::size_t k = 0; k < n; ++k) {
    const TRec rec = recordOf(k);
    ASSERT_EQ(rows.time(k).view(), rec.Time.view()) << k;
    ASSERT_EQ(rows.address(k), rec.address()) << k;
    ASSERT_EQ(rows.failed(k), rec.Failed) << k;
    ASSERT_EQ(rows.pwdProtected(k), rec.PwdProtected) << k;
    ASSERT_EQ(rows.check(k), SessionRows::keptCheck(static_cast<std::uint32_t>(k * 2654435761U)))
        << k;
  }
  // The last row, read again as following does.
  ASSERT_TRUE(rows.truncate(n - 1));
  ASSERT_EQ(rows.size(), n - 1);
  rows.add(recordOf(n - 1), false, 7);
  EXPECT_EQ(rows.time(n - 1).view(), recordOf(n - 1).Time.view());
  EXPECT_EQ(rows.address(n - 1), recordOf(n - 1).address());
  EXPECT_EQ(rows.time(n - 2).view(), recordOf(n - 2).Time.view());
  expectSameStats(rows.stats(), whole);
}

}  // namespace
}  // namespace karvex
