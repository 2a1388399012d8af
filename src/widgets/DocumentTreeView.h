// The document tree view: a tree list whose rows show the nodes of one XML document and
// through which the document is edited.
//
// Each row's node is kept in the list's RowTag column (NodeOfRow(row)); -1 stands for the
// document node Root, which has no row, and whose children are the depth-0 rows. Rows
// exist only for the expanded parts of the tree: a document opens with its top level
// listed, and OpenRow lists an element's visible children below its row when the row is
// expanded. The visible children of an element are its elements and those of its texts
// that are not white space only and are not comments hidden by the view setting.
//
// The selection always holds siblings: a change that adds rows of another parent than the
// rows kept selected is refused for those rows (evChange). The owner hears of changes
// through an XMLListOwner: SelectData after every accepted selection change, Altered once
// the tree changed and no redraw lock is held.
#pragma once

#include <optional>
#include <unordered_set>
#include <vector>

#include "platform/runtime/Array.h"
#include "platform/bytes/Tessel.h"
#include "widgets/XMLListOwner.h"
#include "widgets/TreeListView.h"
#include "xml/Node.h"
#include "xml/Verdict.h"
#include "xml/TextNode.h"
#include "xml/MarkupNode.h"

class DocumentTreeView : public TreeListView {
 public:
  DocumentTreeView();
  ~DocumentTreeView() override;

  // The window the view reports to (not owned; nil: nobody listens).
  void SetOwner(XMLListOwner* owner) { owner_ = owner; }
  XMLListOwner* Owner() const { return owner_; }

  // ---- State ----
  MarkupNodeRef Root;
  Integer LastMoveRow = -1;
  // Open every element row that a row's opening lists, down to the leaves.
  Boolean XMLExpandAll = false;
  Array<Integer> TextOffsets;
  Array<Integer> PropertyOffsets;
  Integer MaxDrawnRow = 0;
  // Report the row under the mouse through the owner's MouseOverRow.
  Boolean SendMouseMoveEvent = false;
  // Run the consistency check after each change of rows or tree.
  Boolean UseDebugTreeStructure = false;

  // The node of a row (nil outside the rows).
  NodeRef NodeOfRow(Integer row) const;
  // Whether the row was selected when the selection was last accepted.
  Boolean SelMark(Integer row) const;

  // ---- Events of the list ----
  void Event_ListOpen() override;
  void DrawRowSub(const Ref<::Graphics>& g, Integer row, Integer x, Integer y) override;
  Color Event_RowColor(Integer row, Boolean selected) override;
  void Event_ClickedOnDiffRow() override;
  Boolean Event_CanDragIntoRow(Integer row) override;
  void Event_ClickedOnSameRow() override;
  void Event_ScrollChanged() override;
  void Event_CMMDown(Integer row) override;
  void Event_DisposeEvent() override;
  void Event_MouseExit() override;
  void Event_MouseEnter() override;
  void Event_MouseMove(Integer x, Integer y) override;
  void Event_CollapseRow(Integer row) override;
  Boolean Event_DragRow(Integer row, const Ref<DragItem>& item) override;
  void Event_ListDropObject(const Ref<DragItem>& item) override;
  void Event_ExpandRow(Integer row) override;
  void Event_Change() override;

