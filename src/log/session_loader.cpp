#include "log/session_loader.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstring>
#include <exception>
#include <limits>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string_view>
#include <system_error>
#include <thread>

#if defined(__linux__)
#include <sched.h>
#endif

#include "log/read_buffer.h"
#include "log/session_bytes.h"
#include "log/session_check.h"
#include "log/session_cutter.h"
#include "log/session_index.h"
#include "log/session_parser.h"
#include "platform/exceptions.h"

namespace karvex {

namespace {

// More threads than this gain little: the parse of a log of gigabytes is then shorter
// than reading it from a disk, and the machine stays usable meanwhile.
constexpr std::size_t MaxLoadThreads = 8;

// With several threads a log is cut into runs of about this many per thread, so that the
// threads finish close together; a run is never so small that handing it over costs more
// than parsing it, nor larger than the read window.
constexpr std::size_t RunsPerThread = 16;
constexpr std::size_t MinRunBytes = std::size_t{64} << 10;
constexpr std::size_t MaxRunBytes = std::size_t{2} << 20;

// Runs parsed ahead of the one the caller delivers, per thread: enough to keep every
// thread busy while the caller is slow, few enough to keep the bookkeeping small.
constexpr std::size_t RunsAheadPerThread = 4;

// The span of a run under a selection known beforehand, in runs (see wantedRunEnd).
constexpr std::size_t WantedRunSpans = 2;

constexpr std::size_t NoSession = std::numeric_limits<std::size_t>::max();

// What one thread needs to read and parse a run: its own buffer and line list, and for a
// load into the caller's records the arena of the caller's storage it keeps them in.
struct Workspace {
  Workspace(RecordStore* store, std::size_t number) : worker(number) {
    if (store != nullptr) lease.emplace(*store);
  }
  std::size_t worker;  // the thread's number: 0 the caller, then the workers
  std::vector<char> buffer;
  std::vector<std::string_view> lines;
  std::vector<const char*> keywordCandidates;
  std::optional<ArenaLease> lease;
  std::optional<AlignedReadBuffer> aligned;  // a one-pass load's blocks
};

// A run of consecutive sessions [first, last) and what became of it.
struct Run {
  std::size_t first = 0;
  std::size_t last = 0;
  bool done = false;
  std::vector<SessionError> errors;
  std::exception_ptr failure;         // an error other than a conversion error
  std::size_t failedAt = NoSession;   // the session it arose in
  std::size_t cutAt = NoSession;      // the first session past the file's new end
  std::vector<TRec> records;          // a streamed load's records of the run, from first on
  std::vector<std::uint32_t> checks;  // their sessionChecks, when the stages ask for them
  // What they point to; a run's records live too short for interning to pay.
  RecordArena arena{false};
  std::string_view bytes;    // what was read of it, while its thread's buffer holds it
  std::vector<char> chosen;  // per session, whether a selection chose it
  std::any product;          // what a two-stage load's caller made of it
  bool prepared = false;     // product is this run's
};

// What the caller of a load does with each session: a load into the caller's array calls
// back with the index alone, a streamed one hands over the runs of its own.
struct Delivery {
  const std::function<void(std::size_t)>* afterSession = nullptr;
  const RunStages* stages = nullptr;
};

// Items of a load (runs of sessions, or blocks of the file) parsed by worker threads and by
// the calling thread while it waits, and handed to the caller in their order. Derived, under
// the lock, says whether an item can be taken now (canClaim), whether none is left to take
// (finished), takes the next one (claim) and how many it has taken (claimed); outside the
// lock it parses one (parse) in a thread's workspace (workspace).
template <typename Derived>
class InOrderParse {
 protected:
  // The worker threads, joined when the load leaves by any path.
  class Workers {
   public:
    Workers(InOrderParse& load, std::size_t extra) : load_(load) {
      for (std::size_t i = 0; i < extra; ++i) {
        try {
          threads_.emplace_back([&load, i] { load.work(i + 1); });
        } catch (const std::system_error&) {
          break;  // no more threads to be had: the ones there are, and the caller, do it all
        }
      }
    }
    ~Workers() { join(); }
    Workers(const Workers&) = delete;
    Workers& operator=(const Workers&) = delete;

    void join() {
      {
        const std::lock_guard lock(load_.mutex_);
        load_.stop_ = true;
      }
      load_.room_.notify_all();
      threads_.clear();
    }

