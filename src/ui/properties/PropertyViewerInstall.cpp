/*
 * Registers the single property viewer as a window kind with the windows host; a static flag makes
 * every later call return at once.
 */
#include "ui/properties/PropertyViewerInstall.h"

#include "services/AppWindowsHost.h"
#include "ui/properties/PropertyViewerWindow.h"

void InstallPropertyViewer() {
  static bool installed = false;
  if (installed) return;
  installed = true;
  AppWindowsHost::AddWindowKind(
      "WinPropertyViewer", [] { return Ref<Window>(PropertyViewerWindow::Get()); },
      [](const Ref<Window>& window) { return window && dynamic_cast<PropertyViewerWindow*>(window.Get()); });
}
