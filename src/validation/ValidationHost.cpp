#include "validation/ValidationHost.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/runtime/MainThread.h"
#include "platform/runtime/RuntimeHost.h"
#include "text/Files.h"
#include "validation/ValidationJob.h"

namespace {
constexpr Integer kFreeMemoryKB = 2000000;

struct GuardState {
  std::mutex lock;
  std::condition_variable_any freed;
  // Under lock; busy and owner may be read without it.
  std::atomic<bool> busy{false};
  std::atomic<std::thread::id> owner{};
  std::vector<std::function<void()>> deferred;
  // The jobs waiting for the guard, first come first: the guard goes to the first of them
  // when it is let go, so that a run taking it again and again (a batch, file after file)
  // queues behind a job that came meanwhile.
  std::deque<std::uint64_t> waiting;
  std::uint64_t lastTicket = 0;
};

GuardState& Guard() {
  static GuardState state;
  return state;
}

std::vector<QuestionWatcher*>& Watchers() {
  thread_local std::vector<QuestionWatcher*> watchers;
  return watchers;
}
}  // namespace

void AddQuestionWatcher(QuestionWatcher* watcher) {
  auto& list = Watchers();
  if (watcher && std::find(list.begin(), list.end(), watcher) == list.end()) list.push_back(watcher);
}

void RemoveQuestionWatcher(QuestionWatcher* watcher) {
  auto& list = Watchers();
  list.erase(std::remove(list.begin(), list.end(), watcher), list.end());
}

QuestionUp::QuestionUp() {
  for (QuestionWatcher* w : std::vector<QuestionWatcher*>(Watchers())) w->QuestionAsked();
}

QuestionUp::~QuestionUp() {
  for (QuestionWatcher* w : std::vector<QuestionWatcher*>(Watchers())) w->QuestionAnswered();
}

Boolean ValidationHost::AskUserFreeMemoryKBProceed(Integer minimum, Integer recommended,
                                                   const String& action) {
  (void)recommended;
  if (kFreeMemoryKB < minimum) {
    Files::BeepBox("You don't have enough memory to " + action + ".");
    return false;
  }
  return true;
}

namespace ValidationGuard {
namespace {

// Lets go of the guard; answers the work put off meanwhile.
std::vector<std::function<void()>> LetGo(GuardState& g) {
  std::vector<std::function<void()>> pending;
  {
    std::lock_guard<std::mutex> hold(g.lock);
    pending.swap(g.deferred);
    g.owner.store(std::thread::id());
    g.busy.store(false);
  }
  g.freed.notify_all();
  return pending;
}

void RunPutOff(std::vector<std::function<void()>> pending) {
  if (pending.empty()) return;
  // Work put off while the validation ran (clearing the cache, for one) runs now, in order,
  // on the main thread.
  auto run = [pending = std::move(pending)]() mutable {
    for (auto& action : pending) WhenIdle(std::move(action));
  };
  if (MainThread::IsMain())
    run();
  else
    MainThread::Post(std::move(run));
}

}  // namespace

Hold::Hold() {
  GuardState& g = Guard();
  const std::thread::id me = std::this_thread::get_id();
  if (g.owner.load() == me) return;  // re-entered from inside a validation
  std::unique_lock<std::mutex> hold(g.lock);
  if (g.busy.load() || !g.waiting.empty()) {
    // The main thread never waits: the holder may be waiting for its answer to a question. A
    // job waits its turn until the guard is free or it is told to stop.
    if (g.busy.load() && MainThread::IsMain()) return;
    if (!MainThread::IsMain()) {
      const std::uint64_t ticket = ++g.lastTicket;
      g.waiting.push_back(ticket);
      // Whoever watches the queue from the main thread looks again.
      MainThread::Wake();
      const bool turn = g.freed.wait(hold, ValidationJobs::Token(),
                                     [&] { return !g.busy.load() && g.waiting.front() == ticket; });
      g.waiting.erase(std::find(g.waiting.begin(), g.waiting.end(), ticket));
      if (!turn) {
        // Told to stop: the next in the queue may have the guard now.
        g.freed.notify_all();
        return;
      }
    }
  }
  g.busy.store(true);
  g.owner.store(me);
  acquired_ = true;
}

Hold::~Hold() {
  if (acquired_) RunPutOff(LetGo(Guard()));
}

std::size_t Waiting() {
  GuardState& g = Guard();
  std::lock_guard<std::mutex> hold(g.lock);
  return g.waiting.size();
}

void WhenIdle(std::function<void()> action) {
  if (!action) return;
  GuardState& g = Guard();
  {
    std::lock_guard<std::mutex> hold(g.lock);
    // Asked while a validation holds the guard (from inside it, or from the main thread):
    // after it.
    if (g.busy.load()) {
      g.deferred.push_back(std::move(action));
      return;
    }
    g.busy.store(true);
    g.owner.store(std::this_thread::get_id());
  }
  struct Release {
    GuardState& g;
    ~Release() { RunPutOff(LetGo(g)); }
  } release{g};
  action();
}

}  // namespace ValidationGuard
