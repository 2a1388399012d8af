// The tree view's rows, selection and expansion, the list events it answers, and its keys.
// Drawing is in DocumentTreeViewDrawing.cpp; editing, insertion, drag and drop,
// snapshots and the consistency check in DocumentTreeViewEdit.cpp.
#include "widgets/DocumentTreeView.h"

#include <optional>
#include <vector>

#include "services/Messages.h"
#include "services/Settings.h"
#include "services/NamedPictures.h"
#include "platform/gui/Keyboard.h"
#include "platform/runtime/RuntimeHost.h"
#include "widgets/XMLListSupport.h"
#include "widgets/NodeRowLook.h"
#include "xml/XmlText.h"

using XMLListSupport::Guarded;
using XMLListSupport::LineEndsToSpaces;

DocumentTreeView::DocumentTreeView() = default;

DocumentTreeView::~DocumentTreeView() = default;

// ---- Row data ----

NodeRef DocumentTreeView::NodeOfRow(Integer row) const {
  // uBoundRows is the index of the last row, so it is itself a valid row. Here -1 gives nil,
  // unlike GetXMLInCell, which maps -1 to Root.
  if (row < 0 || row > uBoundRows) return nullptr;
  return RowTag[row];
}

Boolean DocumentTreeView::SelMark(Integer row) const {
  // Marks are kept by node, not by row number, so a mark follows its node when rows are inserted
  // or removed above it. An empty set answers false without reading the row.
  if (row < 0 || row > uBoundRows || selMark_.empty()) return false;
  return selMark_.count(RowTag[row].Get()) > 0;
}

void DocumentTreeView::SetSelMark(Integer row, Boolean value) {
  // Callers keep row within 0..uBoundRows. A row with a nil tag is left unmarked either way.
  const Node* node = RowTag[row].Get();
  if (!node) return;
  if (value)
    selMark_.insert(node);
  else
    selMark_.erase(node);
}

void DocumentTreeView::DropSelMarks(Integer first, Integer last) {
  if (selMark_.empty()) return;
  // The range is clamped to the existing rows and to row 0. For example, collapsing row 3 with
  // four rows below it gives first 4 and last 7, and rows 7 down to 4 lose their marks.
  for (Integer r = std::min(last, uBoundRows); r >= first && r >= 0; --r) SetSelMark(r, false);
}

NodeRef DocumentTreeView::GetXMLInCell(Integer row) {
  // -1 stands for the document node, which has no row of its own.
  if (row == -1) return Root;
  return NodeOfRow(row);
}

NodeRef DocumentTreeView::GetRootOrXMLInCell(Integer row) {
  // Any row outside the list, not just -1, falls back to Root. For example, row 50 in a ten-row
  // list gives Root.
  if (row >= 0 && row <= uBoundRows) return NodeOfRow(row);
  return Root;
}

Integer DocumentTreeView::GetRowOfXML(const NodeRef& node) {
  Integer found = -1;
  // Root and nil have no row and leave -1. Otherwise the rows are searched from the last one up,
  // by node identity.
  Guarded("xmllist: getrowofXML", [&] {
    if (!node || node.Get() == Root.Get()) return;
    const Node* target = node.Get();
    for (Integer r = uBoundRows; r >= 0; --r) {
      if (RowTag[r].Get() == target) {
        found = r;
        return;
      }
    }
  });
  return found;
}

String DocumentTreeView::RowTextSafe(const String& text) {
  Boolean cut = false;
  return RowTextSafe(text, cut);
}

String DocumentTreeView::RowTextSafe(const String& text, Boolean& cut) {
  // The text is trimmed of white space and unescaped before it is shortened to the cell length.
  // cut is true only when the shortening changed it, and a nil result becomes an empty string.
  const Tessel s = XmlText::UnEscapeXMLString(XmlText::XMLTrimWhiteSpace(Tessel(text)));
  const Tessel r = TrimCellTextLength(s);
  cut = !r.Equals(s);
  return LineEndsToSpaces(r.IsNil() ? String() : r.ToString());
}

void DocumentTreeView::AddNodeRow(Integer row, const NodeRef& node, Integer depth) {
  String text;
  Ref<Picture> picture;
  Boolean isLeaf = true;
  NodeRowLook::GetRowTypeForXML(node, text, picture, isLeaf);
  InsertRowOrFolder(row, RowTextSafe(text), !isLeaf);
  // Callers pass uBoundRows + 1 to append. After the insert such a row is the last one, so its
  // columns are written at uBoundRows.
  if (row < 0 || row > uBoundRows) row = uBoundRows;
  RowPicture[row] = picture;
  RowDepth[row] = depth;
  InsertPropXMLCells(row, node);
}

