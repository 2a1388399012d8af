#include "dtd/DTDProgressHost.h"

#include "platform/runtime/RuntimeHost.h"

namespace Dtd {
namespace {
thread_local DTDProgressHost* gProgressHost = nullptr;
}

DTDProgressHost* InstallProgressHost(DTDProgressHost* host) {
  DTDProgressHost* previous = gProgressHost;
  gProgressHost = host;
  return previous;
}

Integer (*ParseClock)() = Ticks;

ParseObserverRef ToolBarProgressSink() {
  return gProgressHost ? gProgressHost->VisibleProgressSink() : nullptr;
}

}  // namespace Dtd
