// Puts the find and sort windows behind the application's window seam: the executable
// calls InstallFindWindows once at start-up.
#pragma once

namespace FindWindows {
void InstallFindWindows();
}  // namespace FindWindows