void DocumentTreeView::InsertPropXMLCells(Integer row, const NodeRef& node) {
  Guarded("xmllist: insertpropxmlcells", [&] {
    if (row < 0 || row > uBoundRows) return;
    RowTag[row] = node;
    // A freshly listed row starts unmarked, even if its node was marked before. evChange marks it
    // when it is accepted as selected.
    SetSelMark(row, false);
  });
  // The check runs even when the guarded part failed, so a half-written row is still reported.
  AssertTreeStructure("InsertPropXMLCells.");
}

// ---- Building rows ----

void DocumentTreeView::XMLInit() {
  Guarded("xmllist: init", [&] {
    // The selection is cleared and the change is raised before the lock is taken, so the owner
    // hears of the empty selection before the rows go.
    UnSelect();
    TryCallChange();
    TreeListLock lock(*this);
    selMark_.clear();
    DeleteAllRows();
    TextFont = Settings::MainTextFont;
    TextSize = Settings::MainTextSize;
    UpdateInternalFontData();
    // These are reset so that the OpenRow below counts as a top-level call and the click and move
    // memories start fresh.
    OpenRowFromRecursive = false;
    LastMoveRow = -1;
    pPrevCallSelType = -1;
    pXMLStructureChanged = false;
    XMLExpandAll = false;
    // Only the document node's children are listed, at depth 0. A nil Root leaves the list empty.
    if (Root) OpenRow(-1);
    // The lock is released before the expansion change is raised.
    lock.Unlock();
    TryCallExpansionChange();
  });
}

void DocumentTreeView::UseRoot(const MarkupNodeRef& root) {
  // A root that is replaced is disposed. Passing the current root again keeps it and only rebuilds
  // the rows.
  if (Root && Root.Get() != root.Get()) Root->Dispose();
  Root = root;
  XMLInit();
  AssertTreeStructure("UseRoot");
}

void DocumentTreeView::LetGoOfRoot() {
  // Unlike UseRoot and the dispose event, the tree is not disposed here.
  Guarded("xmllist: let go of root", [&] {
    TreeListLock lock(*this);
    selMark_.clear();
    DeleteAllRows();
    Root = nullptr;
  });
}

void DocumentTreeView::UseRootKeepingRows(const MarkupNodeRef& root) {
  std::vector<NodeRef> opened, selected;
  // Nodes are recorded rather than row numbers because UseRoot rebuilds every row. They are
  // matched later by identity, so only nodes that are still in the new tree come back.
  for (Integer row = 0; row <= uBoundRows; ++row) {
    if (pExpanded[row]) opened.push_back(NodeOfRow(row));
    if (pSelected[row]) selected.push_back(NodeOfRow(row));
  }
  // One lock spans the rebuild and the restore, so the change is raised once, at the end.
  TreeListLock lock(*this);
  UseRoot(root);
  {
    // Any SyncSelMarks reached while the rows reopen waits until this block ends, then runs once.
    DeferSelSync deferred(*this);
    // Both lists are in row order, which the new rows keep: each search goes on from the
    // row found last, so the rows are read once for each list, not once for each node
    // (only a node left without a row costs a read of the rows after the last one found).
    // Top down, an element's row exists once its parent's row is open.
    const auto rowFrom = [this](const NodeRef& node, Integer& from) {
      // For example, with opened = [A, B] and A found at row 2, the search for B starts at row 3.
      for (Integer r = from; r <= uBoundRows; ++r) {
        if (RowTag[r].Get() != node.Get()) continue;
        from = r + 1;
        return r;
      }
      return Integer{-1};
    };
    Integer from = 0;
    for (const NodeRef& node : opened)
      if (const Integer row = rowFrom(node, from); row >= 0) SetExpanded(row, true);
    from = 0;
    for (const NodeRef& node : selected)
      if (const Integer row = rowFrom(node, from); row >= 0) SetSelected(row, true);
  }
  lock.UnlockAndCallChange();
}

