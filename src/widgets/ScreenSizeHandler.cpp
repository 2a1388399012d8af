/*
 * Check compares the main screen's size with the size stored at the last check, and re-places the
 * windows when it differs.
 */
#include "widgets/ScreenSizeHandler.h"

#include "widgets/WindowPlacement.h"

void ScreenSizeHandler::Event_Action() { Check(); }

void ScreenSizeHandler::Check() {
  if (Busy) return;
  Busy = true;
  // Done clears Busy on every way out, including the early return. A Check entered while one is
  // running returns at once.
  struct Done {
    bool& busy;
    ~Done() { busy = false; }
  } done{Busy};
  Ref<DisplayScreen> screen = WindowPlacement::MainScreen();
  if (!screen) return;
  if (Height == 0 || Width == 0) {
    Height = screen->Height();
    Width = screen->Width();
  } else if (screen->Width() != Width || screen->Height() != Height) {
    WindowPlacement::PlaceAllWindows();
    Height = screen->Height();
    Width = screen->Width();
  }
}
