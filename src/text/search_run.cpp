#include "text/search_run.h"

#include <algorithm>
#include <string>
#include <utility>

#include "log/session_loader.h"
#include "text/search_threads.h"

namespace karvex::text {

namespace {

// A chunk is read with one call: about this many bytes of neighbouring sessions, so that
// the threads share the work evenly and a cancel is seen soon.
constexpr std::size_t ChunkBytes = std::size_t{1} << 20;

}  // namespace

SearchRun::SearchRun(std::shared_ptr<const SessionSearch> search, const TextDecoder& decoder,
                     BlockReader read, SessionOffsets offsets, std::size_t first,
                     std::size_t threads)
    : search_(std::move(search)),
      decoder_(decoder),
      read_(std::move(read)),
      offsets_(std::move(offsets)),
      first_(std::min(first, sessionCount(offsets_))) {
  matched_.assign(sessionCount(offsets_) - first_, 0);
  if (matched_.empty() || !search_->isValid()) return;
  const std::size_t count = threads == 0 ? defaultLoadThreads() : threads;
  progress_->running = count;
  runOnSearchThreads(count, [this, progress = progress_] {
    work();
    // From here on the run may be gone: only progress is touched.
    const std::lock_guard lock(progress->lock);
    if (--progress->running == 0) progress->ended.notify_all();
  });
}

SearchRun::~SearchRun() {
  cancel();
  wait();
}

void SearchRun::cancel() {
  cancelled_ = true;
}

void SearchRun::wait() {
  std::unique_lock lock(progress_->lock);
  progress_->ended.wait(lock, [this] { return progress_->running.load() == 0; });
}

const std::vector<char>& SearchRun::matched() const {
  if (error_) std::rethrow_exception(error_);
  return cancelled_ ? none_ : matched_;
}

bool SearchRun::claim(std::size_t& from, std::size_t& to) {
  const std::lock_guard lock(claimLock_);
  if (cancelled_ || next_ >= matched_.size()) return false;
  from = next_;
  const Offset start = offsets_[first_ + from];
  to = from + 1;
  while (to < matched_.size() &&
         static_cast<std::size_t>(offsets_[first_ + to + 1] - start) <= ChunkBytes)
    ++to;
  next_ = to;
  return true;
}

bool SearchRun::searchChunk(SessionMatcher& matcher, std::string& chunk) {
  // Reads stop giving bytes once the run is cancelled, so that a large session's search
  // ends at its next block.
  const BlockReader read = [this](Offset at, char* buffer, std::size_t count) -> std::size_t {
    if (cancelled_) return 0;
    return read_(at, buffer, count);
  };
  std::size_t from = 0;
  std::size_t to = 0;
  if (!claim(from, to)) return false;
  const Offset start = offsets_[first_ + from];
  const auto length = static_cast<std::size_t>(offsets_[first_ + to] - start);
  if (to == from + 1 && length > ChunkBytes) {
    // A session larger than a chunk is read block by block.
    matched_[from] = static_cast<char>(matcher.matches(read, start, length));
  } else {
    chunk.resize(length);
    std::size_t got = 0;
    while (got < length) {
      const std::size_t n =
          read(start + static_cast<Offset>(got), chunk.data() + got, length - got);
      if (n == 0) break;
      got += n;
    }
    // A log cut short meanwhile: each session has what is still there.
    matcher.matches(std::string_view(chunk.data(), got), offsets_, first_ + from, first_ + to,
                    &matched_[from]);
  }
  searched_ += to - from;
  return true;
}

void SearchRun::work() {
  try {
    TextDecoder decoder(decoder_);
    SessionMatcher matcher(*search_, decoder);
    std::string chunk;
    while (searchChunk(matcher, chunk)) {
    }
  } catch (...) {
    {
      const std::lock_guard lock(claimLock_);
      if (!error_) error_ = std::current_exception();
    }
    cancelled_ = true;
  }
}

}  // namespace karvex::text
