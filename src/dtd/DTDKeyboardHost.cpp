/*
 * Keeps one keyboard host per thread; CancelKeysHeld asks the calling thread's host, and is false
 * without one.
 */
#include "dtd/DTDKeyboardHost.h"

namespace Dtd {
namespace {
thread_local DTDKeyboardHost* gKeyboardHost = nullptr;
}

DTDKeyboardHost* InstallKeyboardHost(DTDKeyboardHost* host) {
  DTDKeyboardHost* previous = gKeyboardHost;
  gKeyboardHost = host;
  return previous;
}

Boolean CancelKeysHeld() { return gKeyboardHost && gKeyboardHost->CancelKeysHeld(); }

}  // namespace Dtd
