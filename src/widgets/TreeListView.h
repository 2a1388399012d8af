// The program's own tree list: an owner-drawn canvas of indented, expandable rows with
// a multiple selection, internal drag and drop and scrolling by whole rows.
//
// The tree is implicit: rows are listed in pre-order with their depths, so the
// descendants of a row follow it, each one level deeper than its parent. Child rows
// exist only while their parent is expanded, and the list never makes them itself:
// expanding a row raises ExpandRow, whose handler inserts them after the row.
//
// The list talks upward through events: virtual methods Event_<Name> that a subclass
// overrides, whose default calls the owner's on<Name> handler (a function event with no
// handler answers false, nil or colour 0). Its own Open, Close, DropObject and
// DoubleClick events are Event_ListOpen ... (onListOpen ...), apart from the canvas's.
//
// Bulk changes are made under the redraw lock (VisualLock / VisualUnlock, or the scope
// guard TreeListLock): while it is held nothing draws and the Change and
// ExpansionChanged events wait; they come once, at the first TryCallChange /
// TryCallExpansionChange after the count is back to 0. The list takes one lock when it
// opens, which its owner releases once it has filled the list.
#pragma once

#include <functional>

#include "services/DisposableObject.h"
#include "platform/gui/Canvas.h"
#include "platform/gui/Color.h"
#include "platform/gui/DragItem.h"
#include "platform/gui/Graphics.h"
#include "platform/gui/Picture.h"
#include "platform/bytes/Tessel.h"
#include "widgets/ToolTipManager.h"
#include "widgets/UpdatableFont.h"
#include "widgets/TreeListInput.h"
#include "widgets/TreeListRows.h"
#include "widgets/TreeListScrollBar.h"

class TreeListView : public Canvas, public UpdatableFont, public DisposableObject {
 public:
  TreeListView();
  ~TreeListView() override;

  // ---- Rows: parallel columns, indexed 0 .. uBoundRows ----
 private:
  TreeListRows rows_;

 public:
  RowColumn<String>& Cell;
  RowColumn<Ref<Picture>>& RowPicture;
  RowColumn<Integer>& RowDepth;
  RowColumn<Boolean>& RowTriangle;
  // The node each row shows (nil in a new row); it moves with its row, so an owner that
  // keeps its rows' nodes here needs no array of its own to shift.
  RowColumn<NodeRef>& RowTag;

 protected:
  RowColumn<Boolean>& pExpanded;
  RowColumn<Boolean>& pSelected;

 public:
  // Read access to the protected columns.
  Boolean RowExpanded(Integer row) const { return pExpanded[row]; }
  Boolean RowSelected(Integer row) const { return pSelected[row]; }

  // ---- Properties ----
  Integer ScrollPosition = 0;
  // The rows' font (they hide the control's own TextFont and TextSize).
  String TextFont;
  Integer TextSize = 0;
  Integer uBoundRows = -1;
  Integer LockUpdate = 0;
  Integer RowHeight = 18;
  Ref<TreeListScrollBar> scroll;
  Double LastClickTime = 0;
  Integer pSelCount = 0;
  Boolean pCanDrag = false;
  Boolean pSuckMouseEvent = false;
  Integer pDraggedRow = 0;
  Boolean pDragStarted = false;
  Boolean pDragIntoRow = false;
  Integer pDraggedRowFrom = 0;
  Boolean pIsFakeDrag = false;
  Integer MaxCharLength = 500;
  Integer TextRise = 4;
  Ref<ToolTipManager> MyToolTip;
  Integer pFirstShiftRowDown = -1;
  Boolean IsLocked = false;
  Boolean IsSelMulti = false;
  Boolean PlayNoUpSound = false;
  Integer pDraggedScrollPosition = 0;
  Integer pDragDepth = 0;
  Integer pUND = 0;
  Integer pMouseDownY = 0;
  Boolean pCanCMMByHoldStill = false;
  Boolean pUNN = false;
  Boolean pExpansionChanged = false;
  Boolean drawborder = false;
  Boolean drawLowerBorder = false;