   private:
    InOrderParse& load_;
    std::vector<std::jthread> threads_;
  };

  // Waits until item number r (item) is parsed; meanwhile the caller parses items itself.
  template <typename Item>
  void waitFor(std::size_t r, Item& item, Workspace& space) {
    std::unique_lock lock(mutex_);
    while (!(r < self().claimed() && item.done)) {
      if (self().canClaim()) {
        auto& mine = self().claim();
        lock.unlock();
        self().parse(mine, space);
        lock.lock();
        mine.done = true;
      } else {
        ready_.wait(lock);
      }
    }
  }

  // The caller is done with item number r: its place may take a new one.
  void release(std::size_t r) {
    {
      const std::lock_guard lock(mutex_);
      delivered_ = r + 1;
    }
    room_.notify_all();
  }

  std::mutex mutex_;
  std::condition_variable room_;   // a worker may take an item (or must stop)
  std::condition_variable ready_;  // an item is parsed
  std::size_t delivered_ = 0;      // items handed to the caller
  bool stop_ = false;

 private:
  Derived& self() { return static_cast<Derived&>(*this); }

  void work(std::size_t worker) {
    Workspace space = self().workspace(worker);
    std::unique_lock lock(mutex_);
    for (;;) {
      room_.wait(lock, [this] { return stop_ || self().canClaim() || self().finished(); });
      if (stop_ || !self().canClaim()) return;
      auto& item = self().claim();
      lock.unlock();
      self().parse(item, space);
      lock.lock();
      item.done = true;
      ready_.notify_one();
    }
  }
};

class ParallelLoad : public InOrderParse<ParallelLoad> {
 public:
  // sessions: the caller's array, or null for a streamed load.
  ParallelLoad(const BlockReader& read, const SessionOffsets& offsets, std::vector<TRec>* sessions,
               RecordStore* store, const FormatSettings& fs, std::size_t windowSize,
               std::size_t threads)
      : read_(read),
        offsets_(offsets),
        sessions_(sessions),
        store_(store),
        fs_(fs),
        n_(sessionCount(offsets)),
        threads_(threads),
        runBytes_(runBytes(windowSize)),
        runs_(threads * RunsAheadPerThread) {}

  LoadResult run(const Delivery& delivery) {
    LoadResult result;
    std::vector<SessionError>& errors = result.errors;
    stages_ = delivery.stages;
    {
      Workers workers(*this);
      Workspace own(store_, 0);
      std::size_t next = 0;  // the first session not yet delivered
      for (std::size_t r = 0; next < n_; ++r) {
        Run& run = runs_[r % runs_.size()];
        waitFor(r, run, own);
        const std::size_t end = endOf(run);
        try {
          if (stages_) {
            ParsedRun taken = handedOver(run, end);
            if (stages_->prepare && !stages_->keepRecords)
              taken.records = {};  // released after the first stage
            taken.bytes = {};
            if (run.prepared || !stages_->prepare) stages_->take(taken, run.product);
            next = end;
          } else {
            errors.insert(errors.end(), std::make_move_iterator(run.errors.begin()),
                          std::make_move_iterator(run.errors.end()));
            for (; next < end; ++next)
              if (*delivery.afterSession) (*delivery.afterSession)(next);
          }
        } catch (...) {
          stopAfter(next);
          workers.join();
          forgetFrom(next + 1);
          throw;
        }
        if (run.failure) {
          workers.join();
          forgetFrom(run.failedAt + 1);
          std::rethrow_exception(run.failure);
        }
        if (run.cutAt != NoSession) {
          workers.join();
          forgetFrom(run.cutAt);
          result.sessions = run.cutAt;
          result.shortened = true;
          return result;
        }
        release(r);
      }
    }
    result.sessions = n_;
    return result;
  }

 private:
  friend class InOrderParse<ParallelLoad>;

  struct Workers : InOrderParse::Workers {
    explicit Workers(ParallelLoad& load)
        : InOrderParse::Workers(load, std::min(load.threads_, load.estimatedRuns()) - 1) {}
  };

  std::size_t runBytes(std::size_t windowSize) const {
    if (threads_ <= 1) return windowSize;
    const auto total = static_cast<std::size_t>(offsets_.back() - offsets_.front());
    return std::min(windowSize,
                    std::clamp(total / (threads_ * RunsPerThread), MinRunBytes, MaxRunBytes));
  }