void DocumentTreeView::OpenRow(Integer row) {
  // A call made while pending rows are being opened counts as below and leaves the flag's reset to
  // the outermost call.
  const Boolean topLevel = !OpenRowFromRecursive;
  Boolean opened = false;
  Guarded("xmllist: OpenRow", [&] {
    // While busy_ is above zero the rows are half built; the consistency check at the end runs
    // after this count drops.
    Busy busy(busy_);
    // OpenOneRow takes the lock only when it changes something, so a row that opens nothing takes
    // no lock.
    std::optional<TreeListLock> lock;
    // Under expand-all the rows below open too, depth first from the last row up. The rows
    // still to open wait on a stack, whatever the depth of the tree: opening a row adds
    // rows only below it, so the waiting rows, all above it, keep their numbers.
    std::vector<Integer> pending;
    opened = OpenOneRow(row, !topLevel, lock, pending);
    // The flag is set while the pending rows open, so any OpenRow reached meanwhile treats its row
    // as below.
    if (!pending.empty()) OpenRowFromRecursive = true;
    while (!pending.empty()) {
      const Integer next = pending.back();
      pending.pop_back();
      // Each pending row is guarded on its own, so a failure in one row leaves the rest to open.
      Guarded("xmllist: OpenRow", [&] { OpenOneRow(next, true, lock, pending); });
    }
    if (topLevel) {
      OpenRowFromRecursive = false;
      // The selection marks are brought up to date once, and only when rows were added.
      if (opened) SyncSelMarks();
    }
    if (lock) lock->Unlock();
  });
  // This repeats the reset because the guarded block may have failed before reaching it, which
  // would leave later calls treated as below.
  if (topLevel) OpenRowFromRecursive = false;
  if (opened) AssertTreeStructure("OpenRow");
}

Boolean DocumentTreeView::OpenOneRow(Integer row, Boolean below, std::optional<TreeListLock>& lock,
                                       std::vector<Integer>& pending) {
  // -1 is allowed and stands for Root, whose children are listed at depth 0.
  if (row > uBoundRows || row < -1) return false;
  const MarkupNodeRef node = TryCast<MarkupNode>(GetXMLInCell(row));
  // Texts and nil have no children to list.
  if (!node) return false;
  const Integer n = node->UboundChild();
  // UboundChild is the last child index, so -1 means there are no children.
  if (n < 0) return false;
  // Under expand-all an element with a single text child stays closed: its text is
  // drawn after its name.
  if (below && Settings::TreeViewText && n == 0 && IsA<TextNode>(node->Child[0])) return false;
  if (!lock) lock.emplace(*this);
  // An open row lists nothing again. Under expand-all it only gathers the closed rows below it.
  if (row >= 0 && pExpanded[row]) {
    if (XMLExpandAll) {
      // The rows below that are still closed, the last one on top: a walk down through the
      // open rows, from the last child up, meets them in that order, and finds nothing to
      // do at the open ones. One pass over the rows below, however deep they go.
      const Integer depth = RowDepth[row];
      // The scan stops at the first row not deeper than this one, which ends this row's subtree.
      // For example, row 4 at depth 1 with rows 5 (depth 2), 6 (depth 3) and 7 (depth 1) scans
      // rows 5 and 6.
      for (Integer r = row + 1; r <= uBoundRows && RowDepth[r] > depth; ++r)
        if (!pExpanded[r]) pending.push_back(r);
    }
  } else {
    Integer childDepth = 0;
    if (row >= 0) {
      // Root has no expansion flag, and its children get depth 0.
      pExpanded[row] = true;
      pExpansionChanged = true;
      childDepth = RowDepth[row] + 1;
    }
    // at is the row of the last child added. Children go in one after another below the row,
    // skipping children that are not visible.
    Integer at = row;
    for (Integer i = 0; i <= n; ++i) {
      const NodeRef& c = node->Child[i];
      if (!NodeRowLook::IsVisibleChild(c)) continue;
      at += 1;
      // For example, opening the last row 3 gives at = 4, which is past uBoundRows, so uBoundRows
      // + 1 is passed and the child is appended.
      AddNodeRow(at > uBoundRows ? uBoundRows + 1 : at, c, childDepth);
    }
    if (XMLExpandAll)
      for (Integer r = row + 1; r <= at; ++r) pending.push_back(r);
  }
  return true;
}

// ---- Refreshing rows ----

