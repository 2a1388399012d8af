// The open windows, front-most first. The layer keeps the order itself: a
// window comes to the front when it is made, shown or activated.
#pragma once

#include "platform/runtime/Ref.h"
#include "platform/runtime/Types.h"

class Window;

Integer WindowCount();
// Window i of the list (0 = front-most); nil outside the list.
Ref<Window> WindowAt(Integer i);
// The front-most visible window (floating windows too when includeFloating).
Ref<Window> FrontVisibleWindow(bool includeFloating);

namespace gui {
void WindowListAdd(Window* w);
void WindowListRemove(Window* w);
void WindowListToFront(Window* w);
}  // namespace gui
