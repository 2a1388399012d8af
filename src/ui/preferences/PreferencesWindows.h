// Plugs the preferences window into the application: the application object asks for the
// window of kind "WinPreferences" (the Preferences... item and the show-preferences event)
// through AppWindowsHost, which then answers the open PreferencesWindow or a new one.
#pragma once

namespace PreferencesWindows {

// Registers the preferences window with the application; the program calls it at start-up.
// A second call changes nothing.
void Install();

}  // namespace PreferencesWindows
