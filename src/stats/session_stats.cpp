#include "stats/session_stats.h"

#include <algorithm>
#include <functional>
#include <thread>
#include <utility>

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

GroupStats& GroupStats::operator-=(const GroupStats& o) {
  sessions -= o.sessions;
  failed -= o.failed;
  password -= o.password;
  received -= o.received;
  sent -= o.sent;
  receivedBytes -= o.receivedBytes;
  sentBytes -= o.sentBytes;
  durationSeconds -= o.durationSeconds;
  errors -= o.errors;
  return *this;
}

GroupStats sessionStats(const TRec& rec, bool error) {
  GroupStats s;
  s.sessions = 1;
  s.failed = rec.Failed ? 1 : 0;
  s.password = rec.PwdProtected ? 1 : 0;
  s.received = rec.RecvCount;
  s.sent = rec.SentCount;
  for (const TSRFile& f : rec.files()) (f.received() ? s.receivedBytes : s.sentBytes) += f.Size;
  // A parse that ended early has no duration: it is not known, not zero.
  if (rec.hasDuration()) s.durationSeconds = rec.DurationSeconds;
  s.errors = error ? 1 : 0;
  return s;
}

std::size_t StatsTable::add(std::string_view key, const GroupStats& stats) {
  if (last_ < groups_.size() && groups_[last_].key == key) {
    groups_[last_].stats += stats;
    return last_;
  }
  if (2 * (groups_.size() + 1) > slots_.size()) grow();
  const std::size_t hash = std::hash<std::string_view>{}(key);
  const std::size_t mask = slots_.size() - 1;
  for (std::size_t i = hash & mask;; i = (i + 1) & mask) {
    Slot& slot = slots_[i];
    if (slot.group == 0) {
      groups_.push_back({std::string(key), stats});
      slot = {hash, static_cast<std::uint32_t>(groups_.size())};
      last_ = groups_.size() - 1;
      return last_;
    }
    if (slot.hash == hash && groups_[slot.group - 1].key == key) {
      last_ = slot.group - 1;
      groups_[last_].stats += stats;
      return last_;
    }
  }
}

void StatsTable::subtract(std::size_t group, const GroupStats& stats) {
  groups_[group].stats -= stats;
  if (groups_[group].stats.sessions != 0 || group + 1 != groups_.size()) return;
  // Its slot goes with it: the table's slots are laid out again without it.
  groups_.pop_back();
  last_ = 0;
  std::vector<Slot> old = std::move(slots_);
  slots_.assign(old.size(), Slot{});
  const std::size_t mask = slots_.size() - 1;
  for (const Slot& slot : old) {
    if (slot.group == 0 || slot.group > groups_.size()) continue;
    std::size_t i = slot.hash & mask;
    while (slots_[i].group != 0) i = (i + 1) & mask;
    slots_[i] = slot;
  }
}

void StatsTable::merge(const StatsTable& later) {
  for (const StatsGroup& g : later.groups_) add(g.key, g.stats);
}

void StatsTable::grow() {
  std::vector<Slot> old = std::move(slots_);
  slots_.assign(std::max<std::size_t>(64, old.size() * 2), Slot{});
  const std::size_t mask = slots_.size() - 1;
  for (const Slot& slot : old) {
    if (slot.group == 0) continue;
    std::size_t i = slot.hash & mask;
    while (slots_[i].group != 0) i = (i + 1) & mask;
    slots_[i] = slot;
  }
}

void StatsTable::clear() {
  groups_.clear();
  slots_.clear();
  last_ = 0;
}

SessionStats::Places SessionStats::add(const TRec& rec, bool error) {
  const GroupStats s = sessionStats(rec, error);
  total_ += s;
  return {byAddress_.add(shownAddress(rec), s), byDate_.add(rec.Date.view(), s)};
}

void SessionStats::subtract(const Places& places, const GroupStats& stats) {
  byAddress_.subtract(places.address, stats);
  byDate_.subtract(places.date, stats);
  total_ -= stats;
}

void SessionStats::merge(const SessionStats& later) {
  byAddress_.merge(later.byAddress_);
  byDate_.merge(later.byDate_);
  total_ += later.total_;
}

void SessionStats::clear() {
  byAddress_.clear();
  byDate_.clear();
  total_ = {};
}

namespace {

// Sums into a table of the run's own: the parts of neighbouring runs share cache lines,
// and writing them from several threads would pass those lines to and fro.
SessionStats sumRun(const std::vector<TRec>& sessions, std::size_t from, std::size_t to,
                    const std::vector<SessionError>& errors, const std::vector<char>* keep) {
  SessionStats stats;
  auto error = std::lower_bound(errors.begin(), errors.end(), from,
                                [](const SessionError& e, std::size_t k) { return e.index < k; });
  for (std::size_t k = from; k < to; ++k) {
    while (error != errors.end() && error->index < k) ++error;
    if (keep && !(*keep)[k]) continue;
    stats.add(sessions[k], error != errors.end() && error->index == k);
  }
  return stats;
}

}  // namespace

SessionStats aggregateSessions(const std::vector<TRec>& sessions, std::size_t count,
                               const std::vector<SessionError>& errors,
                               const std::vector<char>* keep, std::size_t threads,
                               std::size_t minRun) {
  count = std::min(count, sessions.size());
  if (threads == 0) threads = defaultLoadThreads();
  minRun = std::max<std::size_t>(minRun, 1);
  const std::size_t runs = std::clamp<std::size_t>(count / minRun, 1, threads);
  // Each run is summed on its own; merged in order, a key's first run decides its place,
  // which is where it first appears in the log.
  std::vector<SessionStats> parts(runs);
  const auto bound = [&](std::size_t r) { return count * r / runs; };
  {
    std::vector<std::jthread> workers;
    for (std::size_t r = 1; r < runs; ++r)
      workers.emplace_back(
          [&, r] { parts[r] = sumRun(sessions, bound(r), bound(r + 1), errors, keep); });
    parts[0] = sumRun(sessions, 0, bound(1), errors, keep);
  }
  for (std::size_t r = 1; r < runs; ++r) parts[0].merge(parts[r]);
  return std::move(parts[0]);
}

}  // namespace karvex
