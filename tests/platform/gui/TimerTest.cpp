#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

#include "GuiTestSupport.h"
#include "platform/gui/Timer.h"

using guitest::SpinUntil;

namespace {

// Waits without running the event loop, so no timer can fire meanwhile: the time passed is
// at least ms, however long the machine keeps the test from running.
void Pass(int ms) {
  std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

// Each timer appends its letter when it fires: what the tests assert is the order in which
// the timers came due, never how long anything took.
struct Firings {
  std::string order;
  Ref<Timer> Make(char letter, Integer period) {
    Ref<Timer> t = New<Timer>();
    t->onAction = [this, letter] { order += letter; };
    t->SetPeriod(period);
    return t;
  }
};

TEST(TimerTest, ModesFireOnceRepeatOrNot) {
  // The timer under test and a later single one ('z', the end of the look): an off timer has not
  // fired by then, a single one has fired once, a repeating one goes on firing.
  for (const Integer mode : {Timer::kModeOff, Timer::kModeSingle, Timer::kModeMultiple}) {
    SCOPED_TRACE(mode);
    Firings f;
    Ref<Timer> t = f.Make('t', 10);
    t->SetMode(mode);
    Pass(30);
    Ref<Timer> end = f.Make('z', 60);
    end->SetMode(Timer::kModeSingle);
    if (mode == Timer::kModeMultiple) {
      ASSERT_TRUE(SpinUntil([&] { return f.order.find("ttt") != std::string::npos; }));
    }
    ASSERT_TRUE(SpinUntil([&] { return f.order.find('z') != std::string::npos; }));
    const std::string before = f.order.substr(0, f.order.find('z'));
    if (mode == Timer::kModeOff) EXPECT_EQ(before, "");
    if (mode == Timer::kModeSingle) {
      EXPECT_EQ(before, "t");
      EXPECT_EQ(t->Mode(), Timer::kModeOff);
    }
    t->SetMode(Timer::kModeOff);
  }
}

TEST(TimerTest, SettingTheModeAgainRestartsTheWait) {
  // 't' starts first, the reference 'r' of the same period later, then 't' is set again, more
  // than once: its wait starts afresh each time, so 'r' comes due first, and 't' fires once.
  Firings f;
  Ref<Timer> t = f.Make('t', 250);
  t->SetMode(Timer::kModeSingle);
  Pass(60);
  Ref<Timer> r = f.Make('r', 250);
  r->SetMode(Timer::kModeSingle);
  for (int i = 0; i < 3; ++i) {
    Pass(40);
    t->SetMode(Timer::kModeOff);
    t->SetMode(Timer::kModeSingle);
  }
  Ref<Timer> end = f.Make('z', 600);
  end->SetMode(Timer::kModeSingle);
  ASSERT_TRUE(SpinUntil([&] { return f.order.find('z') != std::string::npos; }));
  EXPECT_EQ(f.order, "rtz");
}

TEST(TimerTest, ActionMayDropTheLastHandle) {
  Ref<Timer> t = New<Timer>();
  bool fired = false;
  t->onAction = [&] {
    fired = true;
    t = nullptr;
  };
  t->SetPeriod(1);
  t->SetMode(Timer::kModeSingle);
  ASSERT_TRUE(SpinUntil([&] { return fired; }));
  EXPECT_TRUE(t.IsNil());
}

}  // namespace
