// The typing pause of a text field: when it runs out, the field takes the snapshot that the
// typing before it deferred.
#pragma once

#include "platform/gui/Timer.h"

class editfield2;

class ef2Timer : public Timer {
 public:
  // Stores the owner only; the field sets the period and the mode.
  explicit ef2Timer(editfield2* owner) : owner(owner) {}
  void Event_Action() override;

  // The field owns the timer (and drops it in Dispose), so a plain pointer back is safe.
  editfield2* owner;
};
