#include "text/search_run.h"

#include <QThread>
#include <algorithm>
#include <string>
#include <utility>

#include "log/session_loader.h"

namespace karvex::text {

namespace {

// A chunk is read with one call: about this many bytes of neighbouring sessions, so that
// the threads share the work evenly and a cancel is seen soon.
constexpr std::size_t ChunkBytes = std::size_t{1} << 20;

}  // namespace

struct SearchRun::OnCaller {
  TextDecoder decoder;
  SessionMatcher matcher;
  std::string chunk;
  OnCaller(const SessionSearch& search, const TextDecoder& d)
      : decoder(d), matcher(search, decoder) {}
};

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
#ifdef _WIN32
  if (!search_->onBytes()) threads = CallingThread;
#endif
  if (threads == CallingThread) {
    onCaller_ = std::make_unique<OnCaller>(*search_, decoder_);
    running_ = 1;
    return;
  }
  const std::size_t count = threads == 0 ? defaultLoadThreads() : threads;
  running_ = count;
  for (std::size_t t = 0; t < count; ++t) {
    threads_.emplace_back(QThread::create([this] { work(); }));
    threads_.back()->start();
  }
}

SearchRun::~SearchRun() {
  cancel();
  wait();
}

void SearchRun::cancel() {
  cancelled_ = true;
}

void SearchRun::wait() {
  if (onCaller_) step(static_cast<std::size_t>(-1));
  for (const auto& thread : threads_) thread->wait();
}

void SearchRun::step(std::size_t maxBytes) {
  if (!onCaller_ || finished()) return;
  try {
    std::size_t bytes = 0;
    while (bytes < maxBytes)
      if (!searchChunk(onCaller_->matcher, onCaller_->chunk, bytes)) {
        running_ = 0;
        return;
      }
  } catch (...) {
    if (!error_) error_ = std::current_exception();
    cancelled_ = true;
    running_ = 0;
  }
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

bool SearchRun::searchChunk(SessionMatcher& matcher, std::string& chunk, std::size_t& bytes) {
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
  bytes += length;
  return true;
}

void SearchRun::work() {
  try {
    TextDecoder decoder(decoder_);
    SessionMatcher matcher(*search_, decoder);
    std::string chunk;
    std::size_t bytes = 0;
    while (searchChunk(matcher, chunk, bytes)) {
    }
  } catch (...) {
    {
      const std::lock_guard lock(claimLock_);
      if (!error_) error_ = std::current_exception();
    }
    cancelled_ = true;
  }
  --running_;
}

}  // namespace karvex::text
