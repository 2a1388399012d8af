/*
 * Extends the pop-up menu with a flag that silences change events, which SilentChoose sets, and
 * with lookup of items by text.
 */
#include "widgets/BetterPopUp.h"

#include "platform/runtime/StrComp.h"

void BetterPopUp::Event_Change() {
  if (!IgnoreChange) RaiseChange();
}

void BetterPopUp::RaiseChange() { PopupMenu::Event_Change(); }

Integer BetterPopUp::ItemNum(const String& text) const {
  // Scans from the end, so the last matching item wins; the result is -1 when nothing matches.
  for (Integer i = ListCount() - 1; i >= 0; --i)
    if (StrComp(List(i), text, 1) == 0) return i;
  return -1;
}

void BetterPopUp::Choose(Integer index) {
  if (index == ListIndex()) return;
  SilentChoose(index);
  RaiseChange();
}

void BetterPopUp::SelItem(const String& text) { SetListIndex(ItemNum(text)); }

void BetterPopUp::SilentChoose(Integer index) {
  const bool kept = IgnoreChange;
  IgnoreChange = true;
  SetListIndex(index);
  IgnoreChange = kept;
}
