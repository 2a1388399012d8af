/*
 * Stores and restores window frames in the preference store under "windowpositions", one child
 * element per window key. A restore reads the stored values and keeps the corner right of 5 and
 * below toolBarBottom. It keeps the size within the window's own limits, then pulls the frame onto
 * the combined usable area of all screens. The Window overloads copy the live frame and its limits
 * into a PrefWindowFrame, work on that copy and set the bounds once.
 */
#include "services/WindowFrames.h"

#include <algorithm>

#include "services/Numbers.h"
#include "services/PreferenceStore.h"
#include "platform/gui/Application.h"
#include "platform/gui/Window.h"

namespace WindowFrames {

// The value is 86 here, and EditorApp sets it to 86 again on its first Open event.
Integer toolBarBottom = 86;

namespace {

constexpr const char* kWindowPositions = "windowpositions";

// The limits are copied as well, so a restore clamps the size to the window's own range.
PrefWindowFrame FrameOf(const Window& window) {
  PrefWindowFrame frame;
  frame.Left = window.Left();
  frame.Top = window.Top();
  frame.Width = window.Width();
  frame.Height = window.Height();
  frame.MinWidth = window.MinWidth();
  frame.MinHeight = window.MinHeight();
  frame.MaxWidth = window.MaxWidth();
  frame.MaxHeight = window.MaxHeight();
  return frame;
}

// The part of a restored window that stays on the desktop, whatever place was stored.
constexpr Integer kKeptOnDesktop = 64;

// The desktop's usable area, every screen together; false when no screen is known.
bool DesktopArea(Integer& left, Integer& top, Integer& right, Integer& bottom) {
  // The first usable screen sets all four edges, and each later screen can only widen them.
  // Screens with no usable width or height are skipped.
  bool any = false;
  for (Integer i = 0; i < ScreenCount(); ++i) {
    const Ref<DisplayScreen> s = Screen(i);
    if (!s || s->AvailableWidth() <= 0 || s->AvailableHeight() <= 0) continue;
    const Integer r = s->AvailableLeft() + s->AvailableWidth(), b = s->AvailableTop() + s->AvailableHeight();
    left = any ? std::min(left, s->AvailableLeft()) : s->AvailableLeft();
    top = any ? std::min(top, s->AvailableTop()) : s->AvailableTop();
    right = any ? std::max(right, r) : r;
    bottom = any ? std::max(bottom, b) : b;
    any = true;
  }
  return any;
}

}  // namespace

void StorePrefWinPos(const String& key, const PrefWindowFrame& frame) {
  const MarkupNodeRef element = PreferenceStore::GetChildPrefXML(kWindowPositions, key);
  PreferenceStore::SetPrefAsInteger(element, "left", frame.Left);
  PreferenceStore::SetPrefAsInteger(element, "top", frame.Top);
  PreferenceStore::SetPrefAsInteger(element, "width", frame.Width);
  PreferenceStore::SetPrefAsInteger(element, "height", frame.Height);
}

void RestoreWindowFrame(const String& key, PrefWindowFrame& frame, Boolean sizeOnly) {
  const MarkupNodeRef element = PreferenceStore::GetChildPrefXML(kWindowPositions, key);
  Integer left = 0;
  Integer top = 0;
  if (!sizeOnly) {
    left = PreferenceStore::GetPrefAsInteger(element, "left");
    top = PreferenceStore::GetPrefAsInteger(element, "top");
  }
  // A stored left below 1 counts as none. A stored 2 becomes 5; with nothing stored, a current
  // left of 3 also becomes 5.
  if (left >= 1)
    frame.Left = std::max<Integer>(left, 5);
  else if (frame.Left < 5)
    frame.Left = 5;
  if (top >= 1)
    frame.Top = std::max(top, toolBarBottom);
  else if (frame.Top < toolBarBottom)
    frame.Top = toolBarBottom;
  const Integer width = PreferenceStore::GetPrefAsInteger(element, "width");
  const Integer height = PreferenceStore::GetPrefAsInteger(element, "height");
  // Width and height are taken only as a pair; a single stored value changes nothing.
  if (width >= 1 && height >= 1) {
    frame.Width = Numbers::InNumericLimits(frame.MinWidth, width, frame.MaxWidth);
    frame.Height = Numbers::InNumericLimits(frame.MinHeight, height, frame.MaxHeight);
  }
  // A stored frame (a file edited by hand may hold any numbers) stays on the desktop: no
  // larger than it, and its top left corner far enough in to be reached.
  Integer deskLeft = 0, deskTop = 0, deskRight = 0, deskBottom = 0;
  if (!DesktopArea(deskLeft, deskTop, deskRight, deskBottom)) return;
  if (width >= 1 && height >= 1) {
    // On a desktop 1920 wide with MinWidth 400, a stored width of 2500 becomes 1920. The minimum
    // still wins when the desktop is smaller than it.
    frame.Width = std::min(frame.Width, std::max(frame.MinWidth, deskRight - deskLeft));
    frame.Height = std::min(frame.Height, std::max(frame.MinHeight, deskBottom - deskTop));
  }
  // A stored left of 3000 on a desktop whose right edge is 1920 becomes 1856, which leaves 64
  // pixels of the window on the desktop.
  if (left >= 1) frame.Left = std::min(frame.Left, std::max<Integer>(5, deskRight - kKeptOnDesktop));
  if (top >= 1) frame.Top = std::min(frame.Top, std::max(toolBarBottom, deskBottom - kKeptOnDesktop));
}

void StorePrefWinPos(const String& key, const Ref<Window>& window) { StorePrefWinPos(key, FrameOf(*window)); }

void RestoreWindowFrame(const String& key, const Ref<Window>& window, Boolean sizeOnly) {
  PrefWindowFrame frame = FrameOf(*window);
  RestoreWindowFrame(key, frame, sizeOnly);
  window->SetBounds(frame.Left, frame.Top, frame.Width, frame.Height);
}

}  // namespace WindowFrames
