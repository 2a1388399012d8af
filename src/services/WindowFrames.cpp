#include "services/WindowFrames.h"

#include <algorithm>

#include "services/Numbers.h"
#include "services/PreferenceStore.h"
#include "platform/gui/Window.h"

namespace WindowFrames {

Integer toolBarBottom = 86;

namespace {

constexpr const char* kWindowPositions = "windowpositions";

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
  if (width >= 1 && height >= 1) {
    frame.Width = Numbers::InNumericLimits(frame.MinWidth, width, frame.MaxWidth);
    frame.Height = Numbers::InNumericLimits(frame.MinHeight, height, frame.MaxHeight);
  }
}

void StorePrefWinPos(const String& key, const Ref<Window>& window) { StorePrefWinPos(key, FrameOf(*window)); }

void RestoreWindowFrame(const String& key, const Ref<Window>& window, Boolean sizeOnly) {
  PrefWindowFrame frame = FrameOf(*window);
  RestoreWindowFrame(key, frame, sizeOnly);
  window->SetBounds(frame.Left, frame.Top, frame.Width, frame.Height);
}

}  // namespace WindowFrames