  std::size_t estimatedRuns() const {
    const auto total = static_cast<std::size_t>(offsets_.back() - offsets_.front());
    return std::max<std::size_t>(total / runBytes_ + 1, 1);
  }

  // Under the lock: whether a run can be taken now.
  bool canClaim() const {
    return nextSession_ < n_ && nextSession_ <= stopAfter_.load(std::memory_order_relaxed) &&
           nextRun_ < delivered_ + runs_.size();
  }

  // Under the lock: whether every run the load needs has been taken.
  bool finished() const {
    return nextSession_ >= n_ || nextSession_ > stopAfter_.load(std::memory_order_relaxed);
  }

  // Under the lock: takes the next run, as many sessions as fit in runBytes_ (at least one).
  Run& claim() {
    Run& run = runs_[nextRun_ % runs_.size()];
    run.first = nextSession_;
    const Offset limit = offsets_[run.first] + static_cast<Offset>(runBytes_);
    const auto after = std::upper_bound(offsets_.begin() + static_cast<std::ptrdiff_t>(run.first),
                                        offsets_.end(), limit);
    const auto fits = static_cast<std::size_t>(after - offsets_.begin()) - 1;
    run.last = std::clamp(fits, run.first + 1, n_);
    if (selecting() && !stages_->wanted.empty()) run.last = wantedRunEnd(run.first, run.last);
    run.done = false;
    run.errors.clear();
    run.failure = nullptr;
    run.failedAt = NoSession;
    nextSession_ = run.last;
    ++nextRun_;
    return run;
  }

  // Under a selection known beforehand, a run holds about runBytes_ of wanted sessions
  // (the others are not read) within a span of at most WantedRunSpans runs, so that runs
  // handed over are not mostly empty; a large wanted session is a run of its own.
  std::size_t wantedRunEnd(std::size_t first, std::size_t last) const {
    const std::span<const char> wanted = stages_->wanted;
    const Offset spanLimit = offsets_[first] + static_cast<Offset>(runBytes_ * WantedRunSpans);
    std::size_t bytes = 0;
    std::size_t k = first;
    for (; k < n_ && offsets_[k + 1] <= spanLimit; ++k) {
      if (k >= wanted.size() || wanted[k] == 0) continue;
      const auto length = static_cast<std::size_t>(offsets_[k + 1] - offsets_[k]);
      if (length > runBytes_) return k == first ? k + 1 : k;
      bytes += length;
      if (bytes > runBytes_) return k == first ? k + 1 : k;
    }
    return std::max(k, last);
  }

  Workspace workspace(std::size_t worker) const { return Workspace(store_, worker); }
  std::size_t claimed() const { return nextRun_; }

  void stopAfter(std::size_t k) {
    std::size_t seen = stopAfter_.load();
    while (k < seen && !stopAfter_.compare_exchange_weak(seen, k)) {
    }
  }

  // After the threads have stopped: the sessions past a failure go back to how the index
  // left them, as if the load had never reached them.
  void forgetFrom(std::size_t k) {
    if (sessions_ == nullptr) return;  // a streamed load's records are its own
    for (; k < nextSession_; ++k) (*sessions_)[k] = TRec{};
  }

  // Where session k of the run is parsed into; a streamed load's records start afresh.
  TRec& recordOf(Run& run, std::size_t k) {
    return sessions_ != nullptr ? (*sessions_)[k] : run.records[k - run.first];
  }

  // The sessions of the run the caller will be handed: up to the failure or the cut.
  static std::size_t endOf(const Run& run) {
    return run.failure ? run.failedAt : std::min(run.last, run.cutAt);
  }

  // Sessions [first, end) of a streamed run.
  static ParsedRun handedOver(Run& run, std::size_t end) {
    const std::size_t count = end - run.first;
    const auto errors = static_cast<std::size_t>(
        std::find_if(run.errors.begin(), run.errors.end(),
                     [end](const SessionError& e) { return e.index >= end; }) -
        run.errors.begin());
    const std::size_t checks = std::min(count, run.checks.size());
    return {run.first,
            std::span(run.records.data(), count),
            std::span(run.errors.data(), errors),
            run.bytes,
            run.chosen.empty() ? std::span<const char>() : std::span(run.chosen.data(), count),
            std::span(run.checks.data(), checks),
            {}};
  }

