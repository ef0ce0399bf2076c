#include "stats/session_stats.h"

namespace karvex {

GroupStats& GroupStats::operator+=(const GroupStats& o) {
  sessions += o.sessions;
  failed += o.failed;
  password += o.password;
  received += o.received;
  sent += o.sent;
  receivedBytes += o.receivedBytes;
  sentBytes += o.sentBytes;
  durationSeconds += o.durationSeconds;
  errors += o.errors;
  return *this;
}

GroupStats sessionStats(const TRec& rec, bool error) {
  GroupStats s;
  s.sessions = 1;
  s.failed = rec.Failed ? 1 : 0;
  s.password = rec.PwdProtected ? 1 : 0;
  s.received = rec.RecvCount;
  s.sent = rec.SentCount;
  if (rec.Files) {
    for (const TSRFile& f : *rec.Files) (f.Received ? s.receivedBytes : s.sentBytes) += f.Size;
  }
  // A parse that ended early leaves the duration empty: it is not known, not zero.
  if (!rec.Duration.empty()) s.durationSeconds = rec.DurationSeconds;
  s.errors = error ? 1 : 0;
  return s;
}

std::string_view shownAddress(const TRec& rec) {
  const bool passwordSuccessful = !rec.Failed && rec.PwdProtected;
  if (rec.Address.empty() && !passwordSuccessful) return "Unknown";
  return rec.Address;
}

void StatsTable::add(std::string_view key, const GroupStats& stats) {
  if (last_ < groups_.size() && groups_[last_].key == key) {
    groups_[last_].stats += stats;
    return;
  }
  auto it = index_.find(key);
  if (it == index_.end()) {
    it = index_.emplace(std::string(key), groups_.size()).first;
    groups_.push_back({std::string(key), {}});
  }
  last_ = it->second;
  groups_[last_].stats += stats;
}

void StatsTable::clear() {
  groups_.clear();
  index_.clear();
  last_ = 0;
}

void SessionStats::add(const TRec& rec, bool error) {
  const GroupStats s = sessionStats(rec, error);
  byAddress_.add(shownAddress(rec), s);
  byDate_.add(rec.Date.view(), s);
  total_ += s;
}

void SessionStats::clear() {
  byAddress_.clear();
  byDate_.clear();
  total_ = {};
}

SessionStats aggregateSessions(const std::vector<TRec>& sessions, std::size_t count,
                               const std::vector<SessionError>& errors) {
  SessionStats stats;
  auto error = errors.begin();
  for (std::size_t k = 0; k < count && k < sessions.size(); ++k) {
    while (error != errors.end() && error->index < k) ++error;
    stats.add(sessions[k], error != errors.end() && error->index == k);
  }
  return stats;
}

}  // namespace karvex
