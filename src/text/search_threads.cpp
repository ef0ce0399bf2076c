#include "text/search_threads.h"

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>

namespace karvex::text {

namespace {

// More would only share the same cores; a search asks for a load's threads at most.
constexpr std::size_t MaxThreads = 64;

class SearchThreads : public std::enable_shared_from_this<SearchThreads> {
 public:
  void run(std::size_t count, const std::function<void()>& task) {
    const std::lock_guard lock(lock_);
    for (std::size_t t = 0; t < count; ++t) tasks_.push_back(task);
    // Each thread holds the pool, so that it outlives the static that names it: the
    // threads still wait on it while the process ends.
    for (; threads_ < std::min(count, MaxThreads); ++threads_)
      std::thread([self = shared_from_this()] { self->serve(); }).detach();
    waiting_.notify_all();
  }

 private:
  [[noreturn]] void serve() {
    std::unique_lock lock(lock_);
    for (;;) {
      waiting_.wait(lock, [this] { return !tasks_.empty(); });
      {
        const std::function<void()> task = std::move(tasks_.front());
        tasks_.pop_front();
        lock.unlock();
        task();
      }
      lock.lock();
    }
  }

  std::mutex lock_;
  std::condition_variable waiting_;
  std::deque<std::function<void()>> tasks_;
  std::size_t threads_ = 0;
};

}  // namespace

void runOnSearchThreads(std::size_t count, const std::function<void()>& task) {
  static const auto threads = std::make_shared<SearchThreads>();
  threads->run(count, task);
}

}  // namespace karvex::text
