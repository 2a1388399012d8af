// The keys that cancel a DTD parse as the parser sees them. The GUI installs a host at
// start-up that answers whether Escape, or Control and the period key together, are held
// at this moment; without a host (headless runs) a parse cannot be cancelled.
#pragma once

#include "platform/runtime/Types.h"

class DTDKeyboardHost {
 public:
  virtual ~DTDKeyboardHost() = default;
  // Escape is held, or Control and "." are held together.
  virtual Boolean CancelKeysHeld() = 0;
  // The same keys, for a caller that runs the event loop itself: only the keys held count,
  // and no event is looked at or taken away. By default the same answer.
  virtual Boolean CancelKeysDown() { return CancelKeysHeld(); }
};

namespace Dtd {

// Installs host (nullptr: none) and answers the one it replaces.
DTDKeyboardHost* InstallKeyboardHost(DTDKeyboardHost* host);
// The installed host's answer; false without a host.
Boolean CancelKeysHeld();

}  // namespace Dtd
