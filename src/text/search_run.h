#pragma once
// A search of every session's text in the background: the sessions are shared out in
// chunks of neighbouring sessions among the search threads (search_threads.h), each with
// its own matcher, while the caller goes on (a window keeps its event loop). It can be
// cancelled at any time; a cancelled run gives no result.

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <exception>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "log/session_index.h"
#include "text/session_search.h"
#include "text/text_decoder.h"

namespace karvex::text {

class SearchRun {
 public:
  // Searches sessions first .. of offsets (copied: the caller's index may grow meanwhile)
  // for search on `threads` threads (0: as many as a load uses). read is called from all of
  // them at once.
  SearchRun(std::shared_ptr<const SessionSearch> search, const TextDecoder& decoder,
            BlockReader read, SessionOffsets offsets, std::size_t first = 0,
            std::size_t threads = 0);
  // Cancels the run and waits for its threads.
  ~SearchRun();
  SearchRun(const SearchRun&) = delete;
  SearchRun& operator=(const SearchRun&) = delete;

  // Asks the threads to stop at their next chunk (a large session's next block); returns at
  // once. The run then gives no result.
  void cancel();
  bool cancelled() const { return cancelled_.load(); }
  // Waits until every thread is done with the run.
  void wait();
  bool finished() const { return progress_->running.load() == 0; }
  // Sessions searched so far (for a gauge), of sessions().
  std::size_t searched() const { return searched_.load(); }
  std::size_t sessions() const { return matched_.size(); }
  std::size_t first() const { return first_; }
  // Once finished: per session from first() on whether its text matches. Rethrows the first
  // exception a read threw; empty when cancelled.
  const std::vector<char>& matched() const;

 private:
  void work();
  // Searches the next chunk; false when none is left.
  bool searchChunk(SessionMatcher& matcher, std::string& chunk);
  // The next chunk [from, to) of sessions to search, relative to first_; empty at the end.
  bool claim(std::size_t& from, std::size_t& to);

  std::shared_ptr<const SessionSearch> search_;
  TextDecoder decoder_;
  BlockReader read_;
  SessionOffsets offsets_;
  std::size_t first_ = 0;
  std::vector<char> matched_;
  std::mutex claimLock_;
  std::size_t next_ = 0;
  std::atomic<bool> cancelled_{false};
  std::atomic<std::size_t> searched_{0};
  // The threads still at the run. Shared with them: the last one tells the waiting caller,
  // which may then destroy the run while that thread is still leaving.
  struct Progress {
    std::atomic<std::size_t> running{0};
    std::mutex lock;
    std::condition_variable ended;
  };
  std::shared_ptr<Progress> progress_ = std::make_shared<Progress>();
  std::exception_ptr error_;
  const std::vector<char> none_;
};

}  // namespace karvex::text
