/*
 * Packs each loaded session into one 64-bit row and adds it to the sums by address and date in the
 * same step. loadRows drives this: a first stage prepares sums and hashes, then the calling thread
 * adds rows strictly in order, because a row's number is its place in rows_. Reading a row unpacks
 * its bits and finds the texts through side tables: the groups of stats_, the date runs and the
 * lists for values that do not fit. RemadeRecords parses sessions again when a whole record is
 * wanted and checks them against the rows.
 */
#include "stats/session_rows.h"

#include <algorithm>
#include <utility>

#include "log/grid_columns.h"
#include "log/session_index.h"

namespace karvex {

namespace {

// What a row shows for a session whose log names no address.
constexpr PooledLiteral kUnknownAddress{"Unknown"};

// A record holds the address its row shows, as the statistics' groups are keyed.
void showAddress(TRec& rec) {
  if (!hasStoredTexts(rec) && rec.address().empty()) rec.setAddress(kUnknownAddress.get());
}

bool isDigit(char c) {
  return c >= '0' && c <= '9';
}

}  // namespace

void SessionRows::clear() {
  rows_.clear();
  rows_.shrink_to_fit();
  dates_.clear();
  dates_.shrink_to_fit();
  spilled_.clear();
  spilled_.shrink_to_fit();
  oddTimes_.clear();
  oddTimeIndex_.clear();
  stats_.clear();
  lastPlaces_ = {};
  lastStats_ = {};
}

// "09:12:04" becomes (9 * 60 + 12) * 60 + 4 = 33124. Anything else, such as "24:00:00" or an empty
// text, gets 86400 plus its index in oddTimes_, so different texts never share a code.
std::uint32_t SessionRows::timeCode(const ShortText<8>& time) {
  const std::string_view t = time.view();
  if (t.size() == 8 && t[2] == ':' && t[5] == ':') {
    bool digits = true;
    for (const std::size_t i : {0, 1, 3, 4, 6, 7}) digits = digits && isDigit(t[i]);
    const auto number = [&](std::size_t i) {
      return static_cast<std::uint32_t>((t[i] - '0') * 10 + (t[i + 1] - '0'));
    };
    if (digits && number(0) < 24 && number(3) < 60 && number(6) < 60)
      return (number(0) * 60 + number(3)) * 60 + number(6);
  }
  // The size of oddTimes_ before the push is the index a new text will have; a text seen before
  // keeps its old one.
  const auto [at, added] =
      oddTimeIndex_.try_emplace(std::string(t), static_cast<std::uint32_t>(oddTimes_.size()));
  if (added) oddTimes_.push_back(time);
  return SecondsADay + at->second;
}

SessionRows::Prepared SessionRows::Prepared::of(const TRec& rec, bool error) {
  return {sessionStats(rec, error), StatsTable::hashOf(shownAddress(rec)),
          StatsTable::hashOf(rec.Date.view())};
}

void SessionRows::add(const TRec& rec, bool error, std::uint32_t check) {
  add(rec, Prepared::of(rec, error), check);
}

void SessionRows::add(const TRec& rec, const Prepared& prepared, std::uint32_t check) {
  const auto k = static_cast<std::uint32_t>(rows_.size());
  lastStats_ = prepared.stats;
  lastPlaces_ = stats_.add(rec, prepared.stats, prepared.addressHash, prepared.dateHash);
  const auto address = static_cast<std::uint32_t>(lastPlaces_.address);
  const std::uint32_t time = timeCode(rec.Time);
  std::uint64_t bits = std::uint64_t{keptCheck(check)} << CheckShift;
  if (rec.Failed) bits |= FailedBit;
  if (rec.PwdProtected) bits |= PasswordBit;
  // The time field holds codes below 131071, so 131071 - 86400 = 44671 different odd times fit; a
  // row past that, or past the address mask, moves both values to spilled_.
  if (address <= AddressMask && time < Spilled) {
    bits |= address | std::uint64_t{time} << TimeShift;
  } else {
    bits |= std::uint64_t{Spilled} << TimeShift;
    spilled_.push_back({k, address, time});
  }
  rows_.push_back({bits});
  const auto date = static_cast<std::uint32_t>(lastPlaces_.date);
  // A date that comes back after another one starts a new run, which keeps the runs sorted by
  // first row for the search in date().
  if (dates_.empty() || dates_.back().group != date) dates_.push_back({k, date});
}

// Only the last row can go, since lastPlaces_ and lastStats_ describe no other. An odd time it
// added stays in oddTimes_, where the same text would find it again.
bool SessionRows::truncate(std::size_t first) {
  if (first >= rows_.size()) return true;
  if (first + 1 != rows_.size()) return false;
  stats_.remove({std::string(stats_.byAddress().groups()[lastPlaces_.address].key),
                 std::string(stats_.byDate().groups()[lastPlaces_.date].key), lastStats_});
  rows_.pop_back();
  if (dates_.back().first == first) dates_.pop_back();
  if (!spilled_.empty() && spilled_.back().row == first) spilled_.pop_back();
  lastPlaces_ = {};
  lastStats_ = {};
  return true;
}

// k must be a spilled row: for one that is not, lower_bound would give another row's entry or
// end().
const SessionRows::SpilledRow& SessionRows::spilled(std::size_t k) const {
  return *std::lower_bound(spilled_.begin(), spilled_.end(), k,
                           [](const SpilledRow& r, std::size_t row) { return r.row < row; });
}

std::uint32_t SessionRows::addressOf(std::size_t k) const {
  const std::uint64_t bits = rows_[k].bits;
  if ((bits >> TimeShift & TimeMask) == Spilled) return spilled(k).address;
  return static_cast<std::uint32_t>(bits) & AddressMask;
}

std::uint32_t SessionRows::timeCodeOf(std::size_t k) const {
  const auto time = static_cast<std::uint32_t>(rows_[k].bits >> TimeShift) & TimeMask;
  return time == Spilled ? spilled(k).time : time;
}

std::string_view SessionRows::address(std::size_t k) const {
  return stats_.byAddress().groups()[addressOf(k)].key;
}

std::string_view SessionRows::date(std::size_t k) const {
  // The run of k is the last that starts at or before it: with runs from rows 0, 5 and 9, row 7
  // finds 9 and steps back to 5. Row 0 opens the first run, so prev is valid for every existing
  // row.
  const auto run =
      std::upper_bound(dates_.begin(), dates_.end(), k,
                       [](std::size_t row, const DateRun& r) { return row < r.first; });
  return stats_.byDate().groups()[std::prev(run)->group].key;
}

ShortText<8> SessionRows::time(std::size_t k) const {
  const std::uint32_t code = timeCodeOf(k);
  if (code >= SecondsADay) return oddTimes_[code - SecondsADay];
  const std::uint32_t fields[3] = {code / 3600, code / 60 % 60, code % 60};
  char text[8] = {0, 0, ':', 0, 0, ':', 0, 0};
  for (std::size_t i = 0; i < 3; ++i) {
    text[3 * i] = static_cast<char>('0' + fields[i] / 10);
    text[3 * i + 1] = static_cast<char>('0' + fields[i] % 10);
  }
  return ShortText<8>(std::string_view(text, 8));
}

LoadResult loadRows(TFileStream& file, const SessionOffsets& offsets, std::size_t first,
                    SessionRows& rows, const FormatSettings& fs,
                    const std::function<void(std::size_t k, const TRec& rec)>& afterSession,
                    std::size_t threads, std::size_t windowSize) {
  const std::size_t n = sessionCount(offsets);
  if (first >= n) return {{}, n, false};
  // The loader counts from the start of the offsets it is given: a tail is handed alone.
  SessionOffsets tail;
  if (first > 0) tail.append(offsets.begin() + static_cast<std::ptrdiff_t>(first), offsets.end());
  const SessionOffsets& read = first > 0 ? tail : offsets;
  rows.reserve(n);

  std::vector<SessionError> errors;
  RunStages stages;
  stages.checks = true;
  // The sums of each session and its keys' hashes are made on the thread that parsed it;
  // the calling thread, which every session passes through, only adds them up in order.
  stages.keepRecords = true;
  // Walks the errors alongside the records: error only moves forward, so k must ascend from call
  // to call and the run's errors be sorted by index.
  const auto failedAt = [](const ParsedRun& run, auto& error, std::size_t k) {
    while (error != run.errors.end() && error->index < k) ++error;
    return error != run.errors.end() && error->index == k;
  };
  stages.prepare = [&](std::size_t, const ParsedRun& run, std::any& product) {
    auto* prepared = std::any_cast<std::vector<SessionRows::Prepared>>(&product);
    if (prepared == nullptr) prepared = &product.emplace<std::vector<SessionRows::Prepared>>();
    prepared->clear();
    auto error = run.errors.begin();
    for (std::size_t i = 0; i < run.records.size(); ++i) {
      TRec& rec = run.records[i];
      showAddress(rec);
      prepared->push_back(SessionRows::Prepared::of(rec, failedAt(run, error, run.first + i)));
    }
  };
  stages.take = [&](const ParsedRun& run, std::any& product) {
    const auto& prepared = std::any_cast<const std::vector<SessionRows::Prepared>&>(product);
    // What the lookups of the sessions a few ahead read is fetched while these are added:
    // the lookups of 10,000 scattered addresses waited for memory one by one.
    constexpr std::size_t Ahead = 8;
    auto error = run.errors.begin();
    for (std::size_t i = 0; i < run.records.size(); ++i) {
      const std::size_t k = run.first + i;
      const bool failed = failedAt(run, error, k);
      if (failed) errors.push_back({first + k, error->message});
      TRec& rec = run.records[i];
      // A session's steps come in order, 8 sessions apart: at i, step 0 goes to i + 24, step 1 to
      // i + 16 and step 2 to i + 8.
      for (int step = 0; step < 3; ++step)
        if (const std::size_t j = i + Ahead * static_cast<std::size_t>(3 - step);
            j < prepared.size())
          rows.prefetch(prepared[j], step);
      if (i < prepared.size()) {
        rows.add(rec, prepared[i], run.checks[i]);
      } else {  // not reached by the first stage (the load was ending): made here
        showAddress(rec);
        rows.add(rec, failed, run.checks[i]);
      }
      if (afterSession) afterSession(first + k, rec);
    }
  };
  LoadResult result = streamRuns(file, read, fs, stages, windowSize, threads);
  // These errors already count over the whole index; sessions is raised to match, so with first =
  // 100 and 20 sessions read it becomes 120.
  result.errors = std::move(errors);
  result.sessions += first;
  return result;
}

const TRec* RemadeRecords::get(const BlockReader& read, const SessionOffsets& offsets,
                               const SessionRows& rows, const FormatSettings& fs, std::size_t k) {
  if (k >= rows.size() || k >= sessionCount(offsets)) return nullptr;
  // A hit goes by row number alone and does not look at read, offsets or fs; after a change in
  // them, clear() is what gets the batch parsed again.
  if (k < first_ || k >= first_ + records_.size()) {
    // Painting goes down a screen of rows, and scrolls either way.
    const std::size_t from = k >= Batch / 4 ? k - Batch / 4 : 0;
    // For k = 1000 the batch is rows 968 to 1095, with 32 before k; near the top it starts at 0.
    const std::size_t to = std::min(from + Batch, rows.size());
    records_.clear();
    arena_.clear();
    const std::size_t got = remakeSessions(read, offsets, from, to, fs, arena_, records_, checks_);
    records_.resize(got);
    first_ = from;
    for (TRec& rec : records_) showAddress(rec);
    if (k >= first_ + records_.size()) return nullptr;
  }
  const std::size_t i = k - first_;
  // checks_ runs parallel to records_; the fresh check is folded to 16 bits as the stored one was,
  // or the two could not be compared.
  if (SessionRows::keptCheck(checks_[i]) != rows.check(k)) return nullptr;
  return &records_[i];
}

void RemadeRecords::clear() {
  first_ = 0;
  records_.clear();
  checks_.clear();
  arena_.clear();
}

}  // namespace karvex
