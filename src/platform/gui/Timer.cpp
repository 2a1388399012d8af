/*
 * Wraps a QTimer: setting Mode or Period goes through Reset, which stops the wait and starts it
 * again for the current mode, and each timeout calls Fire. Fire turns a single-shot timer off and
 * then runs Event_Action under Guard.
 */
#include "platform/gui/Timer.h"

#include <QTimer>

#include "platform/gui/detail/QtBridge.h"

Timer::Timer() : timer_(std::make_unique<QTimer>()) {
  QObject::connect(timer_.get(), &QTimer::timeout, [this] { Fire(); });
}

Timer::~Timer() {
  timer_->stop();
  timer_->disconnect();
  timer_.release()->deleteLater();  // the timer may be inside its own timeout signal
}

void Timer::Reset() {
  timer_->stop();
  if (mode_ == kModeOff) return;
  timer_->setSingleShot(mode_ == kModeSingle);
  // A negative Period starts a zero-length wait.
  timer_->start(std::max<Integer>(period_, 0));
}

void Timer::SetMode(Integer mode) {
  mode_ = (mode == kModeSingle || mode == kModeMultiple) ? mode : kModeOff;
  Reset();
}

void Timer::SetPeriod(Integer ms) {
  period_ = ms;
  Reset();
}

void Timer::Fire() {
  Ref<Timer> keep(this);  // the action may drop the last other handle
  // Mode goes off before the action runs, so an action that sets Mode again starts a new wait that
  // is not cleared afterwards.
  if (mode_ == kModeSingle) {
    mode_ = kModeOff;
    timer_->stop();
  }
  gui::Guard("Timer.Action", [&] { Event_Action(); });
}

void Timer::Event_Action() {
  if (onAction) onAction();
}

void Timer::Event_Close() {
  SetMode(kModeOff);
  Control::Event_Close();
}
