#include <gtest/gtest.h>

#include "GuiTestSupport.h"
#include "platform/gui/Timer.h"

using guitest::Spin;

namespace {

TEST(TimerTest, ModesFireOnceRepeatOrNot) {
  struct Case {
    Integer mode;
    int minimum, maximum;
  };
  for (const Case c :
       {Case{Timer::kModeOff, 0, 0}, Case{Timer::kModeSingle, 1, 1}, Case{Timer::kModeMultiple, 3, 1000}}) {
    SCOPED_TRACE(c.mode);
    Ref<Timer> t = New<Timer>();
    int fired = 0;
    t->onAction = [&] { ++fired; };
    t->SetPeriod(10);
    t->SetMode(c.mode);
    Spin(100);
    EXPECT_GE(fired, c.minimum);
    EXPECT_LE(fired, c.maximum);
    if (c.mode == Timer::kModeSingle) {
      EXPECT_EQ(t->Mode(), Timer::kModeOff);
    }
    t->SetMode(Timer::kModeOff);
  }
}

TEST(TimerTest, SettingTheModeAgainRestartsTheWait) {
  Ref<Timer> t = New<Timer>();
  int fired = 0;
  t->onAction = [&] { ++fired; };
  t->SetPeriod(250);
  for (int i = 0; i < 4; ++i) {  // a burst of restarts, each well within the period
    t->SetMode(Timer::kModeOff);
    t->SetMode(Timer::kModeSingle);
    Spin(40);
  }
  EXPECT_EQ(fired, 0);
  Spin(400);
  EXPECT_EQ(fired, 1);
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
  Spin(30);
  EXPECT_TRUE(fired);
  EXPECT_TRUE(t.IsNil());
}

}  // namespace
