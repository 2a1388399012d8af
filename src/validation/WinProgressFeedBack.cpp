/*
 * Keeps one fixed-size progress window: Get opens it on demand and reuses it while it is open,
 * Existing answers it or nil without opening one, and Msg replaces its upper text and redraws it.
 * Placement on open and on move goes through two hooks that do nothing while they are null.
 */
#include "validation/WinProgressFeedBack.h"

#include "platform/gui/Application.h"

namespace WinProgressFeedBackPlacement {
void (*PlaceWindow)(Window& window) = nullptr;
void (*PlaceWindowAsOld)(Window& window) = nullptr;
}  // namespace WinProgressFeedBackPlacement

namespace {
// The slot is a function-local static, so it exists from the first call on; Event_Close clears it
// again.
Ref<WinProgressFeedBack>& Instance() {
  static Kept<WinProgressFeedBack> window;
  return window.handle;
}
}  // namespace

WinProgressFeedBack::WinProgressFeedBack() : Window(Window::kFrameDocument, 320, 70) {
  SetMaximizeButton(false);
  SetTitle("Progress Feedback");
  SetResizable(false);
  StaticText1 = Add(New<StaticText>(), "StaticText1", 6, 3, 310, 40);
  StaticText1->SetMultiLine(true);
  StaticText1->SetTextFont("Monaco");
  cancelHint =
      Add(New<StaticText>("(Hold command-period, or escape key to cancel)."), "StaticText2", 6, 51, 310, 16);
  cancelHint->SetMultiLine(true);
  cancelHint->SetTextFont("Monaco");
}

void WinProgressFeedBack::Msg(const String& text) {
  StaticText1->SetText(text);
  StaticText1->Refresh();
}

Ref<WinProgressFeedBack> WinProgressFeedBack::Get() {
  Ref<WinProgressFeedBack>& w = Instance();
  // A slot still holding a closed window counts as empty, so a new window is made and shown in its
  // place.
  if (!w || w->IsClosed()) {
    w = New<WinProgressFeedBack>();
    w->Show();
  }
  return w;
}

Ref<WinProgressFeedBack> WinProgressFeedBack::Existing() {
  Ref<WinProgressFeedBack>& w = Instance();
  return w && !w->IsClosed() ? w : nullptr;
}

void WinProgressFeedBack::Event_Open() {
  if (WinProgressFeedBackPlacement::PlaceWindow) WinProgressFeedBackPlacement::PlaceWindow(*this);
}

void WinProgressFeedBack::Event_Close() {
  // Only the window held in the slot clears it, so closing an older window leaves a newer one
  // registered.
  if (Instance().Get() == this) Instance() = nullptr;
}

void WinProgressFeedBack::Event_Moved() {
  if (WinProgressFeedBackPlacement::PlaceWindowAsOld) WinProgressFeedBackPlacement::PlaceWindowAsOld(*this);
}
