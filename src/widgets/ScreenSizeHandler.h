// Remembers the main screen's size and re-places all windows when it has changed. The tool
// bar keeps one with its timer off and runs Check from its Open and Paint events.
#pragma once

#include "platform/gui/Timer.h"

class ScreenSizeHandler : public Timer {
 public:
  // The main screen's size at the last check; 0 before the first.
  Integer Width = 0;
  Integer Height = 0;
  // True while Check runs.
  bool Busy = false;

  void Event_Action() override;
  // The first check only records the size; a later one that finds it changed re-places
  // every open window, then records the new size.
  virtual void Check();
};
