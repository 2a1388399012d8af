// Puts the property viewer behind the application's seam: the window kind "WinPropertyViewer"
// of the application's windows host answers the single viewer. The executable calls
// InstallPropertyViewer once at start-up, before the application opens.
#pragma once

// Installs the viewer; a second call does nothing.
void InstallPropertyViewer();
