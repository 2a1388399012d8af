/*
 * Event_Change passes the change on only while IgnoreChange is off. SilentChoose sets that flag
 * around SetListIndex and then restores the earlier value. Choose follows it with exactly one
 * RaiseChange.
 */
#include "widgets/QuietPopup.h"

#include "platform/runtime/StrComp.h"

void QuietPopup::Event_Change() {
  if (!IgnoreChange) RaiseChange();
}

void QuietPopup::RaiseChange() { PopupMenu::Event_Change(); }

Integer QuietPopup::ItemNum(const String& text) const {
  // The search runs backwards, so with duplicate texts the last one wins.
  for (Integer i = ListCount() - 1; i >= 0; --i)
    if (StrComp(List(i), text, 1) == 0) return i;
  return -1;
}

void QuietPopup::Choose(Integer index) {
  if (index == ListIndex()) return;
  SilentChoose(index);
  RaiseChange();
}

void QuietPopup::SelItem(const String& text) { SetListIndex(ItemNum(text)); }

void QuietPopup::SilentChoose(Integer index) {
  const bool kept = IgnoreChange;
  IgnoreChange = true;
  SetListIndex(index);
  IgnoreChange = kept;
}
