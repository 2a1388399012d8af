// The diagnostics window "Runtime Object Info": lists the program's live objects (a count,
// a class, an identifier and a reference count per entry), the number of objects, the
// memory in use and the free memory. Update takes a snapshot, a one-second timer can take
// them instead, Freeze keeps the current snapshot in the lower list and Compare shows how
// the present differs from a frozen one. While one is open, document windows opened show
// their debug controls.
#pragma once

#include "platform/gui/Buttons.h"
#include "platform/gui/ListBox.h"
#include "platform/gui/StaticText.h"
#include "platform/gui/Timer.h"
#include "platform/gui/Window.h"
#include "platform/runtime/Array.h"
#include "ui/utility/ObjectCountData.h"

class ObjectCountWindow : public Window {
 public:
  ObjectCountWindow();

  // The latest snapshot (nil until the first update) and the frozen ones, row by row of
  // lbFreeze.
  Ref<ObjectCountData> CurrData;
  Array<Ref<ObjectCountData>> Saved;

  Ref<ListBox> treeView;
  Ref<StaticText> stObjCount;
  Ref<Timer> Timer1;
  Ref<StaticText> stMemUsed;
  Ref<PushButton> UpdateButton;
  Ref<CheckBox> CombineCheckbox;
  Ref<CheckBox> UseTimerCheckbox;
  Ref<StaticText> stFreeMem;
  Ref<PushButton> btFreeze;
  Ref<PushButton> btCompare;
  Ref<ListBox> lbFreeze;

  void Timer1_Action();
  void UpdateButton_Action();
  void CombineCheckbox_Action();
  void UseTimerCheckbox_Action();
  void btFreeze_Action();
  void btCompare_Action();
  bool lbFreeze_KeyDown(const String& key);
  void lbFreeze_Change();
  void Event_Open() override;
  void UpdateListbox();
  void GetCurrData();
};
