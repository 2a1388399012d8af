/*
 * Copies a window's position, size and size limits into a PrefWindowFrame so that the frame-based
 * preference routines can store it, or adjust it and have its position and size applied back to
 * the window.
 */
#include "services/AppEditorModuleWinPos.h"

#include "platform/gui/Window.h"

namespace AppEditorModule {

namespace {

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

void StorePrefWinPos(const String& key, const Ref<Window>& window) { StorePrefWinPos(key, FrameOf(*window)); }

void RestoreWindowFrame(const String& key, const Ref<Window>& window, Boolean sizeOnly) {
  // The frame starts from the window's current values, so any field the restore leaves alone keeps
  // the window as it is.
  PrefWindowFrame frame = FrameOf(*window);
  RestoreWindowFrame(key, frame, sizeOnly);
  window->SetBounds(frame.Left, frame.Top, frame.Width, frame.Height);
}

}  // namespace AppEditorModule