  // Parses the run, then has a two-stage load's first stage made of it on this thread.
  void parse(Run& run, Workspace& space) {
    run.prepared = false;
    const std::size_t parsedTo = parseRecords(run, space);
    if (stages_ == nullptr || !stages_->prepare) return;
    try {
      stages_->prepare(space.worker, handedOver(run, std::min(parsedTo, endOf(run))), run.product);
      // Freed by the thread that allocated them: a free on another thread takes the
      // allocator's lock of this one, and cost a third of a report's time.
      if (!stages_->keepRecords) {
        run.records.clear();
        run.arena.clear();
      }
      run.prepared = true;
    } catch (...) {
      // None of the run is handed over: the load ends before it.
      run.failure = std::current_exception();
      run.failedAt = run.first;
      stopAfter(run.first);
    }
  }

  // Returns the session it stopped before: the run's end unless the load is ending.
  std::size_t parseRecords(Run& run, Workspace& space) {
    std::size_t k = run.first;
    try {
      if (sessions_ == nullptr) {
        run.records.clear();
        run.records.resize(run.last - run.first);
        run.arena.clear();
        if (stages_ != nullptr && stages_->checks) run.checks.assign(run.last - run.first, 0);
      }
      run.bytes = {};
      run.chosen.clear();
      if (selecting()) run.chosen.resize(run.last - run.first, 0);
      const Offset start = offsets_[run.first];
      const auto span = static_cast<std::size_t>(offsets_[run.last] - start);
      const bool large = run.last == run.first + 1 && span > runBytes_;
      if (!large && selecting() && !stages_->wanted.empty())
        if (const std::optional<std::size_t> stopped = parseWanted(run, space)) return *stopped;
      if (large) {
        parseLarge(run, space);
        return run.last;
      }
      if (space.buffer.size() < span) space.buffer.resize(span);
      const std::size_t got = read_(start, space.buffer.data(), span);
      run.bytes = std::string_view(space.buffer.data(), got);
      for (; k < run.last; ++k) {
        if (k > stopAfter_.load(std::memory_order_relaxed)) return k;
        const auto from = static_cast<std::size_t>(offsets_[k] - start);
        if (from >= got) {  // the file ends before this session now
          cutAt(run, k);
          return k;
        }
        const auto to = static_cast<std::size_t>(offsets_[k + 1] - start);
        const std::string_view bytes(space.buffer.data() + from, std::min(to, got) - from);
        if (!chosen(run, space, k, bytes)) continue;
        parseOne(bytes, k, recordOf(run, k), run, space);
      }
      if (got < span) cutAt(run, run.last);
    } catch (...) {
      run.failure = std::current_exception();
      run.failedAt = k;
      stopAfter(k);
    }
    return k;
  }

  // Reads and parses only the run's wanted sessions, while the file still holds
  // the run's last byte; returns the session it stopped before. Nothing when a read comes
  // back short: the run is then as before the call, for a full read that finds the end.
  std::optional<std::size_t> parseWanted(Run& run, Workspace& space) {
    const std::span<const char> wanted = stages_->wanted;
    const Offset end = offsets_[run.last];
    char last = 0;
    if (end > offsets_[run.first] && read_(end - 1, &last, 1) != 1) return std::nullopt;
    const std::size_t errors = run.errors.size();
    const auto isWanted = [&](std::size_t k) { return k < wanted.size() && wanted[k] != 0; };
    for (std::size_t k = run.first; k < run.last;) {
      if (k > stopAfter_.load(std::memory_order_relaxed)) return k;
      if (!isWanted(k)) {
        ++k;
        continue;
      }
      // Wanted neighbours are read together.
      std::size_t to = k + 1;
      while (to < run.last && isWanted(to)) ++to;
      const Offset start = offsets_[k];
      const auto length = static_cast<std::size_t>(offsets_[to] - start);
      if (space.buffer.size() < length) space.buffer.resize(length);
      if (read_(start, space.buffer.data(), length) != length) {
        run.errors.resize(errors);
        run.records.assign(run.last - run.first, TRec{});
        run.arena.clear();
        if (!run.checks.empty()) run.checks.assign(run.last - run.first, 0);
        run.chosen.assign(run.last - run.first, 0);
        return std::nullopt;
      }
      for (; k < to; ++k) {
        if (k > stopAfter_.load(std::memory_order_relaxed)) return k;
        const auto from = static_cast<std::size_t>(offsets_[k] - start);
        const std::string_view bytes(space.buffer.data() + from,
                                     static_cast<std::size_t>(offsets_[k + 1] - offsets_[k]));
        if (!chosen(run, space, k, bytes)) continue;
        parseOne(bytes, k, recordOf(run, k), run, space);
      }
    }
    return run.last;
  }

