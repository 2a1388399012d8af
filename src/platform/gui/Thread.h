// Cooperative threads. Each thread runs its Event_Run on a stack of its own,
// but on the program's one OS thread: exactly one thread (or the main event
// loop) runs at a time, and control passes only at yield points, so shared
// globals need no locks and widgets may be used from Event_Run.
//
// Yield points: Thread::YieldNow() (what the run time's YieldToBackground()
// calls), Sleep and Suspend called by the thread on itself, and the end of
// the thread's run. The event loop gives every runnable thread one turn per
// pass (a zero-interval timer), so threads also advance between any two
// events; a yield on the main thread gives every runnable thread one turn.
#pragma once

#include "platform/runtime/Ref.h"
#include "platform/runtime/Types.h"

class Thread : public RefObject {
 public:
  enum State : Integer { kRunning = 0, kWaiting = 1, kSuspended = 2, kSleeping = 3, kNotRunning = 4 };

  Thread();
  ~Thread() override;
  Thread(const Thread&) = delete;
  Thread& operator=(const Thread&) = delete;

  // Starts the thread: its Event_Run begins at the next turn. Ignored while
  // the thread is running.
  void Run();
  // Called by the thread itself: gives up control until Resume. From elsewhere:
  // the thread gets no more turns until Resume.
  void Suspend();
  void Resume();
  // Called by the thread itself: gives up control for at least ms
  // milliseconds. From elsewhere: the thread gets no turn for that long.
  void Sleep(Integer ms);
  // Ends the thread: its stack unwinds from the point where it yielded (or,
  // called by the thread on itself, from here); destructors run. From
  // elsewhere this happens before Kill returns, unless the thread is itself
  // waiting in a nested event loop; then it ends at its next yield.
  void Kill();
  // kRunning while started and not finished (also while waiting for its turn),
  // kSuspended, kSleeping, or kNotRunning before Run and after the end.
  Integer State() const;

  // Bytes of stack for the next Run; 0 means 8 MiB (reserved, committed as used).
  Integer StackSize = 0;

  // The thread now running, nullptr on the main thread.
  static Thread* Current();
  // The yield point: on a thread, lets the others (and the event loop) run and
  // comes back at the thread's next turn; on the main thread, gives every
  // runnable thread one turn now.
  static void YieldNow();
  // Threads started and not yet finished.
  static Integer LiveCount();

 protected:
  // The thread's work. A run-time error that escapes it ends the thread and
  // is reported as the application reports unhandled errors ("Thread.Run").
  virtual void Event_Run() {}

 private:
  friend class ThreadScheduler;
  struct Context;
  static void Entry();
  void SwitchIn();
  void SwitchOut();
  bool Runnable(Int64 nowMs) const;

  Context* ctx_;
  bool started_ = false, finished_ = true, active_ = false, suspended_ = false, killPending_ = false;
  Int64 wakeAtMs_ = 0;
};
