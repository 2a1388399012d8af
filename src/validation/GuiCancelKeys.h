// The keys that cancel a long DTD parse or validation in the running program: Escape, or
// Control and the period key together, as the progress window tells. A parse runs on the
// main thread without returning to the event loop, so the host looks at the events that
// arrived since its last look (at most every tenth of a second): a cancel key press is
// noted and taken away, and the other presses and clicks meanwhile are dropped, so that
// nothing else runs a command in the middle of the parse. On a cooperative thread (batch
// validation) only the keys known to be held count. EditorApp::Event_Open installs it.
#pragma once

#include <memory>

#include "dtd/DTDKeyboardHost.h"

class GuiCancelKeys : public DTDKeyboardHost {
 public:
  GuiCancelKeys();
  ~GuiCancelKeys() override;
  Boolean CancelKeysHeld() override;
  // Only the cancel keys known to be held, without a look at the events: for a run that lets
  // the event loop run itself, where the keys typed belong to the text.
  Boolean CancelKeysDown() override;

 private:
  class Filter;
  std::unique_ptr<Filter> filter_;
  Integer nextLook_ = 0;
};
