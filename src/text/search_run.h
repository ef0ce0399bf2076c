#pragma once
// A search of every session's text in the background: the sessions are shared out in
// chunks of neighbouring sessions among threads of their own, each with its own matcher,
// while the caller goes on (a window keeps its event loop). It can be cancelled at any
// time; a cancelled run gives no result.
//
// The threads are Qt's own (QThread). On Windows a thread that has run Qt's regular
// expressions and ended is a hazard: under Wine a std::thread crashed in Qt's cleanup as it
// ended, and a QThread now and then leaves the process hanging at its exit. There a search of
// the decoded text runs on the calling thread instead, a step at a time (step()), so that a
// window still takes its events; a literal on the bytes runs on the threads.

#include <atomic>
#include <cstddef>
#include <exception>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "log/session_index.h"
#include "text/session_search.h"
#include "text/text_decoder.h"

class QThread;

namespace karvex::text {

class SearchRun {
 public:
  // Searches sessions first .. of offsets (copied: the caller's index may grow meanwhile)
  // for search on `threads` threads (0: as many as a load uses; CallingThread: on the
  // caller, through step() and wait()). read is called from all of them at once.
  static constexpr std::size_t CallingThread = static_cast<std::size_t>(-1);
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
  // Waits until every thread has ended (on the calling thread: searches to the end).
  void wait();
  // On the calling thread: searches about maxBytes more of the log; else nothing.
  void step(std::size_t maxBytes);
  bool onCallingThread() const { return onCaller_ != nullptr; }
  bool finished() const { return running_.load() == 0; }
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
  bool searchChunk(SessionMatcher& matcher, std::string& chunk, std::size_t& bytes);
  struct OnCaller;
  std::unique_ptr<OnCaller> onCaller_;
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
  std::atomic<std::size_t> running_{0};
  std::exception_ptr error_;
  std::vector<std::unique_ptr<QThread>> threads_;
  const std::vector<char> none_;
};

}  // namespace karvex::text