void DocumentTreeView::UpdateElement(const NodeRef& node) {
  const Integer r = GetRowOfXML(node);
  // A node without a row is not listed, so there is nothing to refresh.
  if (r < 0) return;
  TreeListLock lock(*this);
  String text;
  Ref<Picture> picture;
  Boolean isLeaf = true;
  NodeRowLook::GetRowTypeForXML(node, text, picture, isLeaf);
  RowPicture[r] = picture;
  // Only the icon and the text change here; the triangle is left for UpdateRowTriangleStatus.
  Cell[r] = RowTextSafe(text);
  lock.Unlock();
}

void DocumentTreeView::UpdateAllXML() {
  TreeListLock lock(*this);
  for (Integer r = uBoundRows; r >= 0; --r) {
    String text;
    Ref<Picture> picture;
    Boolean isLeaf = true;
    NodeRowLook::GetRowTypeForXML(NodeOfRow(r), text, picture, isLeaf);
    RowPicture[r] = picture;
    Cell[r] = RowTextSafe(text);
    // The triangle is shown when the node is not a leaf.
    RowTriangle[r] = !isLeaf;
  }
  lock.Unlock();
  // This runs after the unlock, so Altered reaches the owner now unless an outer lock is still
  // held.
  ForceUpdateXMLStructure();
}

void DocumentTreeView::UpdateRowTriangleStatus(Integer row) {
  if (row < 0 || row > uBoundRows) return;
  const MarkupNodeRef ele = TryCast<MarkupNode>(NodeOfRow(row));
  if (!ele) return;
  const Boolean visible = NodeRowLook::HasVisibleChildren(ele);
  // The row is renewed when its triangle disagrees with the visible children, or when the element
  // is still flagged empty although it has children.
  Boolean renew = visible != RowTriangle[row];
  if (ele->IsEmpty && ele->IsParent()) {
    ele->IsEmpty = false;
    renew = true;
  }
  if (!renew) return;
  RowTriangle[row] = visible;
  // A declaration or processing instruction keeps its own icon.
  if (ele->IsNormal()) RowPicture[row] = picelement();
  // The owner is told of the row's new look with its element.
  if (owner_) owner_->RowsDataChanged(row, ele);
}

String DocumentTreeView::TextOfRow(Integer row) {
  String out;
  Guarded("xmllist: TextOfRow", [&] {
    const NodeRef node = NodeOfRow(row);
    if (!node) return;
    if (auto ele = TryCast<MarkupNode>(node)) {
      // An element gives its rendered source. Other nodes give their Text, and a nil Text leaves
      // the result empty.
      const Tessel t = ele->RenderWhiteLoose();
      if (!t.IsNil()) out = t.ToString();
    } else if (!node->Text.IsNil()) {
      out = node->Text.ToString();
    }
  });
  return out;
}

MarkupNodeRef DocumentTreeView::GetPI() {
  if (!Root) return nullptr;
  // Texts flagged by IsExComment are skipped. The first other child decides: an xml processing
  // instruction is returned, and anything else gives nil.
  for (Integer i = 0; i <= Root->UboundChild(); ++i) {
    const NodeRef& c = Root->Child[i];
    if (auto t = TryCast<TextNode>(c)) {
      if (t->IsExComment()) continue;
      return nullptr;
    }
    // Any child of Root that is not a text is taken as a markup node.
    auto ele = Cast<MarkupNode>(c);
    if (ele->IsPI() && ele->Name().Equals("xml")) return ele;
    return nullptr;
  }
  return nullptr;
}

void DocumentTreeView::ForceUpdateXMLStructure() {
  // The flag keeps the change until it can be reported.
  pXMLStructureChanged = true;
  TryCallXMLStructureChanged();
}

void DocumentTreeView::TryCallXMLStructureChanged() {
  // While a lock is held the flag stays set, and a later call, such as the one at the end of
  // SyncSelection, delivers a single Altered.
  if (LockUpdate != 0 || !pXMLStructureChanged) return;
  pXMLStructureChanged = false;
  if (owner_) owner_->Altered();
}

// ---- Selection ----

void DocumentTreeView::SyncSelMarks() {
  if (selSyncDeferred_ > 0)
    selSyncPending_ = true;
  else
    UpdateSelArray();
}

DocumentTreeView::DeferSelSync::DeferSelSync(DocumentTreeView& list) : list_(list) {
  ++list_.selSyncDeferred_;
}

DocumentTreeView::DeferSelSync::~DeferSelSync() {
  // Only the outermost DeferSelSync syncs, and only when a sync was asked for meanwhile. Nested
  // ones just decrement the count.
  if (--list_.selSyncDeferred_ > 0 || !list_.selSyncPending_) return;
  list_.selSyncPending_ = false;
  list_.UpdateSelArray();
}

