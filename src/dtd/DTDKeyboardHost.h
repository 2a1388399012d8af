// What tells a DTD parse or a validation to stop, as the engine sees it. A validation job's
// worker thread installs a host answering its stop token (set by the cancel keys on the
// job's window, a newer edit, the window's close or Quit); the host is the calling thread's
// own, so two jobs never see each other's. On a thread that installed none (the command
// line, the window's own short checks) a parse is not cancelled.
#pragma once

#include "platform/runtime/HostSeam.h"
#include "platform/runtime/Types.h"

class DTDKeyboardHost {
 public:
  virtual ~DTDKeyboardHost() = default;
  // The work in hand is to stop. Cheap: asked every few milliseconds of work.
  virtual Boolean CancelKeysHeld() { return false; }
};

namespace Dtd {

using KeyboardHostSeam = HostSeam<DTDKeyboardHost>;
// Installs host (nullptr: none) for the calling thread and answers the one it replaces.
inline DTDKeyboardHost* InstallKeyboardHost(DTDKeyboardHost* host) { return KeyboardHostSeam::Install(host); }
// The calling thread's host's answer; false without a host.
inline Boolean CancelKeysHeld() { return KeyboardHostSeam::Current().CancelKeysHeld(); }

}  // namespace Dtd
