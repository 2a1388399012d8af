// Plugs the utility windows into the application: the clipboard viewer, the About box, the
// object-count diagnostics window, the file information and complexity windows become
// window kinds of the application's windows seam, and start-up's quit timer is made here.
// The executable calls Install once at start-up.
#pragma once

namespace UtilityWindows {
// Registers the windows; a second call does nothing.
void Install();
}  // namespace UtilityWindows
