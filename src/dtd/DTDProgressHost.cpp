#include "dtd/DTDProgressHost.h"

namespace Dtd {
namespace {
thread_local DTDProgressHost* gProgressHost = nullptr;
}

DTDProgressHost* InstallProgressHost(DTDProgressHost* host) {
  DTDProgressHost* previous = gProgressHost;
  gProgressHost = host;
  return previous;
}

ParseObserverRef ToolBarProgressSink() {
  return gProgressHost ? gProgressHost->VisibleProgressSink() : nullptr;
}

}  // namespace Dtd
