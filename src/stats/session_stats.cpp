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

SessionShare sessionShare(const TRec& rec, bool error) {
  return {std::string(shownAddress(rec)), std::string(rec.Date.view()), sessionStats(rec, error)};
}

std::size_t StatsTable::add(std::string_view key, const GroupStats& stats) {
  // The previous group first, before any hash is made.
  if (last_ < groups_.size() && groups_[last_].key == key) {
    groups_[last_].stats += stats;
    return last_;
  }
  return find(key, hashOf(key), stats);
}

std::size_t StatsTable::add(std::string_view key, std::uint32_t hash, const GroupStats& stats) {
  // The previous group first; its hash tells a key that differs without comparing texts.
  if (last_ < groups_.size() && lastHash_ == hash && groups_[last_].key == key) {
    groups_[last_].stats += stats;
    return last_;
  }
  return find(key, hash, stats);
}

std::size_t StatsTable::find(std::string_view key, std::uint32_t hash, const GroupStats& stats) {
  lastHash_ = hash;
  if (2 * (groups_.size() + 1) > slots_.size()) grow();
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

void StatsTable::prefetch(std::uint32_t hash, int step) const {
  if (slots_.empty()) return;
  const Slot& slot = slots_[hash & (slots_.size() - 1)];
  if (step == 0) {
    __builtin_prefetch(&slot);
    return;
  }
  // Only the first slot probed: the table is at most half full, so it is nearly always the
  // key's own or a free one.
  if (slot.hash != hash || slot.group == 0 || slot.group > groups_.size()) return;
  const StatsGroup& group = groups_[slot.group - 1];
  if (step == 1) {
    // Its key and its sums: two cache lines.
    __builtin_prefetch(&group);
    __builtin_prefetch(&group.stats.errors);
  } else {
    __builtin_prefetch(group.key.data());
  }
}

void StatsTable::remove(std::string_view key, const GroupStats& stats) {
  if (slots_.empty()) return;
  const std::uint32_t hash = hashOf(key);
  const std::size_t mask = slots_.size() - 1;
  for (std::size_t i = hash & mask; slots_[i].group != 0; i = (i + 1) & mask) {
    Slot& slot = slots_[i];
    if (slot.hash != hash || groups_[slot.group - 1].key != key) continue;
    GroupStats& sums = groups_[slot.group - 1].stats;
    sums -= stats;
    // The last group was added after every other: no other key's probe passes its slot,
    // so freeing the slot loses none of them.
    if (sums.sessions == 0 && slot.group == groups_.size()) {
      groups_.pop_back();
      slot = Slot{};
      last_ = 0;
    }
    return;
  }
}

void StatsTable::merge(const StatsTable& later) {
  for (const StatsGroup& g : later.groups_) add(g.key, g.stats);
}

void StatsTable::grow() {
  // Put back in the order the groups came, so that the last group's probe still passes
  // no other's (remove relies on it).
  std::vector<std::uint32_t> hashes(groups_.size());
  for (const Slot& slot : slots_)
    if (slot.group != 0) hashes[slot.group - 1] = slot.hash;
  slots_.assign(std::max<std::size_t>(64, slots_.size() * 2), Slot{});
  const std::size_t mask = slots_.size() - 1;
  for (std::size_t g = 0; g < hashes.size(); ++g) {
    std::size_t i = hashes[g] & mask;
    while (slots_[i].group != 0) i = (i + 1) & mask;
    slots_[i] = {hashes[g], static_cast<std::uint32_t>(g + 1)};
  }
}

void StatsTable::clear() {
  groups_.clear();
  slots_.clear();
  last_ = 0;
}

SessionStats::Places SessionStats::add(const TRec& rec, bool error) {
  const std::string_view address = shownAddress(rec);
  return add(rec, sessionStats(rec, error), StatsTable::hashOf(address),
             StatsTable::hashOf(rec.Date.view()));
}

SessionStats::Places SessionStats::add(const TRec& rec, const GroupStats& stats,
                                       std::uint32_t addressHash, std::uint32_t dateHash) {
  total_ += stats;
  return {byAddress_.add(shownAddress(rec), addressHash, stats),
          byDate_.add(rec.Date.view(), dateHash, stats)};
}

void SessionStats::add(const SessionShare& share) {
  byAddress_.add(share.address, share.stats);
  byDate_.add(share.date, share.stats);
  total_ += share.stats;
}

void SessionStats::remove(const SessionShare& share) {
  byAddress_.remove(share.address, share.stats);
  byDate_.remove(share.date, share.stats);
  total_ -= share.stats;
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
