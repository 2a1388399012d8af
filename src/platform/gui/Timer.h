// A timer: Mode 0 off, 1 fires once after Period milliseconds (then Mode is
// 0 again), 2 fires every Period. Setting Mode or Period starts the wait
// afresh. Action runs in the event loop, also inside modal windows. A timer
// may stand alone or be added to a window; a window's timers stop when it closes.
#pragma once

#include <memory>

#include "platform/gui/Control.h"

class QTimer;

class Timer : public Control {
 public:
  static constexpr Integer kModeOff = 0, kModeSingle = 1, kModeMultiple = 2;

  Timer();
  ~Timer() override;
  Integer Mode() const { return mode_; }
  void SetMode(Integer mode);
  Integer Period() const { return period_; }
  void SetPeriod(Integer ms);
  // Starts the current mode's wait again.
  void Reset();

  virtual void Event_Action();
  std::function<void()> onAction;

  void Event_Close() override;

 private:
  void Fire();
  std::unique_ptr<QTimer> timer_;
  Integer mode_ = kModeOff, period_ = 1000;
};
