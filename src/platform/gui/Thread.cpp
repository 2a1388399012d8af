/*
 * Runs cooperative threads as ucontext fibers on the GUI thread, each on its own mmap'd stack with
 * a guard page. ThreadScheduler holds a reference to every started thread and drives them from one
 * single-shot QTimer. Each Turn switches into every runnable thread until it yields back through
 * SwitchOut, then frees the threads that finished. Sleep, Suspend and Kill set a thread's flags
 * and switch out when they are called on the current thread. Kill on another thread switches into
 * it, so it throws ThreadKilled at its yield point. Under the address sanitizer, every switch is
 * announced to it.
 */
#include "platform/gui/Thread.h"

#include <sys/mman.h>
#include <ucontext.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <exception>
#include <vector>

#include "platform/gui/detail/QtBridge.h"
#include "platform/runtime/RuntimeException.h"

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/common_interface_defs.h>
#define ARBOLET_ASAN_FIBERS 1
#endif

namespace {

// Unwinds a killed thread's stack; caught only by the thread's entry.
struct ThreadKilled {};

Int64 NowMs() {
  using namespace std::chrono;
  // The clock is monotonic, so changing the wall clock does not shift wake times.
  return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

}  // namespace

struct Thread::Context {
  ucontext_t self{};
  ucontext_t caller{};
  void* stack = nullptr;
  size_t stackSize = 0;
  // stack is the usable part; mapped also counts the guard page below it, which is why Release
  // unmaps from one page under stack.
  size_t mapped = 0;
#ifdef ARBOLET_ASAN_FIBERS
  const void* callerBottom = nullptr;
  size_t callerSize = 0;
  void* fakeStack = nullptr;
#endif

  void Release() {
    if (stack) munmap(static_cast<char*>(stack) - PageSize(), mapped);
    stack = nullptr;
    mapped = 0;
  }
  static size_t PageSize() { return static_cast<size_t>(sysconf(_SC_PAGESIZE)); }
};

class ThreadScheduler {
 public:
  static ThreadScheduler& Get() {
    static ThreadScheduler s;
    return s;
  }

  std::vector<Ref<Thread>> live;
  std::vector<Thread*> running;  // threads switched in, innermost last
  // Set just before a switch and read by Entry, which makecontext calls with no arguments.
  Thread* starting = nullptr;
  QTimer* timer = nullptr;

  void Add(Thread* t) {
    live.emplace_back(t);
    Arm();
  }

  void Remove(Thread* t) {
    live.erase(std::remove_if(live.begin(), live.end(), [t](const Ref<Thread>& r) { return r.Get() == t; }),
               live.end());
  }

  // One turn: every thread that may run now runs until its next yield.
  void Turn() {
    // A copy, because a running thread may start or end threads and change live during the loop.
    std::vector<Ref<Thread>> snapshot = live;
    for (const Ref<Thread>& t : snapshot)
      if (t->Runnable(NowMs())) t->SwitchIn();
    // Threads that ended are dropped only now, outside their own stacks.
    std::vector<Ref<Thread>> ended;
    for (const Ref<Thread>& t : live)
      if (t->finished_ && !t->active_) ended.push_back(t);
    for (const Ref<Thread>& t : ended) {
      t->ctx_->Release();
      Remove(t.Get());
    }
    Arm();
  }

