// The tree list's mouse: the press / drag / release state machine (plain, Shift and
// Command selection, the triangle toggle, the list's own double click, the contextual
// menu by right click or by holding still, the internal drag with its drop position and
// depth, the drag out as a real drag item), the wheel, and the selection operations
// behind them and the arrow keys.
//
// Gestures are timed in ticks from the press, read from the list's input object.
#include <cmath>

#include "services/DragAndDrop.h"
#include "services/Numbers.h"
#include "platform/runtime/RuntimeHost.h"
#include "widgets/Controls.h"
#include "widgets/FlagScope.h"
#include "widgets/TreeListView.h"
#include "xml/XmlText.h"

namespace {

// Ticks after the press before a drag may start, before holding still opens the
// contextual menu, and within which a second press is a double click.
constexpr Integer kDragDelay = 15;
constexpr Integer kHoldDelay = 60;
constexpr Integer kDoubleClickDelay = 20;
// The triangle zone's right edge, the hold-still square's half side, the margin beyond
// which a drag leaves the list, and the rows an autoscroll step moves.
constexpr Integer kTriangleZone = 21;
constexpr Integer kHoldRange = 2;
constexpr Integer kDragOutMargin = 20;
constexpr Integer kAutoScrollRows = 2;

}  // namespace

// ---- Press ----

bool TreeListView::Event_MouseDown(Integer x, Integer y) {
  pointerX_ = x;
  if (LockUpdate > 0) {
    ::Beep();
    return false;
  }
  try {
    DragAndDrop::DragFrom = nullptr;
    pCanDrag = pDragStarted = pIsFakeDrag = false;
    pTriRowClicked = pDraggedRowFrom = pDraggedRow = -1;
    pMouseDownX = x;
    pMouseDownY = y;
    pCanCMMByHoldStill = true;
    holdMenuOpened_ = false;

    const Integer row = RowAtPos(y);
    const Integer oldAnchor = pFirstShiftRowDown;
    pFirstShiftRowDown = row;
    const Integer top = ListIndex();
    const Double prev = LastClickTime;
    LastClickTime = input_->Ticks();

    PlayNoUpSound = row > uBoundRows && top == -1;
    if (!PlayNoUpSound) Controls::PlayThemeSound(Controls::kSoundPress);

    if (row == -1 || row > uBoundRows) {
      TreeListLock lock(*this);
      SetAllSelected(false);
      lock.UnlockAndCallChange();
      pSuckMouseEvent = true;
      if (input_->IsContextualClick()) RaiseMenu(row);
      return true;
    }
    pSuckMouseEvent = false;

    if (x < kTriangleZone && RowTriangle[row]) {
      pTriRowClicked = row;
      return true;
    }

    bool keepAnchor = false;
    if (IsSelMulti) {
      pSelShift = input_->ShiftKey();
      pSelCommand = input_->CommandKey() && !pSelShift;
      keepAnchor = pSelShift && top >= 0;
      if (keepAnchor) pFirstShiftRowDown = oldAnchor;
    }

    if (pSelected[row] && prev > input_->Ticks() - kDoubleClickDelay) {
      pSuckMouseEvent = true;
      Event_ListDoubleClick();
      return true;
    }

    TreeListLock lock(*this);
    if (IsSelMulti && (pSelCommand || pSelShift)) {
      if (keepAnchor)
        pSelShiftTo(row);
      else
        pSelMode = !pSelected[row];
      Event_ClickedOnDiffRow();
    } else {
      if (row == top)
        Event_ClickedOnSameRow();
      else
        Event_ClickedOnDiffRow();
      // A press on a selected row keeps the whole selection, so that it can be dragged.
      if (!pSelected[row]) SetAllSelected(false);
      pSelMode = true;
    }
    pSelDragOnRow(row);
    LastClickTime = input_->Ticks();

    if (!IsLocked) {
      if (input_->IsContextualClick()) {
        lock.UnlockAndCallChange();
        pSuckMouseEvent = true;
        RaiseMenu(row);
        return true;
      }
      pCanDrag = pSelected[row];
      if (pCanDrag) {
        pDraggedRowFrom = row;
        pDragDepth = GetDragDepth();
        pDraggedScrollPosition = ScrollPosition;
      }
    }
    // Draws; the press's Change waits for the release.
    lock.Unlock();
    return true;
  } catch (const std::exception& e) {
    XmlText::XMLMsgException(e, "exception in ituneslist: MouseDown");
    return false;
  }
}

// ---- Drag ----

void TreeListView::RaiseMenu(Integer row) {
  Event_CMMDown(row);
  // A contextual menu is modal and takes the release; the press ends here.
  CancelPress();
}

void TreeListView::OpenHoldMenu(Integer row) {
  holdMenuOpened_ = true;
  VisualUnlockAndCallChange();
  pSuckMouseEvent = true;
  RaiseMenu(row);
}