  // A session of its own, larger than a run: read in blocks, keeping what its cut uses.
  void parseLarge(Run& run, Workspace& space) {
    const std::size_t k = run.first;
    const auto length = static_cast<std::size_t>(offsets_[k + 1] - offsets_[k]);
    const SessionRead read = readSessionBytes(read_, offsets_[k], length, space.buffer);
    if (read.got == 0) {
      cutAt(run, k);
      return;
    }
    if (!chosen(run, space, k, {})) {
      if (read.cutShort) cutAt(run, k + 1);
      return;
    }
    parseOne(std::string_view(space.buffer.data(), space.buffer.size()), k, recordOf(run, k), run,
             space);
    if (read.cutShort) cutAt(run, k + 1);
    // What a huge session kept is not kept for the next run.
    if (space.buffer.capacity() > runBytes_) std::vector<char>().swap(space.buffer);
  }

  // The file's new end came before session k: the load ends before it.
  void cutAt(Run& run, std::size_t k) {
    run.cutAt = k;
    if (k > 0) stopAfter(k - 1);
  }

  bool selecting() const {
    return sessions_ == nullptr && stages_ != nullptr &&
           (stages_->select || !stages_->wanted.empty());
  }

  // Whether session k is parsed: always, unless a selection declines it.
  bool chosen(Run& run, const Workspace& space, std::size_t k, std::string_view bytes) const {
    if (!selecting()) return true;
    const bool yes =
        (stages_->wanted.empty() || (k < stages_->wanted.size() && stages_->wanted[k] != 0)) &&
        (!stages_->select || stages_->select(space.worker, k, bytes));
    run.chosen[k - run.first] = yes ? 1 : 0;
    return yes;
  }

  void parseOne(std::string_view bytes, std::size_t k, TRec& rec, Run& run,
                Workspace& space) const {
    const SessionCut cut = cutSession(bytes, space.lines, &space.keywordCandidates);
    if (cut.failed) rec.Failed = true;
    if (stages_ != nullptr && stages_->checks)
      run.checks[k - run.first] = sessionCheck(space.lines, cut.failed);
    try {
      ParseSession(space.lines, rec, fs_, space.lease ? space.lease->arena() : run.arena,
                   &space.keywordCandidates);
    } catch (const EConvertError& e) {
      run.errors.push_back({k, e.what()});
    }
  }

  const BlockReader& read_;
  const SessionOffsets& offsets_;
  std::vector<TRec>* const sessions_;
  RecordStore* const store_;  // with sessions_
  const FormatSettings& fs_;
  const std::size_t n_;
  const std::size_t threads_;
  const std::size_t runBytes_;
  const RunStages* stages_ = nullptr;  // a streamed load's

  std::vector<Run> runs_;        // runs in flight, by run number modulo their count
  std::size_t nextRun_ = 0;      // the next run's number
  std::size_t nextSession_ = 0;  // its first session
  // Sessions past this one are not parsed: the load is ending at it.
  std::atomic<std::size_t> stopAfter_{NoSession};
};

// One block of a one-pass load and the runs of sessions that begin in it.
struct Block {
  std::size_t number = 0;
  bool done = false;
  std::vector<TRec> records;         // the sessions that begin in the block, in order
  std::vector<SessionError> errors;  // indices from the block's first session
  std::vector<TransferSums> sums;    // with RunStages::transferSums, per record
  RecordArena arena{false};
  std::exception_ptr failure;
  Offset end = -1;  // where the file ended, when it did in this block or its last session
  std::any product;
};

// How far the last session of a block is read on into the next one before it counts as
// large and is read again in blocks, keeping only what its cut uses.
constexpr std::size_t TailReach = std::size_t{256} << 10;
// Its first read past the block: most sessions end within it.
constexpr std::size_t FirstTailRead = std::size_t{4} << 10;

class OnePassLoad : public InOrderParse<OnePassLoad> {
 public:
  OnePassLoad(const BlockReader& read, Offset sizeAtStart, const FormatSettings& fs,
              const RunStages& stages, std::size_t blockSize, std::size_t threads)
      : read_(read),
        sizeAtStart_(sizeAtStart),
        fs_(fs),
        stages_(stages),
        blockSize_(blockSize),
        threads_(threads),
        blocks_(threads * RunsAheadPerThread) {}

