// The tree list's rows, selection, expansion, redraw lock and lifecycle. Drawing is in
// TreeListViewDrawing.cpp, the mouse and the keyboard move in TreeListViewMouse.cpp.
#include "widgets/TreeListView.h"

#include "services/Disposal.h"
#include "services/DragAndDrop.h"
#include "services/Settings.h"
#include "xml/XmlText.h"

TreeListView::TreeListView()
    : Cell(rows_.Cell),
      RowPicture(rows_.RowPicture),
      RowDepth(rows_.RowDepth),
      RowTriangle(rows_.RowTriangle),
      RowTag(rows_.RowTag),
      pExpanded(rows_.pExpanded),
      pSelected(rows_.pSelected),
      input_(New<TreeListInput>()) {
  // A new list holds one blank row until it opens.
  rows_.Insert(0, String(), false);
  // uBoundRows is the last row's index, one less than the count; the constructor's blank row is
  // row 0.
  uBoundRows = 0;
  pDraggedRow = 0;
  pDraggedRowFrom = 0;
}

TreeListView::~TreeListView() {
  // The bar's back pointer is cleared only while it still names this list.
  if (scroll && scroll->list == this) scroll->list = nullptr;
}

// ---- Lifecycle ----

void TreeListView::Event_Open() {
  try {
    VisualLock();
    scroll = Event_MyScrollBar();
    scroll->list = this;
    UpdateFonts();
    pTriRowClicked = -1;
    pFirstShiftRowDown = -1;
    MaxCharLength = 500;
    // This drops the constructor's blank row, so uBoundRows is -1 before ListOpen's handler fills
    // the list.
    DeleteAllRows();
    Event_ListOpen();
  } catch (const std::exception& e) {
    // Exceptions from opening are reported, not passed on.
    XmlText::XMLMsgException(e, "exception in ituneslist: Open");
  }
}

void TreeListView::Event_Close() {
  // A drag still naming this list as its source loses it.
  if (DragAndDrop::DragFrom.Get() == this) DragAndDrop::DragFrom = nullptr;
  if (scroll && scroll->list == this) scroll->list = nullptr;
  scroll = nullptr;
  Event_ListClose();
}

void TreeListView::Dispose() {
  if (DragAndDrop::DragFrom.Get() == this) DragAndDrop::DragFrom = nullptr;
  DeleteAllRows();
  scroll = Disposal::DisposeProperty(scroll);
  MyToolTip = Disposal::DisposeProperty(MyToolTip);
  Event_DisposeEvent();
}

void TreeListView::AssertiTunesHealth(const String& text) { (void)text; }

void TreeListView::SetTipManager(const Ref<ToolTipManager>& manager) { MyToolTip = manager; }
void TreeListView::ClearTip() { MyToolTip = nullptr; }

// ---- Building rows ----

void TreeListView::AddRow(const String& text) { AddRowOrFolder(text, false); }
void TreeListView::AddFolder(const String& text) { AddRowOrFolder(text, true); }
void TreeListView::InsertRow(Integer row, const String& text) { InsertRowOrFolder(row, text, false); }
void TreeListView::InsertFolder(Integer row, const String& text) { InsertRowOrFolder(row, text, true); }

void TreeListView::AddRowOrFolder(const String& text, Boolean isFolder) {
  rows_.Insert(rows_.Count(), text, isFolder);
  uBoundRows += 1;
  SetScrollVals();
  // Unlocked, every added row draws at once. Under a TreeListLock, drawing waits for the last
  // unlock.
  if (LockUpdate == 0) DrawInto(Graphics());
}

void TreeListView::InsertRowOrFolder(Integer row, const String& text, Boolean isFolder) {
  // Example: with 5 rows (uBoundRows 4), row 5 and row 9 both append at the end.
  if (row < 0 || row > uBoundRows) return AddRowOrFolder(text, isFolder);
  rows_.Insert(row, text, isFolder);
  uBoundRows += 1;
  SetScrollVals();
  if (LockUpdate == 0) DrawInto(Graphics());
}

void TreeListView::RedimAllRows(Integer n) {
  TreeListLock lock(*this);
  SetAllSelected(false);
  // n is the new last index: -1 means no rows, and 4 means 5 rows, the first ones keeping their
  // values.
  if (n < -1) n = -1;
  rows_.Resize(n + 1);
  uBoundRows = n;
  SetScrollVals();
  Event_RedimAllRows();
  // Change from clearing the selection is raised only after the unlock, then the expansion change.
  lock.UnlockAndCallChange();
  TryCallExpansionChange();
}

void TreeListView::RemoveRow(Integer row) {
  if (row < 0 || row > uBoundRows) return;
  {
    TreeListLock lock(*this);
    SetSelected(row, false);
    rows_.Remove(row);
    uBoundRows -= 1;
    // Plain Unlock draws but raises no Change. The pSelChanged set by deselecting stays pending
    // until a later TryCallChange.
    lock.Unlock();
  }
  SetScrollVals();
}

