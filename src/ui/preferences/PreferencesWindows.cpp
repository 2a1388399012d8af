#include "ui/preferences/PreferencesWindows.h"

#include "services/AppWindowsHost.h"
#include "ui/preferences/WinPrefs.h"

namespace PreferencesWindows {

void Install() {
  AppWindowsHost::AddWindowKind(
      "WinPreferences", [] { return Ref<Window>(WinPrefs::Get()); }, WinPrefs::IsWinPrefs);
}

}  // namespace PreferencesWindows
