// The compact record: what it points to survives in its storage, and two records compare by
// what they hold, whichever storage holds it.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "log/record_store.h"
#include "log/session_record.h"

namespace karvex {
namespace {

// Builds a record with the plain fields, the address, the files and, unless told otherwise, the
// duration set. The address and files are stored in the given arena, which therefore has to
// outlive the record. Two calls with different arenas give the same values at different addresses,
// which is what the equality test needs.
TRec full(RecordArena& arena, bool withDuration = true) {
  TRec r;
  r.Failed = true;
  r.PwdProtected = true;
  r.Date = "21 Dec 2026";
  r.Time = "10:00:00";
  r.RecvCount = 2;
  r.SentCount = 1;
  r.RecvCps = 300;
  r.SentCps = -4;
  r.setAddress(arena.intern("2:5020/7"));
  // 3725 seconds are 1 hour, 2 minutes and 5 seconds, so with a point and a leading zero this
  // reads "01.02.05".
  if (withDuration) r.setDuration(3725, '.', true);
  const std::vector<TSRFile> files{TSRFile::received(100, 1000), TSRFile::sent(4, 20, "OUT.ZIP"),
                                   TSRFile::received(500, 7)};
  // The vector ends with this function, so the record must point at the arena's copy and not at
  // the vector.
  r.setFiles(arena.keep(files));
  return r;
}

TEST(SessionRecordTest, EqualByValueAndEveryFieldCounts) {
  RecordArena one, other;
  const TRec a = full(one);
  // Filler in front, so that the same texts lie elsewhere.
  for (int i = 0; i < 100; ++i) other.text("filler");
  EXPECT_TRUE(a == full(other));
  EXPECT_EQ(a.duration(), "01.02.05");
  EXPECT_EQ(a.address(), "2:5020/7");
  EXPECT_EQ(a.files()[1].name(), "OUT.ZIP");

  // Each entry changes one thing, and its name is printed when the comparison misses that change.
  // Changes that need new storage take it from the second arena.
  const std::vector<std::pair<const char*, std::function<void(TRec&)>>> changes{
      {"failed", [](TRec& r) { r.Failed = false; }},
      {"password", [](TRec& r) { r.PwdProtected = false; }},
      {"date", [](TRec& r) { r.Date = "22 Dec 2026"; }},
      {"time", [](TRec& r) { r.Time = "10:00:01"; }},
      {"received", [](TRec& r) { r.RecvCount = 3; }},
      {"sent", [](TRec& r) { r.SentCount = 0; }},
      {"recv cps", [](TRec& r) { r.RecvCps = 301; }},
      {"sent cps", [](TRec& r) { r.SentCps = 4; }},
      {"address", [&](TRec& r) { r.setAddress(other.intern("2:5020/8")); }},
      {"no address", [](TRec& r) { r.setAddress(nullptr); }},
      {"seconds", [](TRec& r) { r.setDuration(3726, '.', true); }},
      {"separator", [](TRec& r) { r.setDuration(3725, ':', true); }},
      {"leading zero", [](TRec& r) { r.setDuration(3725, '.', false); }},
      {"no duration", [&](TRec& r) { r = full(other, false); }},
      {"fewer files", [](TRec& r) { r.setFiles(TransferList(r.files().data(), 2)); }},
      {"no files", [](TRec& r) { r.clearFiles(); }},
      {"a file's size",
       [&](TRec& r) {
         // The stored list is copied out, altered and kept as a new list, so only this record sees
         // the change.
         std::vector<TSRFile> files(r.files().begin(), r.files().end());
         files[2] = TSRFile::received(500, 8);
         r.setFiles(other.keep(files));
       }},
      {"a file's direction",
       [&](TRec& r) {
         std::vector<TSRFile> files(r.files().begin(), r.files().end());
         // The numbers stay 500 and 7, so the direction alone has to make the difference.
         files[2] = TSRFile::sent(500, 7);
         r.setFiles(other.keep(files));
       }},
      {"a file's name",
       [&](TRec& r) {
         std::vector<TSRFile> files(r.files().begin(), r.files().end());
         // The new name is as long as the old one, so comparing lengths would not be enough.
         files[1] = TSRFile::sent(4, 20, "OUT.ZIQ");
         r.setFiles(other.keep(files));
       }},
  };
  for (const auto& [name, change] : changes) {
    // A fresh record each time keeps the changes from adding up, so an unequal result comes from
    // this one change.
    TRec b = full(other);
    change(b);
    EXPECT_FALSE(a == b) << name;
  }
  // Parsed with no transfers is not the same as never parsed.
  TRec parsedEmpty;
  parsedEmpty.setFiles({});
  EXPECT_FALSE(parsedEmpty == TRec{});
}

TEST(RecordArenaTest, TextsOfAnyLengthAndInterning) {
  RecordArena arena;
  // 254 to 256 lie around the largest number one byte holds, and 70000 is beyond what two bytes
  // hold.
  for (const std::size_t size : {0u, 1u, 254u, 255u, 256u, 70000u}) {
    const std::string text(size, 'a' + static_cast<char>(size % 26));
    // Only the pointer is handed back, so the length has to be found from what the arena stored.
    EXPECT_EQ(pooledText(arena.text(text)), text) << size;
  }
  const char* first = arena.intern("2:5020/7");
  // Pointers are compared here, not characters: an equal text from another address must give the
  // first one's place.
  EXPECT_EQ(arena.intern(std::string("2:5020/7")), first);
  EXPECT_NE(arena.intern("2:5020/8"), first);
  // Without interning each text is stored again, and reads the same.
  RecordArena plain(false);
  const char* once = plain.intern("2:5020/7");
  EXPECT_NE(plain.intern("2:5020/7"), once);
  EXPECT_EQ(pooledText(once), "2:5020/7");
  // Many lists, some larger than a block, with numbers of every width and sign and names
  // of any length: each reads back as it was given while more are added.
  const std::vector<std::int64_t> numbers{0,    1,       -1,        63,        64,
                                          -64,  -65,     127,       128,       300,
                                          -300, 1 << 20, INT64_MAX, INT64_MIN, 7'000'000'000};
  const std::string longName(300, 'q');
  std::vector<std::vector<TSRFile>> given;
  std::vector<TransferList> kept;
  for (std::size_t n : {1u, 3000u, 2u, 50000u, 5u}) {
    std::vector<TSRFile> files;
    for (std::size_t i = 0; i < n; ++i) {
      const std::int64_t cps = numbers[i % numbers.size()];
      // The index moves one further every 15 entries: entry 0 pairs numbers 0 and 0, entry 15
      // pairs 0 and 1. After 225 entries each speed has met each size.
      const std::int64_t size = numbers[(i / numbers.size() + i) % numbers.size()];
      if (i % 3 == 0)
        files.push_back(TSRFile::received(cps, size));
      else if (i % 3 == 1)
        files.push_back(TSRFile::sent(cps, size));
      else
        files.push_back(
            TSRFile::sent(cps, size, i % 7 == 0 ? std::string_view(longName) : "B.ARC"));
    }
    // Keeping comes before the move below, which empties the vector.
    kept.push_back(arena.keep(files));
    given.push_back(std::move(files));
  }
  // Reading starts only after the last list is in, so a list disturbed by later ones would show.
  for (std::size_t k = 0; k < kept.size(); ++k) {
    ASSERT_EQ(kept[k].size(), given[k].size());
    EXPECT_TRUE(std::ranges::equal(kept[k], given[k])) << "list " << k;
  }
  // This text was stored before all the lists, and its address must still hold.
  EXPECT_EQ(pooledText(first), "2:5020/7");
}

}  // namespace
}  // namespace karvex