void DocumentTreeView::UpdateSelArray() {
  Guarded("xmllist: UpdateSelArray", [&] {
    // The marks are rebuilt from scratch from the list's current selection.
    selMark_.clear();
    for (Integer r = 0; r <= uBoundRows; ++r)
      if (pSelected[r]) SetSelMark(r, true);
  });
}

MarkupNodeRef DocumentTreeView::SelParent() {
  MarkupNodeRef parent;
  Guarded("xmllist: SelParent", [&] {
    if (selMark_.empty()) return;
    // The parent is taken from the last row that is both selected and accepted. All accepted rows
    // are siblings, so any one of them gives the same parent, or nil when none is accepted.
    for (Integer r = uBoundRows; r >= 0; --r) {
      if (pSelected[r] && SelMark(r)) {
        parent = TryCast<MarkupNode>(NodeOfRow(r)->Parent);
        return;
      }
    }
  });
  return parent;
}

void DocumentTreeView::GetSelected(Array<NodeRef>& list) {
  Guarded("xmllist: getselected", [&] {
    list.Clear();
    for (Integer r = 0; r <= uBoundRows; ++r)
      if (pSelected[r]) list.Append(NodeOfRow(r));
  });
}

// With no selection ListIndex is -1, which NodeOfRow turns into nil.
NodeRef DocumentTreeView::SelectedElement() { return NodeOfRow(ListIndex()); }

void DocumentTreeView::evChange() { SyncSelection(false); }

void DocumentTreeView::SyncSelection(Boolean ownerOnly) {
  Guarded("xmllist: Event Change", [&] {
    MarkupNodeRef parent = SelParent();
    Integer count = 0;
    Boolean textSelected = false, elementSelected = false;
    // These counts and flags cover the rows selected now, before any are refused below.
    for (Integer r = 0; r <= uBoundRows; ++r) {
      if (!pSelected[r]) continue;
      count += 1;
      if (IsA<MarkupNode>(NodeOfRow(r)))
        elementSelected = true;
      else
        textSelected = true;
    }
    std::optional<TreeListLock> refusing;
    // Only rows whose selection differs from their mark are looked at. A newly selected row with a
    // different parent is deselected. For example, with row 2 (parent P) accepted and row 7
    // (parent Q) newly added, row 7 is unselected.
    for (Integer r = uBoundRows; r >= 0; --r) {
      const Boolean selected = pSelected[r];
      if (selected == SelMark(r)) continue;
      if (selected) {
        const NodeRef cell = NodeOfRow(r);
        const MarkupNodeRef p = cell ? TryCast<MarkupNode>(cell->Parent) : nullptr;
        // With nothing accepted yet, the first newly selected row found from the bottom sets the
        // parent.
        if (!parent) parent = p;
        if (p.Get() != parent.Get()) {
          if (!refusing) refusing.emplace(*this);
          SetSelected(r, false);
          continue;
        }
      }
      SetSelMark(r, selected);
    }
    // SelCount is read after the refusals, while count includes the refused rows.
    const Integer selCount = SelCount();
    const Integer clickType = GetClickType();
    if (owner_) owner_->SelectData(selCount, textSelected, elementSelected, clickType, count, ownerOnly);
    // The lock taken at the first refusal is released only after the owner has been told.
    if (refusing) refusing->Unlock();
    TryCallXMLStructureChanged();
  });
}

// ---- Showing a node ----