 protected:
  Boolean pSelChanged = false;
  Integer pTriRowClicked = -1;
  Boolean pSelMode = false;
  Boolean pSelCommand = false;
  Boolean pbusyDrawing = false;
  Integer pMouseDownX = 0;
  Boolean pSelShift = false;

 public:
  // ---- Framework events ----
  void Event_Open() override;
  void Event_Close() override;
  void Event_Paint(const Ref<::Graphics>& g) override;
  bool Event_MouseDown(Integer x, Integer y) override;
  void Event_MouseDrag(Integer x, Integer y) override;
  void Event_MouseUp(Integer x, Integer y) override;
  bool Event_MouseWheel(Integer x, Integer y, Integer deltaX, Integer deltaY) override;
  // The Menu key raises CMMDown for the selection, as a right click on it does.
  bool Event_ContextualMenuKey() override;
  // The first selected row, when it is in view.
  bool KeyboardPlace(Integer& left, Integer& top, Integer& width, Integer& height) override;
  void Event_DoubleClick(Integer x, Integer y) override;
  void Event_DropObject(const Ref<DragItem>& item, Integer action) override;

  // ---- Building and removing rows ----
  virtual void AddRow(const String& text);
  virtual void AddFolder(const String& text);
  virtual void AddRowOrFolder(const String& text, Boolean isFolder);
  virtual void InsertRow(Integer row, const String& text);
  virtual void InsertFolder(Integer row, const String& text);
  // Inserts at row (0 .. uBoundRows); any other row appends.
  virtual void InsertRowOrFolder(Integer row, const String& text, Boolean isFolder);
  // n + 1 rows; new ones blank; the selection is cleared.
  virtual void RedimAllRows(Integer n);
  // That one row only; its descendants stay.
  virtual void RemoveRow(Integer row);
  virtual void DeleteAllRows();

  // ---- Queries ----
  virtual Integer ListCount();
  virtual Integer SelCount();
  // The highest selected row, -1 for none.
  virtual Integer ListIndex();
  // The lowest selected row, -1 for none.
  virtual Integer RevListIndex();
  virtual Boolean CanGetRowSelected(Integer& row);
  virtual Integer GetRowDepth(Integer row);
  virtual Integer RowProgenyCount(Integer row);
  virtual Integer RowAncestorOfDepth(Integer row, Integer depth);
  virtual Integer RowBranchEndPos(Integer row);

  // ---- Selection ----
  virtual void SetSelected(Integer row, Boolean value);
  virtual void SetAllSelected(Boolean value);
  virtual void UnSelect();
  virtual void SetListIndex(Integer row);
  virtual void MoveSelection(Integer delta);
  virtual Boolean SelectionIsContiguous(Integer& first, Integer& last);

  // ---- Expansion ----
  virtual void SetExpanded(Integer row, Boolean value);
  virtual void ExpandSwitchRow(Integer row);

  // ---- Redraw lock and deferred events ----
  virtual void VisualLock();
  virtual void VisualUnlock();
  virtual void VisualUnlockAndCallChange();
  virtual void TryCallChange();
  virtual void TryCallExpansionChange();

  // ---- Drawing, metrics, scrolling ----
  virtual void DrawInto(const Ref<::Graphics>& g);
  virtual void CustomRefresh();
  virtual void DrawRowSub(const Ref<::Graphics>& g, Integer row, Integer x, Integer y);
  void UpdateFonts() override;
  virtual void UpdateInternalFontData();
  virtual Color IsDisabledColor(Color c);
  virtual Integer RowsInView();
  virtual Integer MaxScroll();
  virtual void SetScrollPos(Integer n);
  virtual void SetScrollVals();
  virtual Tessel TrimCellTextLength(const Tessel& text);
  virtual String TrimTextToMyWidth(Integer width, const String& text);

