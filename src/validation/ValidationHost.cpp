#include "validation/ValidationHost.h"

#include <algorithm>
#include <vector>

#include "platform/runtime/RuntimeHost.h"
#include "text/Files.h"

namespace {
constexpr Integer kFreeMemoryKB = 2000000;

ValidationHost*& InstalledHost() {
  static ValidationHost* host = nullptr;
  return host;
}

struct GuardState {
  Boolean held = false;
  const void* owner = nullptr;
  std::vector<std::function<void()>> deferred;
};

GuardState& Guard() {
  static GuardState state;
  return state;
}

std::vector<QuestionWatcher*>& Watchers() {
  static std::vector<QuestionWatcher*> watchers;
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
  return InstalledHost() ? *InstalledHost() : quiet;
}

ValidationHost* InstallValidationHost(ValidationHost* host) {
  ValidationHost* previous = InstalledHost();
  InstalledHost() = host;
  return previous;
}

namespace ValidationGuard {

Hold::Hold() {
  GuardState& g = Guard();
  const void* me = CurrentValidationHost().CurrentThread();
  if (g.held && g.owner == me) return;  // re-entered from inside a running validation
  // The validation is held by another cooperative thread (the batch) or by a run that yields:
  // it goes on while this one waits. On the main thread the wait runs the event loop and
  // takes every input, as that run's own yields do.
  while (g.held) YieldToBackground();
  g.held = true;
  g.owner = me;
  acquired_ = true;
}

Hold::~Hold() {
  if (!acquired_) return;
  GuardState& g = Guard();
  g.held = false;
  g.owner = nullptr;
  // Work put off while the validation ran (clearing the cache, for one) runs now, in order.
  std::vector<std::function<void()>> pending;
  pending.swap(g.deferred);
  for (auto& action : pending) action();
}

Boolean Busy() { return Guard().held; }

void WhenIdle(std::function<void()> action) {
  if (!action) return;
  if (Guard().held)
    Guard().deferred.push_back(std::move(action));
  else
    action();
}

}  // namespace ValidationGuard
