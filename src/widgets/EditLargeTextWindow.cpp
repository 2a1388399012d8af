/*
 * Shows one modal, resizable dialog for editing a long text and returns the edited text only when
 * it is accepted. AskLargeString gets a window through Get, fills the field, and blocks in
 * ShowModal until OK, Enter or Cancel hides the window; Cancel also sets Cancelled. The window is
 * then closed and the kept handle cleared, so each call builds a fresh window. Keys typed in the
 * field pass through the hidden entity control's key mapping.
 */
#include "widgets/EditLargeTextWindow.h"

#include "services/Disposal.h"
#include "platform/gui/Application.h"
#include "platform/gui/Fonts.h"
#include "widgets/WindowPlacement.h"

namespace {
Ref<EditLargeTextWindow>& Single() {
  // Get makes a new window whenever this handle is empty or its window has closed.
  static Kept<EditLargeTextWindow> window;
  return window.handle;
}
}  // namespace

EditLargeTextWindow::EditLargeTextWindow() : Window(kFrameMovableModal, 300, 320) {
  SetVisible(false);
  SetResizable(true);
  SetMinSize(64, 64);
  SetMaxSize(32000, 32000);
  sourceField = Add(New<SourceField>(true), "sourceField", 6, 6, 288, 261, Control::kLockAll);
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
  // The control stays hidden, but its key mapping still applies to sourceField through onMapFields
  // and MapKey.
  ckUseEntities = Add(New<EntEquivEditControl>(), "ckUseEntities", 6, 271, 220, 16,
                      Control::kLockLeft | Control::kLockBottom);
  ckUseEntities->SetVisible(false);
  ckUseEntities->SetValue(true);
  ckUseEntities->SetTextFont(kSmallUiFont);
  ckUseEntities->onMapFields = [this](Array<Ref<EditField>>& fields) { fields.Append(sourceField); };
  ToolTipManager1 = New<ToolTipManager>();
}

Ref<EditLargeTextWindow> EditLargeTextWindow::Get() {
  Ref<EditLargeTextWindow>& w = Single();
  if (!w || w->IsClosed()) w = NewWindow<EditLargeTextWindow>();
  return w;
}

Boolean EditLargeTextWindow::AskLargeString(const String& title, const String& text, String& result) {
  Ref<EditLargeTextWindow> w = Get();
  w->Hide();
  w->SetTitle(title);
  w->sourceField->OpenWithText(text);
  w->sourceField->SetFocus();
  w->ShowModal();
  // Cancelled is set only by Cancel. Because the handle is cleared below, each call gets a new
  // window and an earlier Cancel cannot carry over.
  const Boolean accepted = !w->Cancelled;
  if (accepted) result = w->sourceField->Text();
  w->Close();
  Single() = nullptr;
  return accepted;
}

void EditLargeTextWindow::Event_Open() {
  WindowPlacement::PlaceWindow(Ref<Window>(this));
  ToolTipManager1->Init();
  ToolTipManager1->Activated = true;
}

void EditLargeTextWindow::Event_Moved() { WindowPlacement::PlaceWindowAsOld(Ref<Window>(this)); }

bool EditLargeTextWindow::Event_CancelClose(bool) {
  Disposal::DisposeWindow(this);
  return false;
}

bool EditLargeTextWindow::sourceField_KeyDown(const String& key) { return ckUseEntities->MapKey(key, sourceField); }

bool EditLargeTextWindow::sourceField_EnterKey() {
  // Enter pushes OK, so it ends the dialog in the same way.
  pbOK->Push();
  return true;
}

void EditLargeTextWindow::pbOK_Action() { Hide(); }

void EditLargeTextWindow::pbCancel_Action() {
  Cancelled = true;
  Hide();
}
