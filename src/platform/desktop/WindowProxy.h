// The title bar's file proxy and modified mark: a window can show the file it
// stands for (the desktop shows the file's name and icon where it can) and
// whether it holds unsaved changes (an asterisk in the title here).
#pragma once

#include "platform/runtime/FileRef.h"
#include "platform/runtime/Ref.h"

class Window;

namespace WindowProxy {

// Shows the file as the window's proxy; nil removes it.
void SetWindowProxy(Window& window, const Ref<FileRef>& file);
void RemoveWindowProxy(Window& window);
// The proxy's path; empty when none.
String WindowProxyPath(const Window& window);

void SetWindowModified(Window& window, bool modified);
bool IsWindowModified(const Window& window);

}  // namespace WindowProxy

// The height of a menu bar as this desktop draws one, in pixels.
Integer GetMBarHeight();
