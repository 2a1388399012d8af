// The scroll bar an owner hands to a tree list (the list's MyScrollBar event). It
// scrolls the list by whole rows: its value is the list's first visible row and its
// maximum the list's MaxScroll. SetVals brings it in line with the list without
// echoing the change back through ValueChanged.
#pragma once

#include "services/DisposableObject.h"
#include "platform/gui/ScrollBar.h"

class TreeListView;

class TreeListScrollBar : public ScrollBar, public DisposableObject {
 public:
  TreeListScrollBar();

  // The list it scrolls (set by the list when it opens); nil after Dispose.
  TreeListView* list = nullptr;
  Integer lmax = 0;
  Integer lval = 0;
  Boolean IgnoreChanges = false;

  void Event_Open() override;
  void Event_ValueChanged() override;
  // Sets the maximum (never below 0) and the value; when the value changed the list is
  // scrolled to it and redrawn.
  void SetVals(Integer max, Integer value);
  void Dispose() override;
};
