// The timer that start-up makes when it ends with no document window open; the application
// object keeps it for the rest of the run. Its Action does nothing: no window closes and the
// program does not quit because of it.
#pragma once

#include "platform/gui/Timer.h"

class QuitTimer : public Timer {
 public:
  void Event_Action() override {}
};
