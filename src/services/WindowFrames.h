// Window frames in the preference store: a window stores its frame under its window key
// when it closes and restores it when it opens.
#pragma once

#include "platform/runtime/Ref.h"
#include "platform/runtime/Types.h"

class Window;

namespace WindowFrames {

// The lowest top edge a restored window may get.
extern Integer toolBarBottom;

// ---- Window frames ("windowpositions", one child per window key) ------------------------

// A window's frame as the store reads and sets it.
struct PrefWindowFrame {
  Integer Left = 0, Top = 0, Width = 0, Height = 0;
  Integer MinWidth = 0, MinHeight = 0, MaxWidth = 32000, MaxHeight = 32000;
};
// Stores left, top, width and height under the window key.
void StorePrefWinPos(const String& key, const PrefWindowFrame& frame);
// Restores the stored frame: a stored left or top of 1 or more is taken (but never left
// of 5 or above toolBarBottom), otherwise the window keeps its place within those limits;
// a stored width and height, both 1 or more, are taken within the window's limits.
// A stored frame is kept on the desktop: no larger than it, its corner on it.
// sizeOnly keeps the place.
void RestoreWindowFrame(const String& key, PrefWindowFrame& frame, Boolean sizeOnly);

// The same for the framework's windows.
void StorePrefWinPos(const String& key, const Ref<Window>& window);
void RestoreWindowFrame(const String& key, const Ref<Window>& window, Boolean sizeOnly);

}  // namespace WindowFrames
