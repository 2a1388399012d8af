#include "validation/ValidationHost.h"

#include <algorithm>
#include <atomic>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/runtime/MainThread.h"
#include "platform/runtime/RuntimeHost.h"
#include "text/Files.h"

namespace {
constexpr Integer kFreeMemoryKB = 2000000;

ValidationHost*& InstalledHost() {
  static ValidationHost* host = nullptr;
  return host;
}

thread_local ValidationHost* tHost = nullptr;

struct GuardState {
  std::mutex held;
  std::atomic<bool> busy{false};
  std::atomic<std::thread::id> owner{};
  // Guards deferred.
  std::mutex lock;
  std::vector<std::function<void()>> deferred;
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

ValidationHost& CurrentValidationHost() {
  static ValidationHost quiet;
  if (tHost) return *tHost;
  return InstalledHost() ? *InstalledHost() : quiet;
}

ValidationHost* InstallThreadValidationHost(ValidationHost* host) {
  ValidationHost* previous = tHost;
  tHost = host;
  return previous;
}

ValidationHost* InstallValidationHost(ValidationHost* host) {
  ValidationHost* previous = InstalledHost();
  InstalledHost() = host;
  return previous;
}

namespace ValidationGuard {
namespace {

// The calling thread has just taken the guard's mutex.
void Took(GuardState& g) {
  g.owner.store(std::this_thread::get_id());
  g.busy.store(true);
}

// Lets go of the guard's mutex; answers the work put off meanwhile.
std::vector<std::function<void()>> LetGo(GuardState& g) {
  std::vector<std::function<void()>> pending;
  std::lock_guard<std::mutex> hold(g.lock);
  pending.swap(g.deferred);
  g.owner.store(std::thread::id());
  g.busy.store(false);
  g.held.unlock();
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
  if (g.owner.load() == std::this_thread::get_id()) return;  // re-entered from inside a validation
  if (MainThread::IsMain()) {
    if (!g.held.try_lock()) return;
  } else {
    g.held.lock();
  }
  Took(g);
  acquired_ = true;
}

Hold::~Hold() {
  if (acquired_) RunPutOff(LetGo(Guard()));
}

Boolean Busy() { return Guard().busy.load(); }

void WhenIdle(std::function<void()> action) {
  if (!action) return;
  GuardState& g = Guard();
  if (g.owner.load() != std::this_thread::get_id()) {
    std::unique_lock<std::mutex> hold(g.lock);
    if (!g.held.try_lock()) {
      g.deferred.push_back(std::move(action));
      return;
    }
    Took(g);
    hold.unlock();
    struct Release {
      GuardState& g;
      ~Release() { RunPutOff(LetGo(g)); }
    } release{g};
    action();
    return;
  }
  // Asked from inside the validation that holds the guard: after it.
  std::lock_guard<std::mutex> hold(g.lock);
  g.deferred.push_back(std::move(action));
}

}  // namespace ValidationGuard