void TreeListView::Event_MouseDrag(Integer x, Integer y) {
  pointerX_ = x;
  try {
    if (pCanCMMByHoldStill && !(Numbers::InRangeOfCenter(x, pMouseDownX, kHoldRange) &&
                                Numbers::InRangeOfCenter(y, pMouseDownY, kHoldRange)))
      pCanCMMByHoldStill = false;
    const Integer now = input_->Ticks();
    // The menu opens once per press, however long the button stays down after it.
    const bool hold = pCanCMMByHoldStill && !holdMenuOpened_ && LastClickTime < now - kHoldDelay;
    bool refresh = false;

    if (pSuckMouseEvent) {
      if (hold) return OpenHoldMenu(RowAtPos(y));
    } else {
      if (IsLocked) return;
      const UInt64 passes = passes_;
      if (y < RowHeight && ScrollPosition > 0) {
        SetScrollPos(ScrollPosition - kAutoScrollRows);
        refresh = passes_ == passes;
      } else if (y > Height() && ScrollPosition < uBoundRows) {
        SetScrollPos(ScrollPosition + kAutoScrollRows);
        refresh = passes_ == passes;
      }
    }

    const Integer row = RowAtPos(y);
    if (pSelCommand || pSelShift) {
      // After a Shift or Command press on a row the pointer sweeps the selection: Shift
      // stretches the range from the anchor, Command paints the pressed row's new state.
      if (IsSelMulti && !pSuckMouseEvent && pTriRowClicked < 0 && row >= 0 && row <= uBoundRows) {
        if (pSelShift) {
          pSelShiftTo(row);
          refresh = true;
        } else {
          pSelDragOnRow(row);
        }
      }
    } else if (hold) {
      return OpenHoldMenu(row);
    } else if (pDragStarted || (pCanDrag && LastClickTime < now - kDragDelay && !pCanCMMByHoldStill)) {
      if (!pDragStarted) {
        pDragStarted = true;
        pCanCMMByHoldStill = false;
        Controls::StartDragSound();
      }
      if (x < -kDragOutMargin || x > Width() + kDragOutMargin || y > Height() + kDragOutMargin ||
          y < -kDragOutMargin) {
        Ref<DragItem> item = NewDragItem(
            Left(), Top() + (pDraggedRowFrom - pDraggedScrollPosition) * RowHeight, Width(), RowHeight);
        if (item && Event_DragRow(ListIndex(), item)) {
          DragAndDrop::DragFrom = this;
          pDragStarted = false;
          pIsFakeDrag = false;
          Controls::EndDragSound();
          CustomRefresh();
          item->Drag();
          // Dropped elsewhere than on a tree (a holder, another program, nowhere): a later
          // drop from outside must not pass for this one.
          if (DragAndDrop::DragFrom.Get() == this) DragAndDrop::DragFrom = nullptr;
          return;
        }
      }
      const bool oldInto = pDragIntoRow;
      pDragIntoRow = row >= 0 && row <= uBoundRows && InMiddleOfRow(y);
      const Integer target =
          pDragIntoRow ? row : RowAtPos(static_cast<Integer>(std::floor(y - RowHeight / 2.0)));
      if (target != pDraggedRow || pDragIntoRow != oldInto) {
        pDraggedRow = target;
        refresh = true;
      }
      const Integer d = GetDragDepth();
      if (d != pDragDepth) {
        pDragDepth = d;
        if (GetRowDepth(pDraggedRow + 1) < GetRowDepth(pDraggedRow)) refresh = true;
      }
    }
    if (refresh || pSuckMouseEvent) CustomRefresh();
  } catch (const std::exception& e) {
    XmlText::XMLMsgException(e, "Exception in iTunesList: MouseDrag");
  }
}

// ---- Release ----

void TreeListView::DeliverMove() {
  DragAndDrop::DragFrom = this;
  FlagScope fake(pIsFakeDrag);
  Event_ListDropObject(NewDragItem(1, 2, 3, 4));
}

void TreeListView::Event_MouseUp(Integer x, Integer y) {
  pointerX_ = x;
  try {
    if (!PlayNoUpSound) Controls::PlayThemeSound(Controls::kSoundRelease);
    if (!pSuckMouseEvent) {
      TryCallChange();
      if (pDragStarted && !IsLocked) {
        Controls::EndDragSound();
        pDragStarted = false;
        if (!pDragIntoRow && GetRowDepth(pDraggedRow + 1) < GetRowDepth(pDraggedRow)) {
          // The gap ends a branch: the drawing pass chose the depth.
          pDragIntoRow = pUNN;
          pDraggedRow = pUND;
          DeliverMove();
        } else if (pDraggedRow != pDraggedRowFrom) {
          DeliverMove();
        }
        CustomRefresh();
      } else if (pTriRowClicked >= 0 && pTriRowClicked <= uBoundRows && x < kTriangleZone &&
                 RowAtPos(y) == pTriRowClicked && RowTriangle[pTriRowClicked]) {
        SetExpanded(pTriRowClicked, !pExpanded[pTriRowClicked]);
        CustomRefresh();
      }
    }
  } catch (const std::exception& e) {
    XmlText::XMLMsgException(e, "exception in ituneslist: MouseUp");
  }
  pMouseDownX = 0;
}

// ---- Wheel, double click, drop ----