  OnePassResult run() {
    OnePassResult result;
    {
      Workers workers(*this);
      Workspace own(nullptr, 0);
      for (std::size_t r = 0;; ++r) {
        Block& block = blocks_[r % blocks_.size()];
        waitFor(r, block, own);
        if (block.failure) {
          workers.join();
          std::rethrow_exception(block.failure);
        }
        ParsedRun taken{result.sessions, {}, {}, {}, {}, {}, {}};
        if (stages_.keepRecords) {
          taken.records = block.records;
          taken.sums = block.sums;
        }
        // The errors in the log's count.
        for (SessionError& e : block.errors) e.index += result.sessions;
        taken.errors = block.errors;
        try {
          stages_.take(taken, block.product);
        } catch (...) {
          stopAt(block.number);
          workers.join();
          throw;
        }
        result.sessions += block.records.size();
        if (block.end >= 0) {
          result.end = block.end;
          break;
        }
        release(r);
      }
    }
    result.shortened = sizeAtStart_ >= 0 && result.end < sizeAtStart_;
    return result;
  }

 private:
  friend class InOrderParse<OnePassLoad>;

  struct Workers : InOrderParse::Workers {
    explicit Workers(OnePassLoad& load) : InOrderParse::Workers(load, load.extraThreads()) {}
  };

  std::size_t extraThreads() const {
    const std::size_t blocks =
        sizeAtStart_ > 0 ? static_cast<std::size_t>(sizeAtStart_) / blockSize_ + 1 : 1;
    return std::min(threads_, blocks) - 1;
  }

  // Under the lock: whether a block can be taken now. The blocks past the one where the
  // file ended (or the load failed) are not read.
  bool canClaim() const {
    return nextBlock_ <= stopAt_.load(std::memory_order_relaxed) &&
           nextBlock_ < delivered_ + blocks_.size();
  }

  Block& claim() {
    Block& block = blocks_[nextBlock_ % blocks_.size()];
    block.number = nextBlock_++;
    block.done = false;
    return block;
  }

  void stopAt(std::size_t number) {
    std::size_t seen = stopAt_.load();
    while (number < seen && !stopAt_.compare_exchange_weak(seen, number)) {
    }
  }

  // Under the lock: whether every block the load needs has been taken.
  bool finished() const { return nextBlock_ > stopAt_.load(std::memory_order_relaxed); }
  std::size_t claimed() const { return nextBlock_; }
  static Workspace workspace(std::size_t worker) { return Workspace(nullptr, worker); }

  void parse(Block& block, Workspace& space) {
    block.records.clear();
    block.errors.clear();
    block.sums.clear();
    block.arena.clear();
    block.failure = nullptr;
    block.end = -1;
    try {
      parseSessions(block, space);
      if (block.end >= 0) stopAt(block.number);
      if (stages_.prepare) {
        ParsedRun run{0, block.records, block.errors, {}, {}, {}, block.sums};
        stages_.prepare(space.worker, run, block.product);
        // Freed by the thread that allocated them (see ParallelLoad::parse).
        if (!stages_.keepRecords) {
          block.records.clear();
          block.sums.clear();
          block.arena.clear();
        }
      }
    } catch (...) {
      block.failure = std::current_exception();
      stopAt(block.number);
    }
  }

  void parseSessions(Block& block, Workspace& space) {
    if (!space.aligned) space.aligned.emplace(blockSize_ + TailReach);
    char* const buffer = space.aligned->data();
    const Offset position = static_cast<Offset>(block.number) * static_cast<Offset>(blockSize_);
    const std::size_t got = read_(position, buffer, blockSize_);
    if (got < blockSize_) block.end = position + static_cast<Offset>(got);
    const char* const end = buffer + got;
    const char* mark = find(buffer, end, '^');
    while (mark != nullptr) {
      const char* next = find(mark + 1, end, '^');
      if (next != nullptr) {
        parseOne(std::string_view(mark, static_cast<std::size_t>(next - mark)), block, space);
        mark = next;
        continue;
      }
      if (block.end >= 0) {
        parseOne(std::string_view(mark, static_cast<std::size_t>(end - mark)), block, space);
        return;
      }
      parseLast(mark, got, position, block, space);
      return;
    }
  }

