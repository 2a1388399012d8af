#include "widgets/WinEditLargeText.h"

#include "services/Disposal.h"
#include "platform/gui/Application.h"

namespace {
Ref<WinEditLargeText>& Single() {
  static Kept<WinEditLargeText> window;
  return window.handle;
}
}  // namespace

WinEditLargeText::WinEditLargeText() : Window(kFrameMovableModal, 420, 300) {
  SetVisible(false);
  SetMinSize(240, 140);
  sourceField = Add(New<TextField>(true), "efMain", 8, 8, 404, 250, Control::kLockAll);
  sourceField->SetScrollBarVertical(true);
  pbOK = Add(New<PushButton>("OK"), "pbOK", 332, 268, 80, 24, Control::kLockRight | Control::kLockBottom);
  pbOK->SetDefault(true);
  pbOK->onAction = [this] { pbOK_Action(); };
  pbCancel = Add(New<PushButton>("Cancel"), "pbCancel", 242, 268, 80, 24,
                 Control::kLockRight | Control::kLockBottom);
  pbCancel->SetCancel(true);
  pbCancel->onAction = [this] { pbCancel_Action(); };
}

Ref<WinEditLargeText> WinEditLargeText::Get() {
  Ref<WinEditLargeText>& w = Single();
  if (!w || w->IsClosed()) w = NewWindow<WinEditLargeText>();
  return w;
}

Boolean WinEditLargeText::Edit(const String& title, const String& text, String& result) {
  Ref<WinEditLargeText> w = Get();
  w->Hide();
  w->SetTitle(title);
  w->sourceField->OpenWithText(text);
  w->sourceField->SetFocus();
  w->ShowModal();
  const Boolean confirmed = !w->Cancelled;
  if (confirmed) result = w->sourceField->Text();
  w->Close();
  Single() = nullptr;
  return confirmed;
}

void WinEditLargeText::pbOK_Action() { Hide(); }

void WinEditLargeText::pbCancel_Action() {
  Cancelled = true;
  Hide();
}

bool WinEditLargeText::Event_CancelClose(bool) {
  Disposal::DisposeWindow(this);
  return false;
}
