#pragma once
// Sums over sessions, grouped by the address the grid shows and by the date it shows,
// each group in the order of its first session in the log.

#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>
#include <string_view>
#include <vector>

#include "log/grid_columns.h"  // shownAddress, the key of the address groups
#include "log/session_loader.h"
#include "log/session_record.h"

namespace karvex {

struct GroupStats {
  std::uint64_t sessions = 0;
  std::uint64_t failed = 0;
  std::uint64_t password = 0;         // password-protected sessions, failed or not
  std::uint64_t received = 0;         // files
  std::uint64_t sent = 0;             // files
  std::int64_t receivedBytes = 0;     // sum of the received transfers' sizes
  std::int64_t sentBytes = 0;         // sum of the sent transfers' sizes
  std::uint64_t durationSeconds = 0;  // over the sessions whose duration is known
  std::uint64_t errors = 0;           // sessions whose parse ended on a conversion error

  GroupStats& operator+=(const GroupStats& other);
  GroupStats& operator-=(const GroupStats& other);
  friend bool operator==(const GroupStats&, const GroupStats&) = default;
};

// What one session adds to its groups. error: its parse ended on a conversion error.
GroupStats sessionStats(const TRec& rec, bool error);

// What one session added to the sums and under which keys, kept so that it can be taken
// out again when the session is read anew (the last one of a growing log may have been
// incomplete).
struct SessionShare {
  std::string address;
  std::string date;
  GroupStats stats;
};
SessionShare sessionShare(const TRec& rec, bool error);

struct StatsGroup {
  std::string key;
  GroupStats stats;
  friend bool operator==(const StatsGroup&, const StatsGroup&) = default;
};

// In blocks that never move: a table of many groups (a day each, over years) never holds
// its groups twice while it grows, as a vector does when it moves them.
using StatsGroups = std::deque<StatsGroup>;

// Groups keyed by a text, in the order their keys first came.
class StatsTable {
 public:
  // The hash a key is looked up by.
  static std::uint32_t hashOf(std::string_view key) {
    return static_cast<std::uint32_t>(std::hash<std::string_view>{}(key));
  }
  // Returns the index of the key's group.
  std::size_t add(std::string_view key, const GroupStats& stats);
  // The same with the key's hashOf, taken beforehand (on another thread).
  std::size_t add(std::string_view key, std::uint32_t hash, const GroupStats& stats);
  // Asks the processor for what the lookup of a key that will be added soon reads, so
  // that a run of lookups of scattered keys waits for memory once rather than once per
  // key: its slot (step 0), then its group (1), then the group's key (2). A later step
  // reads what the one before fetched: give each key the steps in order, some adds apart.
  void prefetch(std::uint32_t hash, int step) const;
  // Takes out what add gave the key; a group left without sessions goes when it is the
  // last one, as it is when the sums of the last session added are taken out.
  void remove(std::string_view key, const GroupStats& stats);
  // Adds the groups of a table of later sessions: keys new here follow in their order.
  void merge(const StatsTable& later);
  const StatsGroups& groups() const { return groups_; }
  void clear();

 private:
  void grow();
  // The lookup past the previous group: adds stats to the key's group, made when new.
  std::size_t find(std::string_view key, std::uint32_t hash, const GroupStats& stats);

  StatsGroups groups_;
  // Open addressing over the groups: a key's hash and its group's index + 1 (0: a free
  // slot), at most half full. Flat, so that a lookup costs one probe of a small array
  // where a node-based map would chase a pointer per node.
  // Eight bytes: a table of a day a group over years has hundreds of thousands of slots.
  struct Slot {
    std::uint32_t hash = 0;
    std::uint32_t group = 0;
  };
  std::vector<Slot> slots_;
  // Consecutive sessions mostly share their key (a day's sessions, a node's retries):
  // the previous group is tried before the lookup.
  std::size_t last_ = 0;
  std::uint32_t lastHash_ = 0;  // its key's hash
};

class SessionStats {
 public:
  // Where a session was added: its group by address and by date.
  struct Places {
    std::size_t address = 0;
    std::size_t date = 0;
  };
  Places add(const TRec& rec, bool error);
  // The same with the session's sessionStats and its keys' hashes (StatsTable::hashOf of
  // shownAddress and of the date) made beforehand.
  Places add(const TRec& rec, const GroupStats& stats, std::uint32_t addressHash,
             std::uint32_t dateHash);
  void prefetch(std::uint32_t addressHash, int step) const {
    byAddress_.prefetch(addressHash, step);
  }
  void add(const SessionShare& share);
  // Takes out the share of the last session added.
  void remove(const SessionShare& share);
  // Adds the sums of sessions that came after those summed here.
  void merge(const SessionStats& later);
  const StatsTable& byAddress() const { return byAddress_; }
  const StatsTable& byDate() const { return byDate_; }
  const GroupStats& total() const { return total_; }
  void clear();

 private:
  StatsTable byAddress_;
  StatsTable byDate_;
  GroupStats total_;
};

// Sums of the first `count` sessions; errors as the load returned them (by ascending
// index). keep, when given, has an element per session and leaves out those that are 0.
// Runs on `threads` threads (0: as many as a load uses), each summing a run of at least
// minRun consecutive sessions, and gives the same sums and order whatever the count.
SessionStats aggregateSessions(const std::vector<TRec>& sessions, std::size_t count,
                               const std::vector<SessionError>& errors,
                               const std::vector<char>* keep = nullptr, std::size_t threads = 0,
                               std::size_t minRun = 16384);

}  // namespace karvex