  // The block's last session, from mark on: read on past the block up to the next mark.
  void parseLast(const char* mark, std::size_t got, Offset position, Block& block,
                 Workspace& space) {
    char* const buffer = space.aligned->data();
    std::size_t have = got;
    std::size_t want = FirstTailRead;
    while (have < blockSize_ + TailReach) {
      want = std::min(want, blockSize_ + TailReach - have);
      const std::size_t n = read_(position + static_cast<Offset>(have), buffer + have, want);
      const char* next = find(buffer + have, buffer + have + n, '^');
      have += n;
      if (next != nullptr || n < want) {
        const char* const stop = next != nullptr ? next : buffer + have;
        if (next == nullptr) block.end = position + static_cast<Offset>(have);
        parseOne(std::string_view(mark, static_cast<std::size_t>(stop - mark)), block, space);
        return;
      }
      want *= 4;
    }
    // A large session: read again in blocks, keeping only what its cut uses.
    const Offset start = position + (mark - buffer);
    const SessionRead large = readSessionToMark(read_, start, space.buffer);
    if (large.cutShort) block.end = start + static_cast<Offset>(large.got);
    parseOne(std::string_view(space.buffer.data(), space.buffer.size()), block, space);
    if (space.buffer.capacity() > blockSize_) std::vector<char>().swap(space.buffer);
  }

  void parseOne(std::string_view bytes, Block& block, Workspace& space) {
    const std::size_t k = block.records.size();
    TRec& rec = block.records.emplace_back();
    const SessionCut cut = cutSession(bytes, space.lines, &space.keywordCandidates);
    if (cut.failed) rec.Failed = true;
    TransferSums* const sums = stages_.transferSums ? &block.sums.emplace_back() : nullptr;
    try {
      ParseSession(space.lines, rec, fs_, block.arena, &space.keywordCandidates, sums);
    } catch (const EConvertError& e) {
      block.errors.push_back({k, e.what()});
    }
  }

  static const char* find(const char* from, const char* to, char byte) {
    return static_cast<const char*>(std::memchr(from, byte, static_cast<std::size_t>(to - from)));
  }

  const BlockReader& read_;
  const Offset sizeAtStart_;
  const FormatSettings& fs_;
  const RunStages& stages_;
  const std::size_t blockSize_;
  const std::size_t threads_;

