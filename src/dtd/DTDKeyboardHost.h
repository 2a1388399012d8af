// What tells a DTD parse or a validation to stop, as the engine sees it. A validation job's
// worker thread installs a host answering its stop token (set by the cancel keys on the
// job's window, a newer edit, the window's close or Quit); the host is the calling thread's
// own, so two jobs never see each other's. Without a host (the command line, the window's
// own short checks) a parse is not cancelled.
#pragma once

#include "platform/runtime/Types.h"

class DTDKeyboardHost {
 public:
  virtual ~DTDKeyboardHost() = default;
  // The work in hand is to stop. Cheap: asked every few milliseconds of work.
  virtual Boolean CancelKeysHeld() = 0;
};

namespace Dtd {

// Installs host (nullptr: none) for the calling thread and answers the one it replaces.
DTDKeyboardHost* InstallKeyboardHost(DTDKeyboardHost* host);
// The calling thread's host's answer; false without a host.
Boolean CancelKeysHeld();

}  // namespace Dtd
