/*
 * lmax and lval mirror the bar's maximum and value, so SetVals touches the bar only when they
 * differ. A value change raised by the bar scrolls and redraws the list unless IgnoreChanges is
 * set. SetVals sets that flag through a FlagScope while it moves the bar itself, then scrolls the
 * list directly.
 */
#include "widgets/TreeListScrollBar.h"

#include "widgets/FlagScope.h"
#include "widgets/TreeListView.h"

TreeListScrollBar::TreeListScrollBar() {
  SetMinimum(0);
  SetLineStep(1);
  SetLiveScroll(true);
}

void TreeListScrollBar::Event_Open() {
  SetMinimum(0);
  lmax = Maximum();
  lval = Value();
  ScrollBar::Event_Open();
}

void TreeListScrollBar::Event_ValueChanged() {
  lval = Value();
  if (!IgnoreChanges && list) {
    // The Ref holds the list while it scrolls and redraws.
    Ref<TreeListView> keep(list);
    list->SetScrollPos(lval);
    list->CustomRefresh();
  }
  ScrollBar::Event_ValueChanged();
}

void TreeListScrollBar::SetVals(Integer max, Integer value) {
  FlagScope ignoring(IgnoreChanges);
  if (max != lmax) {
    lmax = max < 0 ? 0 : max;
    SetMaximum(lmax);
  }
  if (value != lval) {
    lval = value;
    SetValue(value);
    // Without a list only the maximum and the value are set.
    if (!list) return;
    Ref<TreeListView> keep(list);
    list->SetScrollPos(value);
    list->CustomRefresh();
  }
}

void TreeListScrollBar::Dispose() { list = nullptr; }