  std::vector<Block> blocks_;  // blocks in flight, by number modulo their count
  std::size_t nextBlock_ = 0;
  // Blocks past this one are not read: the file ended, or the load failed, in it.
  std::atomic<std::size_t> stopAt_{NoSession};
};

// The cores this process may run on: a process bound to some (taskset, a container's
// share) gains nothing from threads that wait for each other on them.
unsigned usableCores() {
#if defined(__linux__)
  cpu_set_t set;
  if (sched_getaffinity(0, sizeof set, &set) == 0) return static_cast<unsigned>(CPU_COUNT(&set));
#endif
  return std::thread::hardware_concurrency();
}

}  // namespace

std::size_t defaultLoadThreads() {
  const unsigned cores = usableCores();
  return std::clamp<std::size_t>(cores, 1, MaxLoadThreads);
}

LoadResult loadSessions(const BlockReader& read, const SessionOffsets& offsets,
                        std::vector<TRec>& sessions, RecordStore& store, const FormatSettings& fs,
                        const std::function<void(std::size_t)>& afterSession,
                        std::size_t windowSize, std::size_t threads) {
  const std::size_t n = sessionCount(offsets);
  if (n == 0) return {};
  if (sessions.size() < n) sessions.resize(n);
  ParallelLoad load(read, offsets, &sessions, &store, fs, std::max<std::size_t>(windowSize, 1),
                    threads == 0 ? defaultLoadThreads() : threads);
  return load.run({.afterSession = &afterSession});
}

LoadResult streamRuns(TFileStream& file, const SessionOffsets& offsets, const FormatSettings& fs,
                      const RunStages& stages, std::size_t windowSize, std::size_t threads) {
  if (stages.transferSums) throw std::invalid_argument("transfer sums are a one-pass load's only");
  if (sessionCount(offsets) == 0) return {};
  const BlockReader read = [&file](Offset offset, char* buffer, std::size_t count) {
    return file.ReadAt(offset, buffer, count);
  };
  ParallelLoad load(read, offsets, nullptr, nullptr, fs, std::max<std::size_t>(windowSize, 1),
                    threads == 0 ? defaultLoadThreads() : threads);
  return load.run({.stages = &stages});
}

LoadResult streamSessions(TFileStream& file, const SessionOffsets& offsets,
                          const FormatSettings& fs, const SessionSink& take, std::size_t windowSize,
                          std::size_t threads) {
  RunStages stages;
  stages.take = [&take](const ParsedRun& run, std::any&) {
    auto error = run.errors.begin();
    for (std::size_t i = 0; i < run.records.size(); ++i) {
      const std::size_t k = run.first + i;
      while (error != run.errors.end() && error->index < k) ++error;
      const bool failed = error != run.errors.end() && error->index == k;
      take(k, run.records[i], failed ? &error->message : nullptr);
    }
  };
  return streamRuns(file, offsets, fs, stages, windowSize, threads);
}

OnePassResult streamLog(const BlockReader& read, Offset sizeAtStart, const FormatSettings& fs,
                        const RunStages& stages, std::size_t blockSize, std::size_t threads) {
  if (stages.select || !stages.wanted.empty() || stages.checks)
    throw std::invalid_argument("a one-pass load takes no selection and no checks");
  if (blockSize == 0) throw std::invalid_argument("a one-pass load's blocks must not be empty");
  OnePassLoad load(read, sizeAtStart, fs, stages, blockSize,
                   threads == 0 ? defaultLoadThreads() : threads);
  return load.run();
}

OnePassResult streamLog(TFileStream& file, const FormatSettings& fs, const RunStages& stages,
                        std::size_t blockSize, std::size_t threads) {
  const BlockReader read = [&file](Offset offset, char* buffer, std::size_t count) {
    return file.ReadAt(offset, buffer, count);
  };
  return streamLog(read, file.Size(), fs, stages, blockSize, threads);
}

std::size_t remakeSessions(const BlockReader& read, const SessionOffsets& offsets,
                           std::size_t first, std::size_t last, const FormatSettings& fs,
                           RecordArena& arena, std::vector<TRec>& records,
                           std::vector<std::uint32_t>& checks) {
  last = std::min(last, sessionCount(offsets));
  first = std::min(first, last);
  records.assign(last - first, TRec{});
  checks.assign(last - first, 0);
  std::vector<std::string_view> lines;
  std::vector<const char*> candidates;
  std::vector<char> buffer;
  auto parse = [&](std::string_view bytes, std::size_t i) {
    const SessionCut cut = cutSession(bytes, lines, &candidates);
    if (cut.failed) records[i].Failed = true;
    checks[i] = sessionCheck(lines, cut.failed);
    try {
      ParseSession(lines, records[i], fs, arena, &candidates);
    } catch (const EConvertError&) {
      // The load reported it; the record keeps what came before it, as the load's did.
    }
  };
  const auto span = static_cast<std::size_t>(offsets[last] - offsets[first]);
  if (last - first > 1 && span <= LoadWindowSize) {
    // The sessions of a screen or a copy lie side by side: one read for all of them.
    buffer.resize(span);
    const std::size_t got = read(offsets[first], buffer.data(), span);
    for (std::size_t k = first; k < last; ++k) {
      const auto from = static_cast<std::size_t>(offsets[k] - offsets[first]);
      if (from >= got) return k - first;
      const auto to = std::min(got, static_cast<std::size_t>(offsets[k + 1] - offsets[first]));
      parse(std::string_view(buffer.data() + from, to - from), k - first);
    }
    return last - first;
  }
  for (std::size_t k = first; k < last; ++k) {
    const auto length = static_cast<std::size_t>(offsets[k + 1] - offsets[k]);
    const SessionRead got = readSessionBytes(read, offsets[k], length, buffer);
    if (got.got == 0) return k - first;
    parse(std::string_view(buffer.data(), buffer.size()), k - first);
    if (got.cutShort) return k - first + 1;
  }
  return last - first;
}

void FreeTransfers(SessionArray& sessions, const SessionOffsets& offsets) {
  const std::size_t n = std::min(sessionCount(offsets), sessions.size());
  for (std::size_t k = 0; k < n; ++k) sessions[k].clearFiles();
}

}  // namespace karvex