void TreeListView::DeleteAllRows() {
  SetAllSelected(false);
  rows_.Clear();
  uBoundRows = -1;
  SetScrollVals();
}

// ---- Queries ----

Integer TreeListView::ListCount() { return uBoundRows + 1; }

Integer TreeListView::SelCount() {
  Integer n = 0;
  for (Integer i = 0; i <= uBoundRows; ++i) n += pSelected[i] ? 1 : 0;
  return n;
}

// ListIndex gives the last selected row; RevListIndex gives the first.
Integer TreeListView::ListIndex() {
  for (Integer i = uBoundRows; i >= 0; --i)
    if (pSelected[i]) return i;
  return -1;
}

Integer TreeListView::RevListIndex() {
  for (Integer i = 0; i <= uBoundRows; ++i)
    if (pSelected[i]) return i;
  return -1;
}

// True only when exactly one row is selected; otherwise row is left as it was.
Boolean TreeListView::CanGetRowSelected(Integer& row) {
  Integer found = -1;
  for (Integer i = 0; i <= uBoundRows; ++i) {
    if (!pSelected[i]) continue;
    if (found >= 0) return false;
    found = i;
  }
  if (found < 0) return false;
  row = found;
  return true;
}

Integer TreeListView::GetRowDepth(Integer row) {
  if (row < 0 || row > uBoundRows) return -1;
  return RowDepth[row];
}

Integer TreeListView::RowProgenyCount(Integer row) {
  if (row < 0 || row > uBoundRows) return uBoundRows + 1;
  const Integer depth = RowDepth[row];
  // Descendants are the following rows deeper than row. Example: depths 0,1,2,1,0 from row 0 stop
  // at index 4, giving 3.
  Integer i = row + 1;
  while (i <= uBoundRows && RowDepth[i] > depth) ++i;
  return i - row - 1;
}

Integer TreeListView::RowAncestorOfDepth(Integer row, Integer depth) {
  if (row < 0 || row > uBoundRows) return uBoundRows + 1;
  if (depth > RowDepth[row]) return -1;
  // Walks up from row itself, so a depth equal to row's depth returns row.
  for (Integer i = row; i >= 0; --i)
    if (RowDepth[i] == depth) return i;
  return -1;
}

Integer TreeListView::RowBranchEndPos(Integer row) {
  if (row < 0 || row > uBoundRows) return uBoundRows;
  const Integer depth = RowDepth[row];
  // Stops only at a shallower row, so later siblings and their descendants count as part of the
  // branch. Example: depths 1,2,1,0 from row 0 give 2.
  for (Integer i = row + 1; i <= uBoundRows; ++i)
    if (RowDepth[i] < depth) return i - 1;
  return uBoundRows;
}

// ---- Selection ----

void TreeListView::SetSelected(Integer row, Boolean value) {
  // Setting a row to its current value does nothing and raises no Change.
  if (row < 0 || row > pSelected.Ubound() || pSelected[row] == value) return;
  pSelChanged = true;
  pSelected[row] = value;
  // Under a lock only pSelChanged is recorded; Change and drawing wait for the unlock.
  if (LockUpdate == 0) {
    TryCallChange();
    DrawInto(Graphics());
  }
}

void TreeListView::SetAllSelected(Boolean value) {
  bool changes = false;
  // The first pass finds whether any row differs, so an unchanged selection raises no Change.
  // Nothing is drawn here.
  for (Integer i = 0; i <= uBoundRows && !changes; ++i) changes = pSelected[i] != value;
  if (!changes) return;
  for (Integer i = uBoundRows; i >= 0; --i) pSelected[i] = value;
  pSelChanged = true;
  TryCallChange();
}

void TreeListView::UnSelect() {
  TreeListLock lock(*this);
  SetAllSelected(false);
  lock.UnlockAndCallChange();
}

void TreeListView::SetListIndex(Integer row) {
  Integer only = -1;
  // Selecting the row that is already the only selection returns before locking, so there is no
  // redraw and no Change.
  if (CanGetRowSelected(only) && only == row) return;
  TreeListLock lock(*this);
  // UnSelect's own lock nests inside this one, so its Change also waits, and Change is raised
  // once.
  UnSelect();
  SetSelected(row, true);
  lock.UnlockAndCallChange();
}

// ---- Expansion ----

void TreeListView::SetExpanded(Integer row, Boolean value) {
  if (row < 0 || row > uBoundRows || pExpanded[row] == value) return;
  pExpansionChanged = true;
  if (!value) {
    TreeListLock deselecting(*this);
    // The descendant count is taken before the collapse handler runs.
    const Integer n = RowProgenyCount(row);
    // Deselects the descendants from the last upward under one lock, so Change comes at most once.
    for (Integer i = row + n; i > row; --i) SetSelected(i, false);
    deselecting.UnlockAndCallChange();

    TreeListLock removing(*this);
    Event_CollapseRow(row);
    // The handler may have changed the rows; remove what is still there of the count
    // taken before it.
    for (Integer i = std::min(row + n, uBoundRows); i > row; --i) RemoveRow(i);
    if (row <= uBoundRows) pExpanded[row] = false;
    removing.Unlock();
  } else {
    // The handler inserts the child rows; under the lock they draw once, at the end,
    // with the row already showing open, instead of once per inserted row.
    TreeListLock inserting(*this);
    Event_ExpandRow(row);
    // The handler may have removed rows; this check keeps the index in range.
    if (row <= uBoundRows) pExpanded[row] = true;
    inserting.UnlockAndCallChange();
  }
  // Raised after the locks here are released. Under an outer lock it waits for a later
  // TryCallExpansionChange.
  TryCallExpansionChange();
}

