/*
 * Keeps one floating message window, made on demand through Get and remade after it closes.
 * ShowMainSub puts the text in a read-only field, counts the message in the title, and fits the
 * height to the text. It places the window beside the document it concerns and shows it without
 * taking the keyboard. Its frame is restored from the preferences before the first message and
 * stored again when it closes. ErrorWinOpen follows the open and close events.
 */
#include "widgets/MessageWindow.h"

#include <algorithm>

#include "services/Disposal.h"
#include "services/Messages.h"
#include "services/ControlSetters.h"
#include "services/Numbers.h"
#include "services/WindowFrames.h"
#include "platform/gui/Application.h"
#include "platform/gui/Fonts.h"
#include "platform/runtime/StrComp.h"
#include "widgets/AskDialog.h"
#include "widgets/WindowPlacement.h"

const char* const MessageWindow::kPrefKey = "errors";
bool MessageWindow::ErrorWinOpen = false;

namespace {

Ref<MessageWindow>& Single() {
  // The Kept holder keeps the single window alive between calls. Get replaces it once the window
  // has closed.
  static Kept<MessageWindow> window;
  return window.handle;
}

}  // namespace

MessageWindow::MessageWindow() : Window(kFrameFloating, 361, 87) {
  SetEscapeCloses(true);
  SetVisible(false);
  SetResizable(true);
  SetMinSize(359, 64);
  SetMaxSize(1200, 2000);
  Window::SetTitle(Messages::kTitleSourceError);
  SetBackColor(RGB(183, 183, 183));
  MainMsg = Add(New<SourceField>(true), "MainMsg", -1, -1, 363, 79, Control::kLockAll);
  MainMsg->SetReadOnly(true);
  MainMsg->SetScrollBarVertical(true);
  MainMsg->SetBorder(true);
  MainMsg->SetTextFont(kSmallUiFont);
  MainMsg->SetTextSize(10);
}

Ref<MessageWindow> MessageWindow::Get() {
  Ref<MessageWindow>& w = Single();
  if (!w || w->IsClosed()) w = NewWindow<MessageWindow>();
  return w;
}

Ref<MessageWindow> MessageWindow::Existing() {
  Ref<MessageWindow>& w = Single();
  return w && !w->IsClosed() ? w : nullptr;
}

void MessageWindow::ShowError(const Ref<Window>& window, const String& text) {
  ShowMainSub(window, Messages::kTitleSourceError, text);
}

void MessageWindow::ShowSuccess(const Ref<Window>& window, const String& text) {
  ShowMainSub(window, Messages::kTitleMessage, text);
}

void MessageWindow::ShowGeneralError(const Ref<Window>& window, const String& text) {
  ShowMainSub(window, Messages::kTitleGeneralError, text);
}

void MessageWindow::ShowMainSub(const Ref<Window>& window, const String& kind, const String& text) {
  // Holds a reference to this window for the rest of the call.
  Ref<MessageWindow> keep(this);
  // The stored frame is applied only before the first message, so a later message keeps the window
  // where it is.
  if (!Shown) WindowFrames::RestoreWindowFrame(kPrefKey, keep, false);
  ControlSetters::SetControlText(MainMsg, text);
  ++Messages::ErrorWinMsgCount;
  // The counter is global, so the number keeps rising across all kinds. For example, the third
  // message is titled "<kind> (3)".
  SetTitle(kind + " (" + Numbers::IntStr(Messages::ErrorWinMsgCount) + ")");
  const Integer h =
      AskDialog::FindTextHeight(text, MainMsg->Width() - 16, MainMsg->TextFont(), MainMsg->TextSize());
  Ref<DisplayScreen> screen = Screen(0);
  const Integer screenHeight = screen ? screen->Height() : 768;
  // The window is 29 pixels taller than the text and at most 29 pixels short of the screen height.
  // For example, a 40-pixel text gives 69. With no screen, a height of 768 is assumed.
  SetHeight(std::min<Integer>(h + 29, screenHeight - 29));
  // Never over the document whose verdict it shows (and whose culprit is selected).
  if (window && window.Get() != this && window->Visible() && WindowPlacement::Overlaps(*this, *window))
    WindowPlacement::PlaceBeside(*this, *window, true);
  // A floating window: it shows the verdict beside the document and leaves the keyboard where
  // the person types (keys typed just after Validate still reach the text). A click brings it
  // forward; Escape closes it, from the document as from itself.
  ShowWithoutActivating();
  Shown = true;
  ShownFor = window.Get();
}

void MessageWindow::SetTitle(const String& title) {
  if (StrComp(title, Title(), 1) != 0) Window::SetTitle(title);
}

void MessageWindow::Event_Open() {
  ControlSetters::UnParent(Ref<Window>(this));
  ErrorWinOpen = true;
}

void MessageWindow::Event_Close() { ErrorWinOpen = false; }

bool MessageWindow::Event_CancelClose(bool) {
  Disposal::DisposeWindow(this);
  WindowFrames::StorePrefWinPos(kPrefKey, Ref<Window>(this));
  // Answering false lets the close go ahead after the frame is stored.
  return false;
}

void MessageWindow::Event_Moved() { WindowPlacement::PlaceWindowAsOld(Ref<Window>(this)); }

void MessageWindow::Event_Paint(const Ref<Graphics>&) {
  ControlSetters::SetWinBackColorToFillColor(Ref<Window>(this));
}

// Only a press left of the rightmost 16 pixels is claimed, so only such a press leads to
// Event_MouseUp, which closes the window.
bool MessageWindow::Event_MouseDown(Integer x, Integer) { return x <= Width() - 16; }

void MessageWindow::Event_MouseUp(Integer, Integer) { Close(); }
