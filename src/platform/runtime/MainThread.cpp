#include "platform/runtime/MainThread.h"

#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <utility>

namespace MainThread {
namespace {

struct State {
  std::mutex lock;
  std::condition_variable changed;
  std::deque<Work> queue;
  // Called under the lock, which InstallPoster takes: once the poster is replaced, the one
  // before runs nowhere (the application it tells may go). And what a call hands to the main
  // thread (the toolkit's event) is seen there whole: RunPosted, which that event leads to,
  // takes the lock.
  std::function<void()> poster;
  // Counts posts and wakes, so that a waiter misses none.
  unsigned long long events = 0;
};

// Never torn down: a worker may post or wake as the process ends.
State& Shared() {
  static State* state = new State();
  return *state;
}

const std::thread::id kMain = std::this_thread::get_id();

}  // namespace

std::function<void()> InstallPoster(std::function<void()> poster) {
  State& s = Shared();
  std::lock_guard<std::mutex> hold(s.lock);
  std::swap(s.poster, poster);
  return poster;
}

void Post(Work work) {
  if (!work) return;
  State& s = Shared();
  {
    std::lock_guard<std::mutex> hold(s.lock);
    const bool first = s.queue.empty();
    s.queue.push_back(std::move(work));
    ++s.events;
    if (first && s.poster) s.poster();
  }
  s.changed.notify_all();
}

std::size_t RunPosted() {
  State& s = Shared();
  std::size_t ran = 0;
  for (;;) {
    Work work;
    {
      std::lock_guard<std::mutex> hold(s.lock);
      if (s.queue.empty()) return ran;
      work = std::move(s.queue.front());
      s.queue.pop_front();
    }
    work();
    ++ran;
  }
}

void RunPostedUntil(const std::function<bool()>& done) {
  State& s = Shared();
  for (;;) {
    unsigned long long seen;
    {
      std::lock_guard<std::mutex> hold(s.lock);
      seen = s.events;
    }
    RunPosted();
    if (done()) return;
    std::unique_lock<std::mutex> hold(s.lock);
    s.changed.wait(hold, [&] { return s.events != seen; });
  }
}

void Wake() {
  State& s = Shared();
  {
    std::lock_guard<std::mutex> hold(s.lock);
    ++s.events;
  }
  s.changed.notify_all();
}

bool IsMain() { return std::this_thread::get_id() == kMain; }

}  // namespace MainThread
