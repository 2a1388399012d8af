/*
 * A modal window for editing one long text, with a many-line field, an OK button and a Cancel
 * button, kept as a single instance in Single(). AskLargeString gets or makes that window, loads
 * the title and text, and shows it modally. Both buttons only hide the window, and Cancel first
 * sets Cancelled; hiding ends the modal run, after which the result is read. The window is then
 * closed and the slot cleared, so the next call builds a fresh one. Enter in the field pushes OK,
 * and each key press first goes through the hidden entity checkbox's key mapping.
 */
#include "widgets/WinEditLargeText.h"

#include "services/Disposal.h"
#include "platform/gui/Application.h"
#include "platform/gui/Fonts.h"
#include "widgets/WindowPlacement.h"

namespace {
// The one slot for the shared window, a function-local static created on the first call.
Ref<WinEditLargeText>& Single() {
  static Kept<WinEditLargeText> window;
  return window.handle;
}
}  // namespace

WinEditLargeText::WinEditLargeText() : Window(kFrameMovableModal, 300, 320) {
  SetVisible(false);
  SetResizable(true);
  SetMinSize(64, 64);
  SetMaxSize(32000, 32000);
  // Locked on all sides so the field grows with the window, while the buttons and the checkbox
  // below stay at the bottom-left corner.
  sourceField = Add(New<SourceField>(true), "efMain", 6, 6, 288, 261, Control::kLockAll);
  sourceField->SetScrollBarVertical(true);
  sourceField->SetBorder(true);
  sourceField->SetAcceptTabs(false);
  sourceField->SetTextFont("System");
  sourceField->onKeyDown = [this](const String& key) { return sourceField_KeyDown(key); };
  sourceField->onEnterKey = [this] { return sourceField_EnterKey(); };
  pbOK = Add(New<PushButton>("OK"), "pbOK", 6, 295, 69, 20, Control::kLockLeft | Control::kLockBottom);
  pbOK->SetDefault(true);
  pbOK->onAction = [this] { pbOK_Action(); };
  pbCancel =
      Add(New<PushButton>("Cancel"), "pbCancel", 85, 295, 69, 20, Control::kLockLeft | Control::kLockBottom);
  pbCancel->SetCancel(true);
  pbCancel->onAction = [this] { pbCancel_Action(); };
  // ckUseEntities is never shown but stays checked, so its MapKey still acts on the field's keys;
  // onMapFields names sourceField as the field it works on.
  ckUseEntities = Add(New<EntEquivEditControl>(), "ckUseEntities", 6, 271, 220, 16,
                      Control::kLockLeft | Control::kLockBottom);
  ckUseEntities->SetVisible(false);
  ckUseEntities->SetValue(true);
  ckUseEntities->SetTextFont(kSmallUiFont);
  ckUseEntities->onMapFields = [this](Array<Ref<EditField>>& fields) { fields.Append(sourceField); };
  ToolTipManager1 = New<ToolTipManager>();
}

Ref<WinEditLargeText> WinEditLargeText::Get() {
  Ref<WinEditLargeText>& w = Single();
  // A closed window cannot be reused, so a new one replaces it, and a new window starts with
  // Cancelled false.
  if (!w || w->IsClosed()) w = NewWindow<WinEditLargeText>();
  return w;
}

Boolean WinEditLargeText::AskLargeString(const String& title, const String& text, String& result) {
  Ref<WinEditLargeText> w = Get();
  w->Hide();
  w->SetTitle(title);
  w->sourceField->OpenWithText(text);
  w->sourceField->SetFocus();
  // Returns once a button hides the window; Cancelled tells whether that button was Cancel.
  w->ShowModal();
  const Boolean accepted = !w->Cancelled;
  if (accepted) result = w->sourceField->Text();
  w->Close();
  // Emptying the slot makes the next call build a new window, so a Cancelled of true never carries
  // over into the next question.
  Single() = nullptr;
  return accepted;
}

void WinEditLargeText::Event_Open() {
  WindowPlacement::PlaceWindow(Ref<Window>(this));
  ToolTipManager1->Init();
  ToolTipManager1->Activated = true;
}

void WinEditLargeText::Event_Moved() { WindowPlacement::PlaceWindowAsOld(Ref<Window>(this)); }

// Hands the window to Disposal and lets the close go on by answering false.
bool WinEditLargeText::Event_CancelClose(bool) {
  Disposal::DisposeWindow(this);
  return false;
}

// Each key goes to the hidden checkbox's MapKey together with the field, and its answer is
// returned to the field as whether the key was handled.
bool WinEditLargeText::sourceField_KeyDown(const String& key) { return ckUseEntities->MapKey(key, sourceField); }

// Enter acts as a click on OK, and answering true marks the key as handled.
bool WinEditLargeText::sourceField_EnterKey() {
  pbOK->Push();
  return true;
}

void WinEditLargeText::pbOK_Action() { Hide(); }

void WinEditLargeText::pbCancel_Action() {
  Cancelled = true;
  Hide();
}