  // ---- Rows ----
  virtual void XMLInit();
  virtual void UseRoot(const MarkupNodeRef& root);
  // UseRoot, then the nodes whose rows were open and selected before, and that have rows
  // again, are opened and selected again.
  virtual void UseRootKeepingRows(const MarkupNodeRef& root);
  // The rows go and the root is let go of, not disposed: whoever holds the tree tears it down.
  void LetGoOfRoot();
  virtual void OpenRow(Integer row);
  virtual NodeRef GetXMLInCell(Integer row);
  virtual void InsertPropXMLCells(Integer row, const NodeRef& node);
  virtual void InsertXML(Integer row, const NodeRef& node);
  virtual String TextOfRow(Integer row);
  virtual void DeleteXMLRow(Integer row);
  virtual void CopyXMLSelected();
  virtual void DeleteXMLSelected(Boolean forward);
  virtual Integer GetRowOfSelParent();
  virtual Integer GetRowOfXML(const NodeRef& node);
  virtual void InsertXMLAtSelection(const NodeRef& node);
  virtual void InsertXMLAtSelParent(const NodeRef& node);
  virtual void UpdateSelArray();
  virtual String AssertTreeStructureSub();
  virtual void AssertTreeStructure(const String& from);
  virtual void DuplicateXMLSelected();
  // Duplicate has something to work on (its menu item is enabled).
  virtual Boolean CanDuplicate();
  virtual void menuEditPaste();
  virtual void menuEditSelectAll();
  virtual void MoveSelectedXMLToRow(Integer row, Boolean copy);
  virtual void InsertXMLInRowAtCPos(Integer row, Integer cpos, const NodeRef& xml);
  virtual MarkupNodeRef SelParent();
  virtual void UpdateRowTriangleStatus(Integer row);
  virtual NodeRef GetRootOrXMLInCell(Integer row);
  // Selects node's row alone, opening the way to it, and scrolls to it when scroll. ownerOnly:
  // the owner hears of the selection as its own business alone (SelectData's ownerOnly).
  virtual void ShowXML(const NodeRef& node, Boolean scroll, Boolean ownerOnly = false);
  virtual void UpdateElement(const NodeRef& node);
  virtual void GetSelected(Array<NodeRef>& list);
  virtual void UpdateAllXML();
  virtual String RowTextSafe(const String& text, Boolean& cut);
  String RowTextSafe(const String& text);
  virtual String InternalCopyXML();
  virtual Boolean OpenPathWayToXML(const NodeRef& node);
  virtual void TryCallXMLStructureChanged();
  virtual void ForceUpdateXMLStructure();
  virtual Integer GetClickType();
  virtual void evOpen();
  virtual void evChange();
  virtual void evExpandRow(Integer row);
  virtual void evCollapseRow(Integer row);
  virtual Boolean evDragRow(Integer row, const Ref<DragItem>& drag);
  virtual void evDisposeEvent();
  virtual void evCMMDown(Integer row);
  virtual void evDropObject(const Ref<DragItem>& drag);
  virtual void evScrollChanged();
  virtual void evClickedOnSameRow();
  virtual void evMouseEnter();
  virtual void evMouseExit();
  virtual NodeRef SelectedElement();
  virtual MarkupNodeRef GetPI();
  virtual void SetXMLExpansionOfSelected(Boolean expand);
  virtual void ExpandSelRowFully();
  virtual String TextSafeMyWidth(Integer x, const String& text, Boolean& cut);
  virtual void InsertChildrenOfTVAt(const NodeRef& node, const NodeRef& at);
  // The rows' expansion as a byte block (stored in files): byte i is 1 when row i is
  // expanded and has a triangle, else 0, then one trailing 0 byte. Applying it opens the
  // marked rows in row order; a nil block is ignored.
  virtual Tessel ExpansionData();
  virtual void ExpansionDataSet(const Tessel& block);
  virtual void SelectThisElement(const NodeRef& node);
  virtual void ElementChanged(const NodeRef& node);
  virtual void ResetClickType();
  virtual void DrawRowInline(const Ref<::Graphics>& g, const MarkupNodeRef& ele, Integer row, Integer x,
                             Integer y);
  virtual void GetRowDragIntoData(Integer row, MarkupNodeRef& parent, Integer& pos);
  // The selection as a byte block (stored in files): the selected rows from the highest
  // down, each a big-endian signed 32-bit integer, then two 0 bytes. Applying it makes
  // those rows the selection; a nil block is ignored.
  virtual Tessel SelectionData();
  virtual void SelectionDataSet(const Tessel& block);
  virtual void HandleInsertXMLSourceErr(const VerdictRef& err, const String& action);
  virtual void UpdateChildrenOfElement(const NodeRef& node, Boolean keepSelection);
  virtual void ScrollToSelection();
  virtual void HandleKeyCode(Integer code);
  virtual void AppendElement(const NodeRef& node);

 protected:
  virtual NodeRef GetDirSel(const NodeRef& node, Boolean forward);

  Boolean OpenRowFromRecursive = false;
  Boolean pXMLStructureChanged = false;
  Integer pPrevCallSelType = -1;

 private:
  void SetSelMark(Integer row, Boolean value);
  // evChange's work: the selection kept to one parent's rows, then told to the owner.
  void SyncSelection(Boolean ownerOnly);
  void DropSelMarks(Integer first, Integer last);
  // Writes a new row's text, triangle, icon, depth and node at row (appends past the end).
  void AddNodeRow(Integer row, const NodeRef& node, Integer depth);
  void InsertOneNode(const MarkupNodeRef& target, Integer& targetRow, Integer& idx, Integer& insRow,
                     const NodeRef& node, Boolean atRoot);
  void ReportDrawFault(const std::exception& e);
  // Lists the visible children of row's node below it (row -1: the document node's), or,
  // when the row is open already, nothing; under expand-all pushes the child rows onto
  // pending, the last one on top. below: the row is opened by expand-all from an upper
  // row. Takes the redraw lock into lock before the first change. False when the row
  // opens nothing.
  Boolean OpenOneRow(Integer row, Boolean below, std::optional<TreeListLock>& lock,
                     std::vector<Integer>& pending);
  // UpdateSelArray, or, under a DeferSelSync, once when the outermost one ends.
  void SyncSelMarks();

  // Counts the operations under way that change many rows; the consistency check waits
  // for the outermost to finish, since the rows are half made until then.
  struct Busy {
    explicit Busy(Integer& n) : n_(n) { ++n_; }
    ~Busy() { --n_; }
    Busy(const Busy&) = delete;
    Busy& operator=(const Busy&) = delete;
    Integer& n_;
  };
  Integer busy_ = 0;

  // Operations that open many rows one at a time bring the selection marks up to date
  // once, at the end, instead of after every row (each time a pass over all the rows).
  class DeferSelSync {
   public:
    explicit DeferSelSync(DocumentTreeView& list);
    ~DeferSelSync();
    DeferSelSync(const DeferSelSync&) = delete;
    DeferSelSync& operator=(const DeferSelSync&) = delete;

   private:
    DocumentTreeView& list_;
  };
  Integer selSyncDeferred_ = 0;
  Boolean selSyncPending_ = false;

  XMLListOwner* owner_ = nullptr;
  // The nodes whose rows were selected when the selection was last accepted (a node has
  // at most one row, so this follows the rows as they move).
  std::unordered_set<const Node*> selMark_;
  // A failure while drawing a row was reported; drawing goes on without reports.
  Boolean reportedDrawFault_ = false;
};