Boolean DocumentTreeView::OpenPathWayToXML(const NodeRef& node) {
  if (!node) return false;
  // A node that already has a row needs no opening.
  if (GetRowOfXML(node) >= 0) return true;
  // The node and its ancestors below the document node, the node first.
  std::vector<const Node*> chain;
  // The chain stops below Root. For a node outside the document, it runs to the top and no row
  // matches, so the result is false.
  for (const Node* cur = node.Get(); cur && cur != Root.Get(); cur = cur->Parent.Get())
    chain.push_back(cur);
  Boolean found = false;
  {
    TreeListLock lock(*this);
    {
      DeferSelSync deferred(*this);
      // The rows of the ancestors lie on one path down from a top-level row: follow it from
      // the top to the nearest ancestor of the node that has a row, and open the way from
      // there one row at a time. Each search goes on below the row the last one found, so
      // the whole walk reads each row at most once besides the rows that opening adds.
      std::size_t k = chain.size();
      Integer row = -1;
      // Starting from row (-1 for Root), descend looks among that row's direct children for the
      // next ancestor in the chain. It stops at a closed row or when no child matches.
      const auto descend = [&] {
        while (k > 0) {
          const Node* want = chain[k - 1];
          const Integer depth = row < 0 ? -1 : RowDepth[row];
          if (row >= 0 && !pExpanded[row]) return;
          Integer hit = -1;
          // The scan ends at the end of the current row's subtree.
          for (Integer r = row + 1; r <= uBoundRows && RowDepth[r] > depth; ++r) {
            if (RowDepth[r] == depth + 1 && RowTag[r].Get() == want) {
              hit = r;
              break;
            }
          }
          if (hit < 0) return;
          row = hit;
          --k;
        }
      };
      descend();
      // k: the chain index of the row's node (chain.size() when no ancestor has a row).
      while (k < chain.size()) {
        // When k is 0 the node itself has a row. For example, with chain [C, B, A], A open at row
        // 0 and B closed at row 3, descend stops at row 3; row 3 is expanded and C is found.
        if (k == 0) {
          found = true;
          break;
        }
        // An open row that shows no row for the next ancestor cannot be opened further, so the
        // result is false.
        if (pExpanded[row]) break;
        SetExpanded(row, true);
        descend();
      }
    }
    lock.Unlock();
  }
  // The expansion change is raised after the lock is released.
  TryCallExpansionChange();
  return found;
}

void DocumentTreeView::ShowXML(const NodeRef& node, Boolean scroll, Boolean ownerOnly) {
  TreeListLock lock(*this);
  // The selection is cleared first, so the node ends up selected alone.
  UnSelect();
  if (OpenPathWayToXML(node)) {
    // The row is looked up again because opening the way added rows.
    const Integer r = GetRowOfXML(node);
    if (r >= 0) {
      SetSelected(r, true);
      // Scrolling to r - 1 leaves one row visible above the node.
      if (scroll) SetScrollPos(r - 1);
    }
  }
  if (!ownerOnly) {
    lock.UnlockAndCallChange();
  } else {
    // The change event as the unlock raises it, with the owner told how.
    lock.Unlock();
    // This mirrors UnlockAndCallChange, but passes ownerOnly to SelectData. Clearing pSelChanged
    // first keeps the change from being raised twice.
    if (LockUpdate == 0 && pSelChanged) {
      pSelChanged = false;
      SyncSelection(true);
      TreeListView::Event_Change();
    }
  }
  TryCallExpansionChange();
}

void DocumentTreeView::SelectThisElement(const NodeRef& node) {
  TreeListLock lock(*this);
  // Unlike ShowXML the selection is not cleared, so the node's row is added to it.
  if (OpenPathWayToXML(node)) SetSelected(GetRowOfXML(node), true);
  lock.UnlockAndCallChange();
  TryCallExpansionChange();
}

void DocumentTreeView::ElementChanged(const NodeRef& node) {
  if (owner_) owner_->ElementExternallyChanged(node);
}

void DocumentTreeView::ResetClickType() {
  // The next click's type is worked out without memory of the previous one.
  pPrevCallSelType = -1;
  pMouseDownX = 0;
}

// ---- Expansion ----

void DocumentTreeView::evExpandRow(Integer row) {
  Guarded("xmllist: ExpandRow", [&] {
    // Expand-all follows the option gesture of this expand. The flag keeps that value afterwards.
    XMLExpandAll = Input()->OptionGesture();
    OpenRow(row);
    TryCallExpansionChange();
  });
}

void DocumentTreeView::evCollapseRow(Integer row) {
  // Collapsing removes rows row + 1 through row + progeny, so their nodes lose their marks. For
  // example, row 2 with three rows below it drops the marks of rows 3 to 5.
  Guarded("xmllist: collapserow", [&] { DropSelMarks(row + 1, row + RowProgenyCount(row)); });
}

