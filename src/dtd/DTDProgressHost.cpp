#include "dtd/DTDProgressHost.h"

namespace DTDModule {
namespace {
DTDProgressHost* gProgressHost = nullptr;
}

DTDProgressHost* InstallProgressHost(DTDProgressHost* host) {
  DTDProgressHost* previous = gProgressHost;
  gProgressHost = host;
  return previous;
}

XMLCallBackRef ToolBarProgressSink() {
  return gProgressHost ? gProgressHost->VisibleProgressSink() : nullptr;
}

}  // namespace DTDModule
