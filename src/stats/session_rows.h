#pragma once
// What the window keeps of each session of a log of millions: what choosing, colouring and
// finding its row needs (its kinds, date, time and address) in 8 bytes, and the sums by
// address and by day as the load goes. The rest of a row is made again from the file when
// it is painted, copied or read (RemadeRecords), by parsing those few sessions again.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "log/session_loader.h"
#include "log/session_record.h"
#include "log/short_text.h"
#include "stats/session_stats.h"

namespace karvex {

class SessionRows {
 public:
  void clear();
  void reserve(std::size_t sessions) { rows_.reserve(sessions); }
  // Adds the row of session size() from the record the load made of it. error: its parse
  // ended on a conversion error; check: the sessionCheck of what the parse read.
  void add(const TRec& rec, bool error, std::uint32_t check);
  // What add needs of a session apart from its place in order, made on a load thread: its
  // sessionStats and its keys' hashes.
  struct Prepared {
    GroupStats stats;
    std::uint32_t addressHash = 0;
    std::uint32_t dateHash = 0;
    static Prepared of(const TRec& rec, bool error);
  };
  void add(const TRec& rec, const Prepared& prepared, std::uint32_t check);
  // Readies the lookup of a session that add will be given soon.
  void prefetch(const Prepared& prepared, int step) const {
    stats_.prefetch(prepared.addressHash, step);
  }
  // Drops the rows from `first` on, with their part of the sums. The sums keep what the
  // last session added, no more: false (and nothing dropped) when more would go.
  bool truncate(std::size_t first);

  std::size_t size() const { return rows_.size(); }
  bool empty() const { return rows_.empty(); }
  bool failed(std::size_t k) const { return (rows_[k].bits & FailedBit) != 0; }
  bool pwdProtected(std::size_t k) const { return (rows_[k].bits & PasswordBit) != 0; }
  // The address as the row shows it (shownAddress).
  std::string_view address(std::size_t k) const;
  std::string_view date(std::size_t k) const;
  ShortText<8> time(std::size_t k) const;
  // The part of a sessionCheck a row keeps.
  static std::uint16_t keptCheck(std::uint32_t check) {
    return static_cast<std::uint16_t>(check ^ (check >> 16));
  }
  std::uint16_t check(std::size_t k) const {
    return static_cast<std::uint16_t>(rows_[k].bits >> CheckShift);
  }

  // The sums of every row, by address and by date.
  const SessionStats& stats() const { return stats_; }

 private:
  // A row in 64 bits: the address's group of stats_.byAddress(), the time code, the kinds
  // and keptCheck of the session's sessionCheck. A row whose address or time code does not
  // fit its field keeps both in spilled_.
  static constexpr unsigned AddressBits = 29;
  static constexpr unsigned TimeShift = AddressBits;
  static constexpr unsigned TimeBits = 17;
  static constexpr std::uint64_t FailedBit = std::uint64_t{1} << (TimeShift + TimeBits);
  static constexpr std::uint64_t PasswordBit = FailedBit << 1;
  static constexpr unsigned CheckShift = TimeShift + TimeBits + 2;
  static_assert(CheckShift + 16 == 64);
  static constexpr std::uint32_t AddressMask = (std::uint32_t{1} << AddressBits) - 1;
  static constexpr std::uint32_t TimeMask = (std::uint32_t{1} << TimeBits) - 1;
  // The time field of a spilled row.
  static constexpr std::uint32_t Spilled = TimeMask;
  // Time codes: "hh:mm:ss" of a day as its second (0 .. 86399), any other text as
  // SecondsADay + its index in oddTimes_.
  static constexpr std::uint32_t SecondsADay = 24 * 60 * 60;

  struct Row {
    std::uint64_t bits;
  };
  static_assert(sizeof(Row) == 8);
  struct SpilledRow {
    std::uint32_t row;
    std::uint32_t address;
    std::uint32_t time;
  };
  // A log's sessions come day by day: a date is kept once for the rows that follow it.
  struct DateRun {
    std::uint32_t first;  // row
    std::uint32_t group;  // of stats_.byDate()
  };

  std::uint32_t timeCode(const ShortText<8>& time);
  std::uint32_t addressOf(std::size_t k) const;
  std::uint32_t timeCodeOf(std::size_t k) const;
  const SpilledRow& spilled(std::size_t k) const;

  std::vector<Row> rows_;
  std::vector<DateRun> dates_;
  std::vector<SpilledRow> spilled_;  // by ascending row
  std::vector<ShortText<8>> oddTimes_;
  std::unordered_map<std::string, std::uint32_t> oddTimeIndex_;
  SessionStats stats_;
  // What the last row added to the sums, so that following can read it again.
  SessionStats::Places lastPlaces_;
  GroupStats lastStats_;
};

// The runs of a load into rows: the rows take a few bytes of each record, so the runs in
// flight (their buffers and records) would otherwise be most of a load's peak memory.
constexpr std::size_t RowsWindowSize = std::size_t{128} << 10;

// Sessions first .. sessionCount(offsets) - 1 loaded into rows, which hold `first` rows
// (their sums included), as loadSessions loads them. afterSession(k, rec) runs on the
// calling thread once per session, in order, after its row was added. Errors, indexes and
// the count of sessions read are as loadSessions gives them, counted over the whole index.
LoadResult loadRows(TFileStream& file, const SessionOffsets& offsets, std::size_t first,
                    SessionRows& rows, const FormatSettings& fs,
                    const std::function<void(std::size_t k, const TRec& rec)>& afterSession,
                    std::size_t threads = 0, std::size_t windowSize = RowsWindowSize);

// The records of a few rows made again when they are painted, copied or read: a batch of
// neighbouring sessions parsed again at a time.
class RemadeRecords {
 public:
  // Sessions parsed again together, around the one asked for.
  static constexpr std::size_t Batch = 128;

  // Session k's record as the load made it; null when what the file holds there now is
  // not what the load parsed (only a reload may show it). Valid until the next call or
  // clear().
  const TRec* get(const BlockReader& read, const SessionOffsets& offsets, const SessionRows& rows,
                  const FormatSettings& fs, std::size_t k);
  void clear();

 private:
  std::size_t first_ = 0;
  std::vector<TRec> records_;
  std::vector<std::uint32_t> checks_;
  RecordArena arena_{false};
};

}  // namespace karvex
