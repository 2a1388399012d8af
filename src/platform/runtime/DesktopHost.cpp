/*
 * Holds one process-wide installed host pointer; while it is null, requests go to a static default
 * host.
 */
#include "platform/runtime/DesktopHost.h"

namespace {
DesktopHost* gHost = nullptr;

DesktopHost& DefaultHost() {
  static DesktopHost host;
  return host;
}
}  // namespace

DesktopHost& CurrentDesktopHost() { return gHost ? *gHost : DefaultHost(); }

DesktopHost* InstallDesktopHost(DesktopHost* host) {
  DesktopHost* previous = gHost;
  gHost = host;
  return previous;
}
