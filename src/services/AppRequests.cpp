/*
 * Keeps the one registered application object behind a function-local static pointer and answers
 * the static queries of AppRequests: the build's version, and whether an object-count window is
 * open.
 */
#include "services/AppRequests.h"

#include "platform/gui/WindowList.h"
#include "services/AppWindowsHost.h"

namespace {

AppRequests*& Registered() {
  // Starts as nullptr, and only SetAppRequests changes it.
  static AppRequests* requests = nullptr;
  return requests;
}

}  // namespace

Boolean* AppRequests::SelOpenFileCaptionChanged = nullptr;

// The project's version, as the build states it.
Double AppRequests::Version() { return ARBOLET_VERSION; }

Boolean AppRequests::DebugModeOn() {
  AppWindowsHost& host = CurrentAppWindowsHost();
  // Stops at the first window the window host recognises as the object-count window.
  for (Integer i = 0; i < WindowCount(); ++i)
    if (host.IsWindowOf(WindowAt(i), "ObjectCountWindow")) return true;
  return false;
}

AppRequests* CurrentAppRequests() { return Registered(); }

AppRequests* SetAppRequests(AppRequests* requests) {
  AppRequests* previous = Registered();
  Registered() = requests;
  return previous;
}
