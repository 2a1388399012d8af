/*
 * Registers the preferences window kind with the application's windows host, pairing a factory
 * that answers PreferencesWindow::Get with a test for preferences windows.
 */
#include "ui/preferences/PreferencesWindows.h"

#include "services/AppWindowsHost.h"
#include "ui/preferences/PreferencesWindow.h"

namespace PreferencesWindows {

void Install() {
  AppWindowsHost::AddWindowKind(
      "WinPreferences", [] { return Ref<Window>(PreferencesWindow::Get()); }, PreferencesWindow::IsPreferencesWindow);
}

}  // namespace PreferencesWindows
