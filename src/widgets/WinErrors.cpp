/*
 * A floating, read-only message window shared through Single(): Get makes it on demand, while
 * Existing answers it only while it is open. ShowError, ShowSucess and ShowGeneralError all go
 * through ShowMainSub, which differ only in the kind of title. ShowMainSub applies the stored
 * position before the first showing, fills in the text and numbers the message in the title from a
 * global counter. It then fits the height to the text and moves the window beside the given
 * document when the two overlap. ErrorWinOpen follows the Open and Close events, closing stores
 * the position under kPrefKey, and a click left of the right-hand 16-pixel strip closes the
 * window.
 */
#include "widgets/WinErrors.h"

#include <algorithm>

#include "services/AppEditorModuleDispose.h"
#include "services/AppEditorModuleMessages.h"
#include "services/AppEditorModuleSetters.h"
#include "services/AppEditorModuleValues.h"
#include "services/AppEditorModuleWinPos.h"
#include "services/MainWindowList.h"
#include "platform/gui/Application.h"
#include "platform/runtime/StrComp.h"
#include "widgets/AskDialog.h"
#include "widgets/ScreenWindowModule.h"

// The name under which the window's position is stored and read back.
const char* const WinErrors::kPrefKey = "errors";
bool WinErrors::ErrorWinOpen = false;

namespace {

Ref<WinErrors>& Single() {
  static Kept<WinErrors> window;
  return window.handle;
}

}  // namespace

WinErrors::WinErrors() : Window(kFrameFloating, 361, 87) {
  SetEscapeCloses(true);
  SetVisible(false);
  SetResizable(true);
  SetMinSize(359, 64);
  SetMaxSize(1200, 2000);
  Window::SetTitle(AppEditorModule::kTitleSourceError);
  SetBackColor(RGB(183, 183, 183));
  MainMsg = Add(New<CProgrammerField>(true), "MainMsg", -1, -1, 363, 79, Control::kLockAll);
  MainMsg->SetReadOnly(true);
  MainMsg->SetScrollBarVertical(true);
  MainMsg->SetBorder(true);
  MainMsg->SetTextFont("Geneva");
  MainMsg->SetTextSize(10);
}

Ref<WinErrors> WinErrors::Get() {
  Ref<WinErrors>& w = Single();
  if (!w || w->IsClosed()) w = NewWindow<WinErrors>();
  return w;
}

Ref<WinErrors> WinErrors::Existing() {
  Ref<WinErrors>& w = Single();
  return w && !w->IsClosed() ? w : nullptr;
}

void WinErrors::ShowError(const Ref<Window>& window, const String& text) {
  ShowMainSub(window, AppEditorModule::kTitleSourceError, text);
}

void WinErrors::ShowSucess(const Ref<Window>& window, const String& text) {
  ShowMainSub(window, AppEditorModule::kTitleMessage, text);
}

void WinErrors::ShowGeneralError(const Ref<Window>& window, const String& text) {
  ShowMainSub(window, AppEditorModule::kTitleGeneralError, text);
}

void WinErrors::ShowMainSub(const Ref<Window>& window, const String& kind, const String& text) {
  // Holds the window by reference for the whole call, for the calls below that take a Ref.
  Ref<WinErrors> keep(this);
  // The stored position is applied only before the first showing; later messages leave the window
  // where the user put it.
  if (!Shown) AppEditorModule::SetPrefWinPos(kPrefKey, keep, false);
  AppEditorModule::SetControlText(MainMsg, text);
  // The shared counter is raised before use, so each message gets its own number, e.g. the third
  // message shows "kind (3)" in the title.
  ++AppEditorModule::ErrorWinMsgCount;
  SetTitle(kind + " (" + AppEditorModule::IntStr(AppEditorModule::ErrorWinMsgCount) + ")");
  // The text is measured at the field's width less 16 pixels, the same right-hand strip that
  // Event_MouseDown leaves out.
  const Integer h =
      AskDialog::FindTextHeight(text, MainMsg->Width() - 16, MainMsg->TextFont(), MainMsg->TextSize());
  Ref<DisplayScreen> screen = Screen(0);
  // Without screen 0, a screen height of 768 is assumed.
  const Integer screenHeight = screen ? screen->Height() : 768;
  // Text 100 pixels high gives a window 129 pixels high, and on a 768-pixel screen the height
  // stops at 739.
  SetHeight(std::min<Integer>(h + 29, screenHeight - 29));
  // Never over the document whose verdict it shows (and whose culprit is selected).
  if (window && window.Get() != this && window->Visible() && ScreenWindowModule::Overlaps(*this, *window))
    ScreenWindowModule::PlaceBeside(*this, *window, true);
  MainWindowList::ExpandAndShowWindow(keep);
  // Records that the window has been shown, and for which document.
  Shown = true;
  ShownFor = window.Get();
}

// Sets the frame's title only when StrComp finds it differs from the current one, so repeating the
// same title does not set it again.
void WinErrors::SetTitle(const String& title) {
  if (StrComp(title, Title(), 1) != 0) Window::SetTitle(title);
}

void WinErrors::Event_Open() {
  // Detaches the window from any parent before marking the error window as open.
  AppEditorModule::UnParent(Ref<Window>(this));
  ErrorWinOpen = true;
}

void WinErrors::Event_Close() { ErrorWinOpen = false; }

// Disposes of the window, stores its position under kPrefKey, and lets the close go on by
// answering false.
bool WinErrors::Event_CancelClose(bool) {
  AppEditorModule::DisposeWindow(this);
  AppEditorModule::StorePrefWinPos(kPrefKey, Ref<Window>(this));
  return false;
}

void WinErrors::Event_Moved() { ScreenWindowModule::PlaceWindowAsOld(Ref<Window>(this)); }

// Paints the background in the window's fill colour by way of AppEditorModule.
void WinErrors::Event_Paint(const Ref<Graphics>&) {
  AppEditorModule::SetWinBackColorToFillColor(Ref<Window>(this));
}

// Only a press left of the window's last 16 pixels counts (true); Event_MouseUp then closes the
// window on release.
bool WinErrors::Event_MouseDown(Integer x, Integer) { return x <= Width() - 16; }

void WinErrors::Event_MouseUp(Integer, Integer) { Close(); }
