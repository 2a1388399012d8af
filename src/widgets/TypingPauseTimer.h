// The typing pause of a text field: when it runs out, the field takes the snapshot that the
// typing before it deferred.
#pragma once

#include "platform/gui/Timer.h"

class TextField;

class TypingPauseTimer : public Timer {
 public:
  // Stores the owner only; the field sets the period and the mode.
  explicit TypingPauseTimer(TextField* owner) : owner(owner) {}
  void Event_Action() override;

  // The field owns the timer (and drops it in Dispose), so a plain pointer back is safe.
  TextField* owner;
};