// An out-of-range row throws here, from the column's bounds check, instead of being ignored as
// SetExpanded ignores it.
void TreeListView::ExpandSwitchRow(Integer row) { SetExpanded(row, !pExpanded[row]); }

// ---- Redraw lock and deferred events ----

void TreeListView::VisualLock() { LockUpdate += 1; }

void TreeListView::VisualUnlock() {
  // Extra unlocks are ignored, so the count never goes below 0.
  if (LockUpdate <= 0) return;
  LockUpdate -= 1;
  // Only the outermost unlock draws.
  if (LockUpdate == 0) DrawInto(Graphics());
}

void TreeListView::VisualUnlockAndCallChange() {
  VisualUnlock();
  TryCallChange();
}

void TreeListView::TryCallChange() {
  if (LockUpdate != 0 || !pSelChanged) return;
  // Cleared before the event, so a selection change made by the handler is recorded afresh.
  pSelChanged = false;
  Event_Change();
}

void TreeListView::TryCallExpansionChange() {
  if (LockUpdate != 0 || !pExpansionChanged) return;
  pExpansionChanged = false;
  Event_ExpansionChanged();
}

TreeListLock::TreeListLock(TreeListView& list) : list_(&list) { list_->VisualLock(); }

TreeListLock::~TreeListLock() {
  // list_ is null after Unlock or UnlockAndCallChange, so an explicit release makes this do
  // nothing.
  if (!list_) return;
  // Left by an exception: release without drawing or raising events, which could throw
  // again; the next unlock or refresh draws.
  if (list_->LockUpdate > 0) list_->LockUpdate -= 1;
}

void TreeListLock::Unlock() {
  // The Ref holds the list while it draws and raises events, and clearing list_ keeps the
  // destructor from releasing a second time.
  Ref<TreeListView> list = std::move(list_);
  list_ = nullptr;
  if (list) list->VisualUnlock();
}

void TreeListLock::UnlockAndCallChange() {
  Ref<TreeListView> list = std::move(list_);
  list_ = nullptr;
  if (list) list->VisualUnlockAndCallChange();
}

// ---- Events ----

void TreeListView::Event_ListOpen() {
  if (onListOpen) onListOpen();
}
void TreeListView::Event_Change() {
  if (onChange) onChange();
}
void TreeListView::Event_ExpandRow(Integer row) {
  if (onExpandRow) onExpandRow(row);
}
void TreeListView::Event_CollapseRow(Integer row) {
  if (onCollapseRow) onCollapseRow(row);
}
Boolean TreeListView::Event_DragRow(Integer row, const Ref<DragItem>& item) {
  // Without a handler no row can be dragged.
  return onDragRow ? onDragRow(row, item) : false;
}
// Gives nil when no handler is set.
Ref<TreeListScrollBar> TreeListView::Event_MyScrollBar() { return onMyScrollBar ? onMyScrollBar() : nullptr; }
void TreeListView::Event_ListClose() {
  if (onListClose) onListClose();
}
void TreeListView::Event_DisposeEvent() {
  if (onDisposeEvent) onDisposeEvent();
}
void TreeListView::Event_CMMDown(Integer row) {
  if (onCMMDown) onCMMDown(row);
}
void TreeListView::Event_ListDropObject(const Ref<DragItem>& item) {
  if (onListDropObject) onListDropObject(item);
}
void TreeListView::Event_ScrollChanged() {
  if (onScrollChanged) onScrollChanged();
}
void TreeListView::Event_RedimAllRows() {
  if (onRedimAllRows) onRedimAllRows();
}
void TreeListView::Event_ClickedOnSameRow() {
  if (onClickedOnSameRow) onClickedOnSameRow();
}
void TreeListView::Event_ExpansionChanged() {
  if (onExpansionChanged) onExpansionChanged();
}
Boolean TreeListView::Event_CanDragIntoRow(Integer row) {
  // Without a handler no row accepts a drop.
  return onCanDragIntoRow ? onCanDragIntoRow(row) : false;
}
void TreeListView::Event_ClickedOnDiffRow() {
  if (onClickedOnDiffRow) onClickedOnDiffRow();
}
Color TreeListView::Event_RowColor(Integer row, Boolean selected) {
  // Without a handler the row gets a default Color.
  return onRowColor ? onRowColor(row, selected) : Color();
}
void TreeListView::Event_ListDoubleClick() {
  if (onListDoubleClick) onListDoubleClick();
}
