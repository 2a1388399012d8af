/*
 * Checks a cooperative thread scheduler: a Thread's Event_Run starts only when the main thread
 * yields or the event loop gives it a turn, and control changes hands only at yield points. Tests
 * start Worker threads through Start, drive them with Turn or a QEventLoop, and check the order of
 * their effects and their State. TearDown then requires every thread to have ended.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QEventLoop>
#include <QLabel>
#include <QTimer>
#include <chrono>
#include <functional>
#include <thread>

#include "GuiTestSupport.h"
#include "platform/gui/Dialogs.h"
#include "platform/gui/LayerServices.h"
#include "platform/gui/Thread.h"
#include "platform/runtime/RuntimeHost.h"

namespace {

// A thread whose work is a function.
class Worker : public Thread {
 public:
  explicit Worker(std::function<void()> work) : work_(std::move(work)) {}

 protected:
  void Event_Run() override { work_(); }

 private:
  std::function<void()> work_;
};

// Run only schedules the thread; its work starts at the main thread's next yield, which is why
// nothing is seen right after Start.
Ref<Worker> Start(std::function<void()> work) {
  Ref<Worker> w = New<Worker>(std::move(work));
  w->Run();
  return w;
}

// The main thread's yield: every runnable thread gets one turn.
void Turn() { Thread::YieldNow(); }

class ThreadTest : public ::testing::Test {
 protected:
  void SetUp() override { guitest::App(); }
  // Gives leftover threads up to 100 turns to finish; a thread still live after that fails the
  // test.
  void TearDown() override {
    // No test leaves a thread behind.
    for (int i = 0; i < 100 && Thread::LiveCount() > 0; ++i) Turn();
    EXPECT_EQ(Thread::LiveCount(), 0);
  }
};

// The run time's yield, as the application routes it.
struct YieldingHost : RuntimeHost {
  // Installed for its lifetime and undone in the destructor, so YieldToBackground in the work
  // reaches Thread::YieldNow through Yield.
  YieldingHost() : previous(InstallRuntimeHost(this)) {}
  ~YieldingHost() override { InstallRuntimeHost(previous); }
  void Yield() override { Thread::YieldNow(); }
  RuntimeHost* previous;
};

TEST_F(ThreadTest, ThreadsInterleaveOnlyAtYieldPoints) {
  YieldingHost host;
  std::vector<String> log;
  auto work = [&log](const String& who) {
    return [&log, who] {
      for (int i = 1; i <= 3; ++i) {
        log.push_back(who + std::to_string(i) + "a");
        log.push_back(who + std::to_string(i) + "b");  // no yield between a and b
        YieldToBackground();
      }
    };
  };
  Ref<Worker> a = Start(work("A")), b = Start(work("B"));
  EXPECT_TRUE(log.empty());  // Run only starts them
  while (Thread::LiveCount() > 0) Turn();
  // Each Turn gives A and then B, in the order they were started, one run up to their next yield,
  // so an a-b pair never splits and A's pair leads every round.
  EXPECT_EQ(log, (std::vector<String>{"A1a", "A1b", "B1a", "B1b", "A2a", "A2b", "B2a", "B2b", "A3a", "A3b",
                                      "B3a", "B3b"}));
  EXPECT_EQ(a->State(), Thread::kNotRunning);
}

TEST_F(ThreadTest, MainThreadSeesAThreadsWorkOnlyAfterItYields) {
  int shared = 0;
  std::vector<int> seen;
  Ref<Worker> w = Start([&shared] {
    shared = 1;  // never visible: overwritten before the yield
    shared = 2;
    Thread::YieldNow();
    shared = 3;
    Thread::YieldNow();
    shared = 4;
  });
  // Start has not run the work yet, so 0 is seen; each Turn then runs it to its next yield, giving
  // 2 and 3, and the last turn runs it to the end, giving 4.
  seen.push_back(shared);
  while (w->State() != Thread::kNotRunning) {
    Turn();
    seen.push_back(shared);
  }
  EXPECT_EQ(seen, (std::vector<int>{0, 2, 3, 4}));
}

TEST_F(ThreadTest, TheEventLoopRunsThreadsBetweenEvents) {
  int steps = 0, timerFiredWhile = -1;
  Ref<Worker> w = Start([&steps] {
    for (int i = 0; i < 50; ++i) {
      ++steps;
      Thread::YieldNow();
    }
  });
  // No Turn is called here: the loop alone advances the thread between events, and the 10 s guard
  // ends the loop if the thread never finishes.
  QEventLoop loop;
  QTimer poll, guard;
  QObject::connect(&poll, &QTimer::timeout, [&] {
    if (timerFiredWhile < 0 && steps > 0) timerFiredWhile = steps;
    if (w->State() == Thread::kNotRunning) loop.quit();
  });
  QObject::connect(&guard, &QTimer::timeout, &loop, &QEventLoop::quit);
  poll.start(1);
  guard.start(10000);
  loop.exec();
  EXPECT_EQ(steps, 50);
  EXPECT_EQ(w->State(), Thread::kNotRunning);
  // Other events were handled while the thread was still working.
  EXPECT_GT(timerFiredWhile, 0);
}

TEST_F(ThreadTest, SleepSuspendAndResume) {
  int stage = 0;
  Ref<Worker> w = Start([&stage] {
    stage = 1;
    Thread::Current()->Sleep(60);
    stage = 2;
    Thread::Current()->Suspend();
    stage = 3;
  });
  Turn();
  EXPECT_EQ(stage, 1);
  // A Turn before the 60 ms sleep has passed leaves the thread asleep; after the 80 ms real wait
  // the next Turn runs it on to Suspend, where it stays until Resume.
  EXPECT_EQ(w->State(), Thread::kSleeping);
  Turn();
  EXPECT_EQ(stage, 1);  // still asleep
  std::this_thread::sleep_for(std::chrono::milliseconds(80));
  Turn();
  EXPECT_EQ(stage, 2);
  EXPECT_EQ(w->State(), Thread::kSuspended);
  Turn();
  EXPECT_EQ(stage, 2);
  w->Resume();
  Turn();
  EXPECT_EQ(stage, 3);
  EXPECT_EQ(w->State(), Thread::kNotRunning);
}

TEST_F(ThreadTest, KillUnwindsTheThreadFromItsYieldPoint) {
  struct Guard {
    bool* flag;
    ~Guard() { *flag = true; }
  };
  bool unwound = false, passedYield = false;
  Ref<Worker> w = Start([&] {
    Guard g{&unwound};
    Thread::YieldNow();
    passedYield = true;
  });
  Turn();
  EXPECT_EQ(w->State(), Thread::kRunning);
  // Kill takes effect at once: it unwinds the thread from its pending YieldNow, running Guard's
  // destructor and skipping the rest of the work, without another Turn.
  w->Kill();
  EXPECT_TRUE(unwound);
  EXPECT_FALSE(passedYield);
  EXPECT_EQ(w->State(), Thread::kNotRunning);
  EXPECT_EQ(Thread::LiveCount(), 0);

  // A thread that kills itself stops there.
  bool after = false;
  Ref<Worker> self = Start([&after] {
    // Kill on the current thread does not return, so the next line never runs.
    Thread::Current()->Kill();
    after = true;
  });
  Turn();
  EXPECT_FALSE(after);
  EXPECT_EQ(self->State(), Thread::kNotRunning);
}

TEST_F(ThreadTest, ErrorsAreReportedAndAFinishedThreadCanRunAgain) {
  ConnectLayerServices(guitest::App());
  ScriptedDialogs dialogs;
  int runs = 0;
  Ref<Worker> w = Start([&runs] {
    ++runs;
    if (runs == 1) throw OutOfBoundsException();
  });
  // runs reaching exactly 2 after the later Run shows that this call started no second run.
  w->Run();  // already running: ignored
  Turn();
  // The exception escaping Event_Run ends the thread and is reported as one dialog, which
  // ScriptedDialogs captures.
  ASSERT_EQ(dialogs.requests.size(), 1u);
  EXPECT_EQ(dialogs.requests[0].message, "OutOfBounds exception in: Thread.Run");
  EXPECT_EQ(w->State(), Thread::kNotRunning);
  w->Run();
  Turn();
  EXPECT_EQ(runs, 2);
}

TEST_F(ThreadTest, WidgetsCanBeUsedFromARunEvent) {
  String text;
  Ref<Worker> w = Start([&text] {
    QLabel label("made on a thread");
    label.adjustSize();
    Thread::YieldNow();
    text = label.text().toStdString();
  });
  Turn();
  Turn();
  EXPECT_EQ(text, "made on a thread");
}

}  // namespace