bool TreeListView::Event_MouseWheel(Integer x, Integer y, Integer deltaX, Integer deltaY) {
  (void)x;
  (void)y;
  (void)deltaX;
  const Integer old = ScrollPosition;
  const UInt64 passes = passes_;
  SetScrollPos(ScrollPosition + deltaY);
  // The scroll bar redraws the list when its value changes; without one, the wheel does.
  if (ScrollPosition != old && passes_ == passes) CustomRefresh();
  return true;
}

bool TreeListView::Event_ContextualMenuKey() {
  if (IsLocked) return false;
  RaiseMenu(ListIndex());
  return true;
}

bool TreeListView::KeyboardPlace(Integer& left, Integer& top, Integer& width, Integer& height) {
  const Integer row = RevListIndex();
  if (row < 0 || row < ScrollPosition || RowHeight <= 0) return false;
  top = (row - ScrollPosition) * RowHeight + 1;
  if (top + RowHeight > Height()) return false;
  left = 0;
  width = Width();
  height = RowHeight;
  return true;
}

// The list times double clicks itself, at the press.
void TreeListView::Event_DoubleClick(Integer x, Integer y) {
  (void)x;
  (void)y;
}

void TreeListView::Event_DropObject(const Ref<DragItem>& item, Integer action) {
  (void)action;
  Event_ListDropObject(item);
}

// ---- Positions ----

Integer TreeListView::RowAtPos(Integer y) {
  if (RowHeight <= 0) return -1;
  const Integer row =
      ScrollPosition + static_cast<Integer>(std::floor((y - 1) / static_cast<Double>(RowHeight)));
  return row < 0 ? -1 : row;
}

Boolean TreeListView::InMiddleOfRow(Integer y) {
  const Integer q = RowHeight / 4;
  const Integer row = RowAtPos(y);
  return RowAtPos(y - q) == row && RowAtPos(y + q) == row;
}

Integer TreeListView::GetDragDepth() { return static_cast<Integer>(std::lround((pointerX_ - 30) / 12.0)); }

// ---- Selection primitives ----

void TreeListView::pSelDragOnRow(Integer row) {
  if (row < 0 || row > uBoundRows || pSelected[row] == pSelMode) return;
  pSelected[row] = pSelMode;
  pSelChanged = true;
  if (LockUpdate == 0) DrawInto(Graphics());
}

void TreeListView::pSelShiftTo(Integer row) {
  try {
    const Integer lo = std::min(pFirstShiftRowDown, row), hi = std::max(pFirstShiftRowDown, row);
    if (lo < 0 || hi > pSelected.Ubound()) return;
    pSelMode = pSelected[pFirstShiftRowDown];
    for (Integer i = lo; i <= hi; ++i) pSelected[i] = pSelMode;
    pSelChanged = true;
  } catch (const std::exception& e) {
    XmlText::XMLMsgException(e, "exception in ituneslist: pSelShiftTo; " + Numbers::IntStr(row) + " to " +
                                    Numbers::IntStr(pFirstShiftRowDown));
  }
}

// ---- Keyboard move and contiguity ----

void TreeListView::MoveSelection(Integer delta) {
  try {
    if (uBoundRows < 0 && delta != 0) return;
    const Integer start = delta > 0 ? ListIndex() : RevListIndex();
    Integer target = start + delta;
    const bool control = input_->ControlKey();
    // With nothing selected there is no level to keep: the move is a plain one.
    if ((input_->OptionKey() || control) && start >= 0 && target >= 0 && target <= uBoundRows) {
      const Integer want = RowDepth[start] - (control ? 1 : 0);
      Integer t = target;
      target = start;
      for (; t >= 0 && t <= uBoundRows; t += delta) {
        if (RowDepth[t] == want) {
          target = t;
          break;
        }
        if (RowDepth[t] < want || delta == 0) break;
      }
    }
    if (target < 0) target = uBoundRows;
    if (target > uBoundRows) target = 0;

    TreeListLock lock(*this);
    if (!(input_->ShiftKey() || input_->CommandKey())) UnSelect();
    SetSelected(target, true);
    const Integer n = RowsInView();
    Integer pos = ScrollPosition;
    if (target < pos) pos = target;
    if (target > ScrollPosition + n - 1) pos = target - (n - 1);
    if (pos == ScrollPosition) {
      lock.UnlockAndCallChange();
    } else {
      SetScrollPos(pos);
      lock.UnlockAndCallChange();
      SetScrollVals();
    }
  } catch (const std::exception& e) {
    XmlText::XMLMsgException(e, "MoveSelection");
  }
}

Boolean TreeListView::SelectionIsContiguous(Integer& first, Integer& last) {
  last = ListIndex();
  first = last;
  if (last < 0) return true;
  const Integer d = RowDepth[last];
  bool gap = false;
  for (Integer r = last - 1; r >= 0; --r) {
    if (pSelected[r]) {
      if (gap) {
        first = -1;
        return false;
      }
    } else if (RowDepth[r] <= d && !gap) {
      first = r + 1;
      gap = true;
    }
  }
  if (!gap) first = 0;
  return true;
}
