// Puts the property viewer and its large-text dialog behind the application's seams: the
// window kind "WinPropertyViewer" of the application's windows host answers the single viewer,
// and AskDialog's large-text questions are asked in the viewer's large-text dialog. The
// executable calls InstallPropertyViewer once at start-up, before the application opens.
#pragma once

// Installs the viewer; a second call does nothing.
void InstallPropertyViewer();
