// Setters that change a control or window property only when the new value differs from
// the one it has (so that no change event, redraw or move follows a write of the same
// value), and the detaching of a window's controls from their containers. A nil window or
// control raises NilObjectException.
#pragma once

#include "platform/gui/Control.h"
#include "platform/gui/Window.h"
#include "platform/runtime/Ref.h"
#include "platform/runtime/Types.h"

namespace ControlSetters {

// The text of a static text, else of an edit field; other controls are left alone. The
// texts are compared byte for byte, so a change of letter case is written.
void SetControlText(const Ref<Control>& control, const String& text);
void SetControlEnabled(const Ref<Control>& control, Boolean enabled);
void SetControlVis(const Ref<Control>& control, Boolean visible);
void SetControlWidth(const Ref<Control>& control, Integer width);
// The window's background colour becomes the desktop's fill colour.
void SetWinBackColorToFillColor(const Ref<Window>& window);
// Left, top, width and height, each compared and written by itself, in this order.
void SetWinSize(const Ref<Window>& window, Integer left, Integer top, Integer width, Integer height);
// Compared byte for byte.
void SetWinTitle(const Ref<Window>& window, const String& title);

// Takes every control of the window out of its container (a canvas or group box), from
// the last made to the first; controls on a tab panel's page and controls without a place
// of their own (timers, menus) stay. Background work may run after each control.
void UnParent(const Ref<Window>& window);

}  // namespace ControlSetters
