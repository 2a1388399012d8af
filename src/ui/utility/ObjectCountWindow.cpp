/*
 * Builds the diagnostics window and wires its controls to the snapshot logic. Each Update click,
 * timer tick or change of the combine box makes a new ObjectCountData and writes it to the upper
 * list. Freeze keeps the current snapshot and adds its summary as a row of the lower list; those
 * rows stay paired index by index with Saved. Compare takes a fresh snapshot and shows how it
 * differs from the selected frozen one.
 */
#include "ui/utility/ObjectCountWindow.h"

#include "platform/gui/Fonts.h"

ObjectCountWindow::ObjectCountWindow() : Window(kFrameFloating, 307, 378) {
  SetTitle("Runtime Object Info");
  SetResizable(true);
  SetMinSize(64, 64);
  SetMaxSize(32000, 32000);
  SetBackColor(RGB(204, 204, 204));
  SetVisible(true);
  auto font = [](const Ref<Control>& c, Integer size) {
    c->SetTextFont(kSmallUiFont);
    c->SetTextSize(size);
  };
  // Four columns, filled by ObjectCountData: count, class, identifier and reference count. Only
  // the first three widths are given.
  treeView = Add(New<ListBox>(), "treeView", -1, 76, 309, 210, Control::kLockAll);
  treeView->SetColumnCount(4);
  treeView->SetHasHeading(true);
  treeView->SetHeading(0, "Count");
  treeView->SetHeading(1, "Class");
  treeView->SetHeading(2, "Identifier");
  treeView->SetHeading(3, "RefCount");
  treeView->SetColumnWidths("45,100,100");
  font(treeView, 10);
  stObjCount = Add(New<StaticText>("Objects"), "stObjCount", 6, 7, 155, 16, 0);
  font(stObjCount, 9);
  // Starts off. UseTimerCheckbox switches it to repeat every 1000 ms.
  Timer1 = Add(New<Timer>(), "Timer1");
  Timer1->SetPeriod(1000);
  Timer1->SetMode(Timer::kModeOff);
  stMemUsed = Add(New<StaticText>("MemUsed:"), "stMemUsed", 176, 7, 124, 16, 0);
  stMemUsed->SetTextAlign(2);
  font(stMemUsed, 9);
  UpdateButton = Add(New<PushButton>("Update"), "UpdateButton", 3, 355, 59, 20, 0);
  font(UpdateButton, 9);
  CombineCheckbox = Add(New<CheckBox>("Combine Like Classes"), "CombineCheckbox", 6, 33, 124, 20, 0);
  // Starts checked, so snapshots are combined by class until the box is unchecked.
  CombineCheckbox->SetValue(true);
  font(CombineCheckbox, 10);
  UseTimerCheckbox = Add(New<CheckBox>("Update With Timer"), "UseTimerCheckbox", 6, 53, 124, 20, 0);
  font(UseTimerCheckbox, 10);
  stFreeMem = Add(New<StaticText>("FreeMem:"), "stFreeMem", 176, 25, 124, 16, 0);
  stFreeMem->SetTextAlign(2);
  font(stFreeMem, 9);
  btFreeze = Add(New<PushButton>("Freeze"), "btFreeze", 3, 289, 59, 20, 0);
  font(btFreeze, 9);
  btCompare = Add(New<PushButton>("Compare"), "btCompare", 3, 312, 59, 20, 0);
  // Stays disabled until a frozen row is selected (see lbFreeze_Change).
  btCompare->SetEnabled(false);
  font(btCompare, 9);
  lbFreeze = Add(New<ListBox>(), "lbFreeze", 68, 289, 225, 90, Control::kLockRight | Control::kLockBottom);
  font(lbFreeze, 9);

  // Bound once every property is set, so that the initial values set nothing off.
  Timer1->onAction = [this] { Timer1_Action(); };
  UpdateButton->onAction = [this] { UpdateButton_Action(); };
  CombineCheckbox->onAction = [this] { CombineCheckbox_Action(); };
  UseTimerCheckbox->onAction = [this] { UseTimerCheckbox_Action(); };
  btFreeze->onAction = [this] { btFreeze_Action(); };
  btCompare->onAction = [this] { btCompare_Action(); };
  lbFreeze->onKeyDown = [this](const String& key) { return lbFreeze_KeyDown(key); };
  lbFreeze->onChange = [this] { lbFreeze_Change(); };
}

void ObjectCountWindow::Timer1_Action() { UpdateListbox(); }
void ObjectCountWindow::UpdateButton_Action() { UpdateListbox(); }
void ObjectCountWindow::CombineCheckbox_Action() { UpdateListbox(); }

// While the timer runs, the Update button is disabled, because the timer takes the snapshots.
void ObjectCountWindow::UseTimerCheckbox_Action() {
  const bool timed = UseTimerCheckbox->Value();
  UpdateButton->SetEnabled(!timed);
  Timer1->SetMode(timed ? Timer::kModeMultiple : Timer::kModeOff);
}

void ObjectCountWindow::btFreeze_Action() {
  // Nothing to keep before the first snapshot; the rows and Saved stay paired.
  if (!CurrData) return;
  // Keeps the Ref itself. GetCurrData always puts a new object in CurrData, so this frozen
  // snapshot is not changed later.
  Saved.Append(CurrData);
  lbFreeze->AddRow(CurrData->Summarise());
}

void ObjectCountWindow::btCompare_Action() {
  const Integer i = lbFreeze->ListIndex();
  if (i < 0) return;
  // Stops the timed updates, so that the next tick cannot overwrite the comparison in the list.
  UseTimerCheckbox->SetValue(false);
  // SetValue raises Action only on a change; the timer must be off either way.
  UseTimerCheckbox_Action();
  // Takes a fresh snapshot with the current combine setting; it also becomes CurrData.
  GetCurrData();
  Saved[i]->WriteComparisonToWin(CurrData, *this);
}

bool ObjectCountWindow::lbFreeze_KeyDown(const String& key) {
  const Integer i = lbFreeze->ListIndex();
  // Backspace or Delete removes the selected frozen snapshot and its row together, keeping Saved
  // and the rows aligned.
  if ((key == "\x08" || key == "\x7f") && i >= 0) {
    Saved.Remove(i);
    lbFreeze->RemoveRow(i);
  }
  return false;
}

void ObjectCountWindow::lbFreeze_Change() { btCompare->SetEnabled(lbFreeze->ListIndex() >= 0); }

// The list of frozen snapshots starts empty each time the window opens.
void ObjectCountWindow::Event_Open() { Saved.Clear(); }

void ObjectCountWindow::UpdateListbox() {
  GetCurrData();
  CurrData->WriteToWin(*this);
}

// Each call makes a new object rather than refilling the old one, which is what keeps frozen
// snapshots intact.
void ObjectCountWindow::GetCurrData() {
  CurrData = New<ObjectCountData>();
  CurrData->Collect(CombineCheckbox->Value());
}
