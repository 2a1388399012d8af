// Plugs the validation service's windows into the application: the application object asks
// for the window of kind "WinDTDMatch" (the "DTD Matching..." item, and the test whether
// that window is in front) through AppWindowsHost, which answers the one DTD match window,
// filled from the match table once and brought to the front.
#pragma once

namespace ValidationWindows {

// Registers the windows with the application; the program calls it at start-up. A second
// call changes nothing.
void Install();

}  // namespace ValidationWindows
