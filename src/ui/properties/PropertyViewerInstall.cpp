#include "ui/properties/PropertyViewerInstall.h"

#include "services/AppWindowsHost.h"
#include "ui/properties/WinPropertyViewer.h"

void InstallPropertyViewer() {
  static bool installed = false;
  if (installed) return;
  installed = true;
  AppWindowsHost::AddWindowKind(
      "WinPropertyViewer", [] { return Ref<Window>(WinPropertyViewer::Get()); },
      [](const Ref<Window>& window) { return window && dynamic_cast<WinPropertyViewer*>(window.Get()); });
}
