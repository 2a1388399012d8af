// A popup menu whose change notification can be held back (IgnoreChange), with selection
// by item text and a choice that notifies only on a real change.
#pragma once

#include "platform/gui/PopupMenu.h"

class QuietPopup : public PopupMenu {
 public:
  // While true, changes are not passed on to the owner.
  bool IgnoreChange = false;

  // The popup's own notification: passed on as Change unless IgnoreChange is set.
  void Event_Change() override;
  // The last item whose text equals text, ignoring case; -1 when none.
  virtual Integer ItemNum(const String& text) const;
  // Selects the row and raises Change once, only when it is not selected already.
  virtual void Choose(Integer index);
  // Selects the item of that text (nothing when none has it), notifying as usual.
  virtual void SelItem(const String& text);
  // Selects the row without notifying; a caller's own hold on changes survives.
  virtual void SilentChoose(Integer index);

 protected:
  // Raises the owner's Change.
  virtual void RaiseChange();
};