void DocumentTreeView::SetXMLExpansionOfSelected(Boolean expand) {
  TreeListLock lock(*this);
  // This is optional so it can end before the unlock, so the marks are synced before the change is
  // raised.
  std::optional<DeferSelSync> deferred(std::in_place, *this);
  const auto openFully = [this](Integer row) {
    XMLExpandAll = true;
    OpenRow(row);
    XMLExpandAll = false;
  };
  if (SelCount() > 0) {
    // Rows are walked from the last one up, so rows opened or closed below r leave the rows still
    // to visit with their numbers.
    for (Integer r = uBoundRows; r >= 0; --r) {
      if (r > uBoundRows || !pSelected[r]) continue;
      // A row already in the wanted state is left alone when collapsing. When expanding, its
      // closed descendants are opened.
      if (pExpanded[r] == expand) {
        if (expand) openFully(r);
      } else {
        SetExpanded(r, expand);
      }
    }
  } else {
    for (Integer r = uBoundRows; r >= 0; --r) {
      if (r > uBoundRows) continue;
      if (expand) {
        // An open row's rows below were all opened before it, from the last row up: a
        // second walk through them would find nothing more to open.
        if (!pExpanded[r]) openFully(r);
      } else {
        XMLExpandAll = true;
        SetExpanded(r, false);
        XMLExpandAll = false;
      }
    }
  }
  deferred.reset();
  lock.UnlockAndCallChange();
  TryCallExpansionChange();
}

void DocumentTreeView::ExpandSelRowFully() {
  const Integer sel = ListIndex();
  // With nothing selected, each depth-0 row is opened fully, from the last one up.
  if (sel < 0) {
    TreeListLock lock(*this);
    for (Integer r = uBoundRows; r >= 0; --r) {
      if (RowDepth[r] != 0) continue;
      XMLExpandAll = true;
      OpenRow(r);
    }
    XMLExpandAll = false;
    lock.Unlock();
  } else {
    XMLExpandAll = true;
    OpenRow(sel);
    XMLExpandAll = false;
  }
  TryCallExpansionChange();
}

void DocumentTreeView::UpdateChildrenOfElement(const NodeRef& node, Boolean keepSelection) {
  if (!node) return;
  const Boolean isRoot = node.Get() == Root.Get();
  const Integer row = isRoot ? -1 : GetRowOfXML(node);
  // Only Root or an element whose row is listed and open is refreshed.
  if (!isRoot && (row < 0 || !pExpanded[row])) return;
  std::vector<bool> wasSelected;
  const Integer n = node->UboundChild();
  if (keepSelection) {
    for (Integer i = 0; i <= n; ++i) {
      // The selection is remembered by child index. After the refresh the child now at the same
      // index is selected. For example, if the second child was selected and the first is removed,
      // the old third child ends up selected.
      const Integer r = GetRowOfXML(node->Children()[i]);
      wasSelected.push_back(r >= 0 && pSelected[r]);
    }
  }
  if (row < 0) {
    // For Root the whole list is rebuilt, which also clears the selection before it is restored.
    XMLInit();
  } else {
    // Collapsing and then expanding the row relists its children.
    SetExpanded(row, false);
    SetExpanded(row, true);
  }
  if (keepSelection) {
    // The index is bounded by both the old and the new child counts.
    for (Integer i = 0; i <= n && i <= node->UboundChild(); ++i) {
      if (!wasSelected[static_cast<std::size_t>(i)]) continue;
      const Integer r = GetRowOfXML(node->Children()[i]);
      if (r >= 0) SetSelected(r, true);
    }
  }
}

NodeRef DocumentTreeView::GetDirSel(const NodeRef& node, Boolean forward) {
  if (!node) return nullptr;
  const NodeRef s = forward ? node->NextSibling() : node->PrevSibling();
  // A sibling counts only if it has a row; otherwise the result is nil.
  return s && GetRowOfXML(s) >= 0 ? s : nullptr;
}

void DocumentTreeView::ScrollToSelection() { SetScrollPos(ListIndex()); }

void DocumentTreeView::HandleKeyCode(Integer code) {
  switch (code) {
    case Keyboard::kBackspace:
      // Backspace deletes backward and Delete forward, and both only when a row is selected.
      if (ListIndex() >= 0) DeleteXMLSelected(false);
      break;
    case Keyboard::kDelete:
      if (ListIndex() >= 0) DeleteXMLSelected(true);
      break;
    case Keyboard::kDown:
      ResetClickType();
      MoveSelection(1);
      break;
    case Keyboard::kUp:
      ResetClickType();
      MoveSelection(-1);
      break;
    case Keyboard::kHome:
      SetScrollPos(0);
      break;
    case Keyboard::kEnd:
      // The last row is put at the bottom of the view. For example, 100 rows with 20 in view
      // scroll to 80.
      SetScrollPos(uBoundRows - RowsInView() + 1);
      break;
    case Keyboard::kPageUp:
      // A page moves one row less than the view holds, so one row stays in sight.
      SetScrollPos(ScrollPosition - RowsInView() + 1);
      break;
    case Keyboard::kPageDown:
      SetScrollPos(ScrollPosition + RowsInView() - 1);
      break;
    case Keyboard::kBackquote:
      ScrollToSelection();
      break;
    default:
      break;
  }
}