  // Keeps the event loop's timer in step: at once while a thread can run,
  // at the earliest wake-up while all sleep, off otherwise.
  void Arm() {
    if (!QCoreApplication::instance()) return;
    if (!timer) {
      timer = new QTimer(QCoreApplication::instance());
      timer->setSingleShot(true);
      QObject::connect(timer, &QTimer::timeout, [] { Get().Turn(); });
    }
    Int64 now = NowMs();
    Int64 wait = -1;
    for (const Ref<Thread>& t : live) {
      if (t->finished_ || t->suspended_ || t->active_) continue;
      // A thread that is already due counts as 0, so the timer fires on the next pass of the event
      // loop.
      Int64 w = t->wakeAtMs_ > now ? t->wakeAtMs_ - now : 0;
      if (wait < 0 || w < wait) wait = w;
    }
    if (wait < 0)
      timer->stop();
    else
      timer->start(static_cast<int>(std::min<Int64>(wait, 1 << 30)));
  }
};

Thread::Thread() : ctx_(new Context) {}

Thread::~Thread() {
  ctx_->Release();
  delete ctx_;
}

Thread* Thread::Current() {
  auto& running = ThreadScheduler::Get().running;
  return running.empty() ? nullptr : running.back();
}

Integer Thread::LiveCount() { return static_cast<Integer>(ThreadScheduler::Get().live.size()); }

bool Thread::Runnable(Int64 nowMs) const {
  return started_ && !finished_ && !active_ && !suspended_ && wakeAtMs_ <= nowMs;
}

Integer Thread::State() const {
  if (!started_ || finished_) return kNotRunning;
  if (suspended_) return kSuspended;
  // An active thread is reported as Running even though its wake time may lie ahead.
  if (!active_ && wakeAtMs_ > NowMs()) return kSleeping;
  return kRunning;
}

void Thread::Run() {
  // A running thread ignores Run; a finished or never-started one gets a fresh stack.
  if (started_ && !finished_) return;
  ctx_->Release();
  size_t page = Context::PageSize();
  // The default stack is 8 MiB. Sizes are rounded up to whole pages: 10000 with 4096-byte pages
  // gives 12288.
  size_t size = StackSize > 0 ? static_cast<size_t>(StackSize) : size_t(8) << 20;
  size = (size + page - 1) / page * page;
  // One guard page below the stack turns an overflow into a fault.
  void* base =
      mmap(nullptr, size + page, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
  if (base == MAP_FAILED) throw RuntimeException("no memory for a thread's stack");
  // This page lies below the stack, so a stack that grows past its size faults on it.
  mprotect(base, page, PROT_NONE);
  ctx_->stack = static_cast<char*>(base) + page;
  ctx_->stackSize = size;
  ctx_->mapped = size + page;

  getcontext(&ctx_->self);
  ctx_->self.uc_stack.ss_sp = ctx_->stack;
  ctx_->self.uc_stack.ss_size = size;
  // No link: Entry never returns, it leaves by setcontext to the context that switched in.
  ctx_->self.uc_link = nullptr;
  makecontext(&ctx_->self, &Thread::Entry, 0);

  started_ = true;
  finished_ = false;
  suspended_ = false;
  killPending_ = false;
  wakeAtMs_ = 0;
  // Add keeps a reference and arms the timer, so the thread first runs on a later Turn, not inside
  // Run.
  ThreadScheduler::Get().Add(this);
}

void Thread::Entry() {
  // The thread is taken from starting, which SwitchIn set just before the swap.
  Thread* self = ThreadScheduler::Get().starting;
#ifdef ARBOLET_ASAN_FIBERS
  __sanitizer_finish_switch_fiber(nullptr, &self->ctx_->callerBottom, &self->ctx_->callerSize);
#endif
  try {
    // A thread killed before its first turn skips Event_Run and ends at once.
    if (!self->killPending_) self->Event_Run();
  } catch (const ThreadKilled&) {
  } catch (const std::exception& e) {
    gui::ReportUnhandled("Thread.Run", &e);
  } catch (...) {
    gui::ReportUnhandled("Thread.Run", nullptr);
  }
  // Only flagged here; the stack is still in use, so Turn or Kill frees it after switching away.
  self->finished_ = true;
  // Back to whoever resumed the thread, never to return here.
#ifdef ARBOLET_ASAN_FIBERS
  __sanitizer_start_switch_fiber(nullptr, self->ctx_->callerBottom, self->ctx_->callerSize);
#endif
  setcontext(&self->ctx_->caller);
}

void Thread::SwitchIn() {
  ThreadScheduler& s = ThreadScheduler::Get();
  // Keeps the thread alive while its stack runs, even if it is removed from live meanwhile.
  Ref<Thread> keep(this);
  active_ = true;
  // running is a stack because a thread can Kill another, switching into it from its own stack.
  s.running.push_back(this);
  s.starting = this;
#ifdef ARBOLET_ASAN_FIBERS
  void* fake = nullptr;
  __sanitizer_start_switch_fiber(&fake, ctx_->stack, ctx_->stackSize);
#endif
  swapcontext(&ctx_->caller, &ctx_->self);
#ifdef ARBOLET_ASAN_FIBERS
  __sanitizer_finish_switch_fiber(fake, nullptr, nullptr);
#endif
  // Reached when the thread yields or ends; running and active_ are restored for the caller.
  s.running.pop_back();
  active_ = false;
}

void Thread::SwitchOut() {
#ifdef ARBOLET_ASAN_FIBERS
  __sanitizer_start_switch_fiber(&ctx_->fakeStack, ctx_->callerBottom, ctx_->callerSize);
#endif
  swapcontext(&ctx_->self, &ctx_->caller);
#ifdef ARBOLET_ASAN_FIBERS
  __sanitizer_finish_switch_fiber(ctx_->fakeStack, &ctx_->callerBottom, &ctx_->callerSize);
#endif
  // A kill asked for while the thread was switched out unwinds its stack from here up to Entry.
  if (killPending_) throw ThreadKilled();
}

void Thread::YieldNow() {
  if (Thread* t = Current()) {
    t->SwitchOut();
    return;
  }
  // Outside any thread, yielding runs one turn of all threads.
  ThreadScheduler::Get().Turn();
}

void Thread::Suspend() {
  if (!started_ || finished_) return;
  suspended_ = true;
  // A thread suspending itself leaves at once; any other is simply skipped by later turns until
  // Resume.
  if (Current() == this) SwitchOut();
}

void Thread::Resume() {
  suspended_ = false;
  // Resume also cancels any pending sleep.
  wakeAtMs_ = 0;
  if (started_ && !finished_) ThreadScheduler::Get().Arm();
}

void Thread::Sleep(Integer ms) {
  if (!started_ || finished_) return;
  // A negative ms counts as 0, so the thread only yields.
  wakeAtMs_ = NowMs() + (ms > 0 ? ms : 0);
  if (Current() == this)
    SwitchOut();
  else
    ThreadScheduler::Get().Arm();
}

void Thread::Kill() {
  if (!started_ || finished_) return;
  killPending_ = true;
  // Killing itself unwinds straight to Entry.
  if (Current() == this) throw ThreadKilled();
  if (active_) return;  // it is further down the chain of running threads
  // Sleep and suspension are cleared so the thread runs at once and meets its kill.
  suspended_ = false;
  wakeAtMs_ = 0;
  Ref<Thread> keep(this);
  SwitchIn();  // it throws at its yield point and ends
  // Only a thread that reached its end is freed now; otherwise it stays in live.
  if (finished_) {
    ctx_->Release();
    ThreadScheduler::Get().Remove(this);
  }
  ThreadScheduler::Get().Arm();
}
