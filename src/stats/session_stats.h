#pragma once
// Sums over sessions, grouped by the address the grid shows and by the date it shows,
// each group in the order of its first session in the log.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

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
  friend bool operator==(const GroupStats&, const GroupStats&) = default;
};

// What one session adds to its groups. error: its parse ended on a conversion error.
GroupStats sessionStats(const TRec& rec, bool error);

// The address the grid shows: "Unknown" for a failed or plain successful session whose
// log gave none; a password-protected successful session keeps its own, even empty.
std::string_view shownAddress(const TRec& rec);

struct StatsGroup {
  std::string key;
  GroupStats stats;
};

// Groups keyed by a text, in the order their keys first came.
class StatsTable {
 public:
  void add(std::string_view key, const GroupStats& stats);
  const std::vector<StatsGroup>& groups() const { return groups_; }
  void clear();

 private:
  struct Hash {
    using is_transparent = void;
    std::size_t operator()(std::string_view text) const noexcept {
      return std::hash<std::string_view>{}(text);
    }
  };
  std::vector<StatsGroup> groups_;
  std::unordered_map<std::string, std::size_t, Hash, std::equal_to<>> index_;
  // Consecutive sessions mostly share their key (a day's sessions, a node's retries):
  // the previous group is tried before the lookup.
  std::size_t last_ = 0;
};

class SessionStats {
 public:
  void add(const TRec& rec, bool error);
  const StatsTable& byAddress() const { return byAddress_; }
  const StatsTable& byDate() const { return byDate_; }
  const GroupStats& total() const { return total_; }
  void clear();

 private:
  StatsTable byAddress_;
  StatsTable byDate_;
  GroupStats total_;
};

// The first `count` sessions; errors as the load returned them (by ascending index).
SessionStats aggregateSessions(const std::vector<TRec>& sessions, std::size_t count,
                               const std::vector<SessionError>& errors);

}  // namespace karvex