void DocumentTreeView::AppendElement(const NodeRef& node) {
  String text;
  Ref<Picture> picture;
  Boolean flag = true;
  // flag serves first as the leaf answer, then as cut. The row is added without a triangle either
  // way.
  NodeRowLook::GetRowTypeForXML(node, text, picture, flag);
  const String cell = RowTextSafe(text, flag);
  AddRowOrFolder(cell, false);
  // uBoundRows is now the row just added.
  InsertPropXMLCells(uBoundRows, node);
  RowPicture[uBoundRows] = picture;
}

// ---- Events of the list ----

void DocumentTreeView::Event_ListOpen() { evOpen(); }

void DocumentTreeView::evOpen() {
  Guarded("xmllist: open", [&] {
    // The list is unlocked and set to multiple selection and text drops before the rows are built
    // and the base open event runs.
    IsLocked = false;
    IsSelMulti = true;
    AcceptTextDrop();
    XMLInit();
  });
  TreeListView::Event_ListOpen();
}

void DocumentTreeView::Event_Change() {
  // The marks and the owner are brought up to date before the base class raises the change.
  evChange();
  TreeListView::Event_Change();
}

void DocumentTreeView::Event_ExpandRow(Integer row) { evExpandRow(row); }

void DocumentTreeView::Event_CollapseRow(Integer row) { evCollapseRow(row); }

void DocumentTreeView::Event_DisposeEvent() { evDisposeEvent(); }

void DocumentTreeView::evDisposeEvent() {
  Guarded("xmllist: disposeevent", [&] {
    // Unlike LetGoOfRoot, the tree is disposed. Clearing the owner stops later events from
    // reaching the window.
    if (Root) Root->Dispose();
    Root = nullptr;
    PropertyOffsets.Clear();
    TextOffsets.Clear();
    selMark_.clear();
    owner_ = nullptr;
  });
  TreeListView::Event_DisposeEvent();
}

void DocumentTreeView::Event_CMMDown(Integer row) { evCMMDown(row); }

void DocumentTreeView::evCMMDown(Integer row) {
  (void)row;
  Guarded("xmllist: cmmdown", [&] {
    if (owner_) owner_->CMMTagDown();
  });
}

void DocumentTreeView::Event_ScrollChanged() { evScrollChanged(); }

void DocumentTreeView::evScrollChanged() {}

void DocumentTreeView::Event_ClickedOnSameRow() { evClickedOnSameRow(); }

void DocumentTreeView::evClickedOnSameRow() {
  const Integer clickType = GetClickType();
  if (owner_) owner_->ClickedOnSameRow(clickType);
}

void DocumentTreeView::Event_ClickedOnDiffRow() { pPrevCallSelType = -1; }

void DocumentTreeView::Event_MouseEnter() {
  evMouseEnter();
  TreeListView::Event_MouseEnter();
}

void DocumentTreeView::evMouseEnter() {
  // A hidden view shows no tip. Resetting LastMoveRow makes the next move report its row.
  if (!Visible()) return;
  LastMoveRow = -1;
  if (MyToolTip) MyToolTip->ShowTip(this);
}

void DocumentTreeView::Event_MouseExit() {
  evMouseExit();
  TreeListView::Event_MouseExit();
}

void DocumentTreeView::evMouseExit() {
  LastMoveRow = -1;
  if (MyToolTip) MyToolTip->ClearMyTip(this);
}

void DocumentTreeView::Event_MouseMove(Integer x, Integer y) {
  TreeListView::Event_MouseMove(x, y);
  // The base class handles every move. A report goes out only when asked for and only when the row
  // under the pointer changes; a row of -1 hands over Root, as GetXMLInCell maps it.
  if (!SendMouseMoveEvent) return;
  const Integer row = RowAtPos(y);
  if (row == LastMoveRow) return;
  LastMoveRow = row;
  if (owner_) owner_->MouseOverRow(row, GetXMLInCell(row));
}