  // ---- Gestures ----
  virtual Integer RowAtPos(Integer y);
  virtual Boolean InMiddleOfRow(Integer y);
  virtual Integer GetDragDepth();
  virtual void pSelShiftTo(Integer row);

  // ---- Help texts, lifecycle ----
  void SetTipManager(const Ref<ToolTipManager>& manager) override;
  void ClearTip() override;
  void Dispose() override;
  virtual void AssertiTunesHealth(const String& text);

  // ---- Input ----
  // The clock and keys the gestures read (the system's by default).
  const Ref<TreeListInput>& Input() const { return input_; }
  void SetInput(const Ref<TreeListInput>& input) { input_ = input ? input : New<TreeListInput>(); }

  // ---- Events raised to the subclass or the owner ----
  virtual void Event_ListOpen();
  virtual void Event_Change();
  virtual void Event_ExpandRow(Integer row);
  virtual void Event_CollapseRow(Integer row);
  virtual Boolean Event_DragRow(Integer row, const Ref<DragItem>& item);
  virtual Ref<TreeListScrollBar> Event_MyScrollBar();
  virtual void Event_ListClose();
  virtual void Event_DisposeEvent();
  virtual void Event_CMMDown(Integer row);
  virtual void Event_ListDropObject(const Ref<DragItem>& item);
  virtual void Event_ScrollChanged();
  virtual void Event_RedimAllRows();
  virtual void Event_ClickedOnSameRow();
  virtual void Event_ExpansionChanged();
  virtual Boolean Event_CanDragIntoRow(Integer row);
  virtual void Event_ClickedOnDiffRow();
  virtual Color Event_RowColor(Integer row, Boolean selected);
  virtual void Event_ListDoubleClick();

  std::function<void()> onListOpen, onChange, onListClose, onDisposeEvent, onScrollChanged, onRedimAllRows,
      onClickedOnSameRow, onExpansionChanged, onClickedOnDiffRow, onListDoubleClick;
  std::function<void(Integer row)> onExpandRow, onCollapseRow, onCMMDown;
  std::function<Boolean(Integer row, const Ref<DragItem>& item)> onDragRow;
  std::function<Ref<TreeListScrollBar>()> onMyScrollBar;
  std::function<void(const Ref<DragItem>& item)> onListDropObject;
  std::function<Boolean(Integer row)> onCanDragIntoRow;
  std::function<Color(Integer row, Boolean selected)> onRowColor;

 protected:
  virtual void pSelDragOnRow(Integer row);

 private:
  void DrawPass(const Ref<::Graphics>& g);
  void DrawRows(const Ref<::Graphics>& target, Integer w, Integer h, Color dimBlack);
  void DrawDropFeedback(const Ref<::Graphics>& target, Integer w);
  void RaiseMenu(Integer row);
  void OpenHoldMenu(Integer row);
  void DeliverMove();

  Ref<TreeListInput> input_;
  // x of the pointer event being handled (the drop depth follows it).
  Integer pointerX_ = 0;
  // A row whose drawing failed was reported; no further report until a pass draws
  // every row.
  Boolean reportedRowFault_ = false;
  // Drawing passes run so far (a caller that scrolled redraws only when its scroll bar did
  // not already).
  UInt64 passes_ = 0;
  // RowsInView for the height and row height it was worked out for.
  Integer inViewHeight_ = -1, inViewRowHeight_ = -1, inView_ = 0;
  // The hold-still menu was opened during this press.
  Boolean holdMenuOpened_ = false;
};

// Holds a tree list's redraw lock for a scope. Unlock / UnlockAndCallChange release it on
// the normal way out; when the scope is left without them (an exception from an event
// handler) the destructor releases it, so a failure never leaves the list locked.
class TreeListLock {
 public:
  explicit TreeListLock(TreeListView& list);
  ~TreeListLock();
  TreeListLock(const TreeListLock&) = delete;
  TreeListLock& operator=(const TreeListLock&) = delete;

  void Unlock();
  void UnlockAndCallChange();

 private:
  Ref<TreeListView> list_;
};
