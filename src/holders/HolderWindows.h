// HolderWindows: the application's access to the holder windows: opening a holder file in
// its window (or bringing forward the one that shows it), the front-most holder, the list
// of open holders at quit, and the seam entries of the application object.
#pragma once

#include "holders/HolderWindow.h"
#include "platform/runtime/Array.h"
#include "platform/runtime/FileRef.h"
#include "platform/runtime/Ref.h"
#include "platform/runtime/Types.h"

namespace HolderWindows {

// The holder window showing file, nil when none.
Ref<HolderWindow> FindHolderWindow(const Ref<FileRef>& file);
// Makes a holder window and loads file into it; nil when the file did not load.
Ref<HolderWindow> MakeNewCustomTagWindow(const Ref<FileRef>& file);
// The window showing file brought forward, or a new one; false when it did not load.
Boolean OpenHolder(const Ref<FileRef>& file);
// The front-most holder window; nil when none.
Ref<HolderWindow> FrontHolder();
// The titles of the open holder windows, back-most first (reopened in that order, the
// front one comes last and stays in front).
Array<String> OpenHolderTitles();
// Makes a new, empty holder file in the Holders folder after asking its name ("\\", "/"
// and ":" are taken out, and the name is cut before ".ctg"), rescans the folder and opens
// it; false when none was made.
Boolean NewHolder();
// The file name (without ".ctg") that New Holder makes of the answer typed.
String NewHolderName(const String& answer);

// The Holders folder (the application object's, when there is one), made when it is missing; nil when there
// is none and none can be made (a file of that name, or no user data folder).
Ref<FileRef> HoldersFolder();

// Registers the holder windows' kinds ("WinDTDToHolder", "WinCustomTags") with the
// application object's window seam. Called once at start-up.
void InstallHolderWindows();

}  // namespace HolderWindows
