// Switches the platform's automatic busy cursor off for the life of a scope, and on again
// however the scope is left.
#pragma once

#include "platform/runtime/RuntimeHost.h"

class BusyCursorOff {
 public:
  BusyCursorOff() { DisableAutoWaitCursor(); }
  ~BusyCursorOff() { EnableAutoWaitCursor(); }
  BusyCursorOff(const BusyCursorOff&) = delete;
  BusyCursorOff& operator=(const BusyCursorOff&) = delete;
};
