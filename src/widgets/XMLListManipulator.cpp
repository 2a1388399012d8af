// The tree view's rows, selection and expansion, the list events it answers, and its keys.
// Drawing is in XMLListManipulatorDrawing.cpp; editing, insertion, drag and drop,
// snapshots and the consistency check in XMLListManipulatorEdit.cpp.
#include "widgets/XMLListManipulator.h"

#include <optional>
#include <vector>

#include "services/AppEditorModuleMessages.h"
#include "services/AppEditorModuleSettings.h"
#include "services/NamedPictures.h"
#include "platform/runtime/RuntimeHost.h"
#include "widgets/XMLListSupport.h"
#include "widgets/myXMLStuff.h"
#include "xml/XML_Commands.h"

using XMLListSupport::Guarded;
using XMLListSupport::LineEndsToSpaces;

XMLListManipulator::XMLListManipulator() = default;

XMLListManipulator::~XMLListManipulator() = default;

// ---- Row data ----

TreeVarRef XMLListManipulator::XMLCell(Integer row) const {
  // Valid rows run from 0 to uBoundRows; any other row gives nullptr.
  if (row < 0 || row > uBoundRows) return nullptr;
  // Only nodes are ever stored in the tag column.
  return TreeVarRef(static_cast<TreeVar*>(RowTag[row].Get()));
}

// Marks are keyed by node, not by row, so a mark follows its node when rows move.
Boolean XMLListManipulator::SelMark(Integer row) const {
  if (row < 0 || row > uBoundRows || selMark_.empty()) return false;
  return selMark_.count(static_cast<const TreeVar*>(RowTag[row].Get())) > 0;
}

void XMLListManipulator::SetSelMark(Integer row, Boolean value) {
  // Makes no range check, so callers pass a valid row; a row without a node is skipped.
  const auto* node = static_cast<const TreeVar*>(RowTag[row].Get());
  if (!node) return;
  if (value)
    selMark_.insert(node);
  else
    selMark_.erase(node);
}

void XMLListManipulator::DropSelMarks(Integer first, Integer last) {
  if (selMark_.empty()) return;
  // Walks from last, capped at uBoundRows, down to first but never below 0. Collapsing row 3 with
  // 5 rows beneath it clears rows 4 to 8.
  for (Integer r = std::min(last, uBoundRows); r >= first && r >= 0; --r) SetSelMark(r, false);
}

TreeVarRef XMLListManipulator::GetXMLInCell(Integer row) {
  // Row -1 stands for the document root.
  if (row == -1) return Root;
  return XMLCell(row);
}

TreeVarRef XMLListManipulator::GetRootOrXMLInCell(Integer row) {
  // Any row outside 0..uBoundRows, not only -1, gives Root.
  if (row >= 0 && row <= uBoundRows) return XMLCell(row);
  return Root;
}

Integer XMLListManipulator::GetRowOfXML(const TreeVarRef& node) {
  Integer found = -1;
  Guarded("xmllist: getrowofXML", [&] {
    // Root and null have no row and give -1; otherwise the search runs from the last row up.
    if (!node || node.Get() == Root.Get()) return;
    const RefObject* target = node.Get();
    for (Integer r = uBoundRows; r >= 0; --r) {
      if (RowTag[r].Get() == target) {
        found = r;
        return;
      }
    }
  });
  return found;
}

String XMLListManipulator::XMLCellTextSafe(const String& text) {
  Boolean cut = false;
  return XMLCellTextSafe(text, cut);
}

String XMLListManipulator::XMLCellTextSafe(const String& text, Boolean& cut) {
  // The text is trimmed of white space, unescaped and cut to the cell's length, cut tells whether
  // the length cut changed it, and line ends become spaces. A nil result gives an empty string.
  const Tessel s = XML_Commands::UnEscapeXMLString(XML_Commands::XMLTrimWhiteSpace(Tessel(text)));
  const Tessel r = TrimCellTextLength(s);
  cut = !r.Equals(s);
  return LineEndsToSpaces(r.IsNil() ? String() : r.ToString());
}

void XMLListManipulator::AddNodeRow(Integer row, const TreeVarRef& node, Integer depth) {
  String text;
  Ref<Picture> picture;
  Boolean isLeaf = true;
  myXMLStuff::GetRowTypeForXML(node, text, picture, isLeaf);
  // A row past the end is appended, so its index is then uBoundRows, as the next line sets.
  InsertRofol(row, XMLCellTextSafe(text), !isLeaf);
  if (row < 0 || row > uBoundRows) row = uBoundRows;
  RowPicture[row] = picture;
  RowDepth[row] = depth;
  InsertPropXMLCells(row, node);
}

void XMLListManipulator::InsertPropXMLCells(Integer row, const TreeVarRef& node) {
  Guarded("xmllist: insertpropxmlcells", [&] {
    if (row < 0 || row > uBoundRows) return;
    // Sets the row's node and clears that node's selection mark before checking the tree
    // structure.
    RowTag[row] = node;
    SetSelMark(row, false);
  });
  AssertTreeStructure("InsertPropXMLCells.");
}

// ---- Building rows ----

void XMLListManipulator::XMLInit() {
  Guarded("xmllist: init", [&] {
    // Clears the selection and reports that change before the rows are deleted.
    UnSelect();
    TryCallChange();
    TreeListLock lock(*this);
    selMark_.clear();
    DeleteAllRows();
    TextFont = AppEditorModule::MainTextFont;
    TextSize = AppEditorModule::MainTextSize;
    UpdateInternalFontData();
    OpenRowFromRecursive = false;
    LastMoveRow = -1;
    pPrevCallSelType = -1;
    pXMLStructureChanged = false;
    XMLExpandAll = false;
    // Opening row -1 adds the top-level children of Root.
    if (Root) OpenRow(-1);
    lock.Unlock();
    TryCallExpansionChange();
  });
}

void XMLListManipulator::UseRoot(const XML_ElementRef& root) {
  // The old root is disposed of only when a different root replaces it.
  if (Root && Root.Get() != root.Get()) Root->Dispose();
  Root = root;
  XMLInit();
  AssertTreeStructure("UseRoot");
}

void XMLListManipulator::UseRootKeepingRows(const XML_ElementRef& root) {
  std::vector<TreeVarRef> opened, selected;
  // Records nodes rather than row numbers, because UseRoot rebuilds every row.
  for (Integer row = 0; row <= uBoundRows; ++row) {
    if (pExpanded[row]) opened.push_back(XMLCell(row));
    if (pSelected[row]) selected.push_back(XMLCell(row));
  }
  TreeListLock lock(*this);
  UseRoot(root);
  {
    // Any SyncSelMarks raised by the SetExpanded calls below is held back, and UpdateSelArray runs
    // once when the block ends.
    DeferSelSync deferred(*this);
    // Both lists are in row order, which the new rows keep: each search goes on from the
    // row found last, so the rows are read once for each list, not once for each node
    // (only a node left without a row costs a read of the rows after the last one found).
    // Top down, an element's row exists once its parent's row is open.
    const auto rowFrom = [this](const TreeVarRef& node, Integer& from) {
      for (Integer r = from; r <= uBoundRows; ++r) {
        if (RowTag[r].Get() != node.Get()) continue;
        from = r + 1;
        return r;
      }
      return Integer{-1};
    };
    Integer from = 0;
    for (const TreeVarRef& node : opened)
      if (const Integer row = rowFrom(node, from); row >= 0) SetExpanded(row, true);
    from = 0;
    for (const TreeVarRef& node : selected)
      if (const Integer row = rowFrom(node, from); row >= 0) SetSelected(row, true);
  }
  lock.UnlockAndCallChange();
}

void XMLListManipulator::OpenRow(Integer row) {
  // A call counts as top level unless it runs inside another OpenRow's expand-all.
  const Boolean topLevel = !OpenRowFromRecursive;
  Boolean opened = false;
  Guarded("xmllist: OpenRow", [&] {
    Busy busy(busy_);
    // The lock is made only when OpenOneRow really opens a row.
    std::optional<TreeListLock> lock;
    // Under expand-all the rows below open too, depth first from the last row up. The rows
    // still to open wait on a stack, whatever the depth of the tree: opening a row adds
    // rows only below it, so the waiting rows, all above it, keep their numbers.
    std::vector<Integer> pending;
    opened = OpenOneRow(row, !topLevel, lock, pending);
    // While the pending rows open, any OpenRow reached from inside counts as nested: it skips
    // SyncSelMarks and leaves the flag for this call to clear.
    if (!pending.empty()) OpenRowFromRecursive = true;
    while (!pending.empty()) {
      const Integer next = pending.back();
      pending.pop_back();
      Guarded("xmllist: OpenRow", [&] { OpenOneRow(next, true, lock, pending); });
    }
    if (topLevel) {
      OpenRowFromRecursive = false;
      if (opened) SyncSelMarks();
    }
    if (lock) lock->Unlock();
  });
  // Cleared again outside Guarded, so the flag is reset even when the body stopped early.
  if (topLevel) OpenRowFromRecursive = false;
  if (opened) AssertTreeStructure("OpenRow");
}

Boolean XMLListManipulator::OpenOneRow(Integer row, Boolean below, std::optional<TreeListLock>& lock,
                                       std::vector<Integer>& pending) {
  // Answers true for an element with children, whether it opens now or was already open; row -1
  // stands for Root.
  if (row > uBoundRows || row < -1) return false;
  const XML_ElementRef node = TryCast<XML_Element>(GetXMLInCell(row));
  if (!node) return false;
  const Integer n = node->UboundChild();
  if (n < 0) return false;
  // Under expand-all an element with a single text child stays closed: its text is
  // drawn after its name.
  if (below && AppEditorModule::TreeViewText && n == 0 && IsA<XMLText>(node->Child[0])) return false;
  if (!lock) lock.emplace(*this);
  if (row >= 0 && pExpanded[row]) {
    if (XMLExpandAll) {
      // The rows below that are still closed, the last one on top: a walk down through the
      // open rows, from the last child up, meets them in that order, and finds nothing to
      // do at the open ones. One pass over the rows below, however deep they go.
      const Integer depth = RowDepth[row];
      // For open row 2 at depth 1 with closed rows 4 and 6 beneath it, 4 and then 6 are pushed, so
      // 6 opens first.
      for (Integer r = row + 1; r <= uBoundRows && RowDepth[r] > depth; ++r)
        if (!pExpanded[r]) pending.push_back(r);
    }
  } else {
    // Row -1 has no expanded flag, so Root's children are always added at depth 0; XMLInit empties
    // the rows before that.
    Integer childDepth = 0;
    if (row >= 0) {
      pExpanded[row] = true;
      pExpansionChanged = true;
      childDepth = RowDepth[row] + 1;
    }
    // at counts the insertion rows for the visible children, e.g. row 5 with three visible
    // children gives rows 6, 7 and 8.
    Integer at = row;
    for (Integer i = 0; i <= n; ++i) {
      const TreeVarRef& c = node->Child[i];
      if (!myXMLStuff::IsVisibleChild(c)) continue;
      at += 1;
      AddNodeRow(at > uBoundRows ? uBoundRows + 1 : at, c, childDepth);
    }
    // The new rows are pushed in order, so the last child opens first and the rows above it keep
    // their numbers.
    if (XMLExpandAll)
      for (Integer r = row + 1; r <= at; ++r) pending.push_back(r);
  }
  return true;
}

// ---- Refreshing rows ----

void XMLListManipulator::UpdateElement(const TreeVarRef& node) {
  // Only a node that has a row is refreshed, and its triangle is left as it was.
  const Integer r = GetRowOfXML(node);
  if (r < 0) return;
  TreeListLock lock(*this);
  String text;
  Ref<Picture> picture;
  Boolean isLeaf = true;
  myXMLStuff::GetRowTypeForXML(node, text, picture, isLeaf);
  RowPicture[r] = picture;
  Cell[r] = XMLCellTextSafe(text);
  lock.Unlock();
}

void XMLListManipulator::UpdateAllXML() {
  TreeListLock lock(*this);
  // Renews every row's text, picture and triangle, then reports a structure change.
  for (Integer r = uBoundRows; r >= 0; --r) {
    String text;
    Ref<Picture> picture;
    Boolean isLeaf = true;
    myXMLStuff::GetRowTypeForXML(XMLCell(r), text, picture, isLeaf);
    RowPicture[r] = picture;
    Cell[r] = XMLCellTextSafe(text);
    RowTriangle[r] = !isLeaf;
  }
  lock.Unlock();
  ForceUpdateXMLStructure();
}

void XMLListManipulator::UpdateRowTriangleStatus(Integer row) {
  if (row < 0 || row > uBoundRows) return;
  const XML_ElementRef ele = TryCast<XML_Element>(XMLCell(row));
  if (!ele) return;
  const Boolean visible = myXMLStuff::HasVisibleChildren(ele);
  // Renews the row when the triangle no longer matches or when an element marked IsEmpty has
  // gained children; IsEmpty is then cleared.
  Boolean renew = visible != RowTriangle[row];
  if (ele->IsEmpty && ele->IsParent()) {
    ele->IsEmpty = false;
    renew = true;
  }
  if (!renew) return;
  RowTriangle[row] = visible;
  // A declaration or processing instruction keeps its own icon.
  if (ele->IsNormal()) RowPicture[row] = picelement();
  // Tells the owner that the row's data changed.
  if (owner_) owner_->RowsDataChanged(row, ele);
}

// An element gives its loose white-space rendering, any other node its Text, and a row without a
// node an empty string.
String XMLListManipulator::TextOfRow(Integer row) {
  String out;
  Guarded("xmllist: TextOfRow", [&] {
    const TreeVarRef node = XMLCell(row);
    if (!node) return;
    if (auto ele = TryCast<XML_Element>(node)) {
      const Tessel t = ele->RenderWhiteLoose();
      if (!t.IsNil()) out = t.ToString();
    } else if (!node->Text.IsNil()) {
      out = node->Text.ToString();
    }
  });
  return out;
}

XML_ElementRef XMLListManipulator::GetPI() {
  if (!Root) return nullptr;
  // Comment text is skipped; the first other child decides the answer. A comment followed by the
  // xml declaration gives that element, while leading text gives nullptr.
  for (Integer i = 0; i <= Root->UboundChild(); ++i) {
    const TreeVarRef& c = Root->Child[i];
    if (auto t = TryCast<XMLText>(c)) {
      if (t->IsExComment()) continue;
      return nullptr;
    }
    auto ele = Cast<XML_Element>(c);
    if (ele->IsPI() && ele->Name().Equals("xml")) return ele;
    return nullptr;
  }
  return nullptr;
}

void XMLListManipulator::ForceUpdateXMLStructure() {
  pXMLStructureChanged = true;
  TryCallXMLStructureChanged();
}

void XMLListManipulator::TryCallXMLStructureChanged() {
  // While locked, the flag stays set, so a later call after unlocking reports the change.
  if (LockUpdate != 0 || !pXMLStructureChanged) return;
  pXMLStructureChanged = false;
  if (owner_) owner_->Altered();
}

// ---- Selection ----

void XMLListManipulator::SyncSelMarks() {
  // While deferred, only the need to sync is noted.
  if (selSyncDeferred_ > 0)
    selSyncPending_ = true;
  else
    UpdateSelArray();
}

// The count lets these objects nest; only the outermost one, with a sync pending, runs
// UpdateSelArray.
XMLListManipulator::DeferSelSync::DeferSelSync(XMLListManipulator& list) : list_(list) {
  ++list_.selSyncDeferred_;
}

XMLListManipulator::DeferSelSync::~DeferSelSync() {
  if (--list_.selSyncDeferred_ > 0 || !list_.selSyncPending_) return;
  list_.selSyncPending_ = false;
  list_.UpdateSelArray();
}

void XMLListManipulator::UpdateSelArray() {
  Guarded("xmllist: UpdateSelArray", [&] {
    // Rebuilds the marks from the rows that are selected now.
    selMark_.clear();
    for (Integer r = 0; r <= uBoundRows; ++r)
      if (pSelected[r]) SetSelMark(r, true);
  });
}

XML_ElementRef XMLListManipulator::SelParent() {
  XML_ElementRef parent;
  Guarded("xmllist: SelParent", [&] {
    if (selMark_.empty()) return;
    // Takes the parent of the last row that is both selected and marked; it is null when there is
    // none or when that parent is not an element.
    for (Integer r = uBoundRows; r >= 0; --r) {
      if (pSelected[r] && SelMark(r)) {
        parent = TryCast<XML_Element>(XMLCell(r)->Parent);
        return;
      }
    }
  });
  return parent;
}

void XMLListManipulator::GetSelected(Array<TreeVarRef>& list) {
  Guarded("xmllist: getselected", [&] {
    list.Clear();
    // Fills the list in row order.
    for (Integer r = 0; r <= uBoundRows; ++r)
      if (pSelected[r]) list.Append(XMLCell(r));
  });
}

TreeVarRef XMLListManipulator::SelectedElement() { return XMLCell(ListIndex()); }

void XMLListManipulator::evChange() {
  // Keeps the selection to siblings. The parent is that of the marked selection, or else that of
  // the first newly selected row found from the bottom.
  Guarded("xmllist: Event Change", [&] {
    XML_ElementRef parent = SelParent();
    Integer count = 0;
    Boolean textSelected = false, elementSelected = false;
    // count and the two kinds are taken before any row is refused, while SelCount is read after,
    // so the two counts can differ.
    for (Integer r = 0; r <= uBoundRows; ++r) {
      if (!pSelected[r]) continue;
      count += 1;
      if (IsA<XML_Element>(XMLCell(r)))
        elementSelected = true;
      else
        textSelected = true;
    }
    std::optional<TreeListLock> refusing;
    for (Integer r = uBoundRows; r >= 0; --r) {
      const Boolean selected = pSelected[r];
      // Rows whose mark already matches are skipped, and deselected rows lose their mark.
      if (selected == SelMark(r)) continue;
      if (selected) {
        const TreeVarRef cell = XMLCell(r);
        const XML_ElementRef p = cell ? TryCast<XML_Element>(cell->Parent) : nullptr;
        // With nothing marked, and rows 7 and 3 newly selected under different parents, row 7's
        // parent is taken and row 3 is deselected.
        if (!parent) parent = p;
        if (p.Get() != parent.Get()) {
          // The lock is taken at the first refusal and released after the owner has been told.
          if (!refusing) refusing.emplace(*this);
          SetSelected(r, false);
          continue;
        }
      }
      SetSelMark(r, selected);
    }
    const Integer selCount = SelCount();
    const Integer clickType = GetClickType();
    if (owner_) owner_->SelectData(selCount, textSelected, elementSelected, clickType, count);
    if (refusing) refusing->Unlock();
    TryCallXMLStructureChanged();
  });
}

// ---- Showing a node ----

Boolean XMLListManipulator::OpenPathWayToXML(const TreeVarRef& node) {
  // Answers true when the node already has a row or gets one once its ancestors open.
  if (!node) return false;
  if (GetRowOfXML(node) >= 0) return true;
  // The node and its ancestors below the document node, the node first.
  std::vector<const TreeVar*> chain;
  for (const TreeVar* cur = node.Get(); cur && cur != Root.Get(); cur = cur->Parent.Get())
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
      const auto descend = [&] {
        while (k > 0) {
          const RefObject* want = chain[k - 1];
          // Root's depth counts as -1, so the first search looks at the top-level rows at depth 0.
          const Integer depth = row < 0 ? -1 : RowDepth[row];
          if (row >= 0 && !pExpanded[row]) return;
          Integer hit = -1;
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
        if (k == 0) {
          found = true;
          break;
        }
        // An ancestor that is already open but whose child was not found means the node has no
        // row, so the answer stays false.
        if (pExpanded[row]) break;
        SetExpanded(row, true);
        // Searches on below the row that was just opened.
        descend();
      }
    }
    lock.Unlock();
  }
  TryCallExpansionChange();
  return found;
}

void XMLListManipulator::ShowXML(const TreeVarRef& node, Boolean scroll) {
  TreeListLock lock(*this);
  UnSelect();
  if (OpenPathWayToXML(node)) {
    const Integer r = GetRowOfXML(node);
    if (r >= 0) {
      SetSelected(r, true);
      // Scrolls so that the row sits one below the top of the view.
      if (scroll) SetScrollPos(r - 1);
    }
  }
  lock.UnlockAndCallChange();
  TryCallExpansionChange();
}

void XMLListManipulator::SelectThisElement(const TreeVarRef& node) {
  TreeListLock lock(*this);
  // Adds the node's row to the current selection without clearing it.
  if (OpenPathWayToXML(node)) SetSelected(GetRowOfXML(node), true);
  lock.UnlockAndCallChange();
  TryCallExpansionChange();
}

void XMLListManipulator::ElementChanged(const TreeVarRef& node) {
  if (owner_) owner_->ElementExternallyChanged(node);
}

void XMLListManipulator::ResetClickType() {
  pPrevCallSelType = -1;
  pMouseDownX = 0;
}

// ---- Expansion ----

void XMLListManipulator::evExpandRow(Integer row) {
  Guarded("xmllist: ExpandRow", [&] {
    // Holding the option gesture while expanding opens the whole subtree.
    XMLExpandAll = Input()->OptionGesture();
    OpenRow(row);
    TryCallExpansionChange();
  });
}

void XMLListManipulator::evCollapseRow(Integer row) {
  // Drops the marks of the rows that lie under the collapsed row.
  Guarded("xmllist: collapserow", [&] { DropSelMarks(row + 1, row + RowProgenyCount(row)); });
}

void XMLListManipulator::SetXMLExpansionOfSelected(Boolean expand) {
  TreeListLock lock(*this);
  // Kept optional so the sync can run before the lock's change call below.
  std::optional<DeferSelSync> deferred(std::in_place, *this);
  const auto openFully = [this](Integer row) {
    XMLExpandAll = true;
    OpenRow(row);
    XMLExpandAll = false;
  };
  if (SelCount() > 0) {
    // Walking from the last row up, opening or closing a row changes only the rows below it, so
    // the rows still to visit keep their numbers.
    for (Integer r = uBoundRows; r >= 0; --r) {
      if (r > uBoundRows || !pSelected[r]) continue;
      // A selected row already in the asked state is only opened fully when expanding.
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
        // Closes each row with XMLExpandAll set for the duration of the call.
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

void XMLListManipulator::ExpandSelRowFully() {
  const Integer sel = ListIndex();
  // With no selection, every top-level row is opened fully, from the last one up.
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

void XMLListManipulator::UpdateChildrenOfElement(const TreeVarRef& node, Boolean keepSelection) {
  if (!node) return;
  const Boolean isRoot = node.Get() == Root.Get();
  const Integer row = isRoot ? -1 : GetRowOfXML(node);
  // Acts only for Root or for a node whose row is open.
  if (!isRoot && (row < 0 || !pExpanded[row])) return;
  std::vector<bool> wasSelected;
  const Integer n = node->UboundChild();
  // Remembers the selection by child position, so after a change position i maps to whichever
  // child is now there.
  if (keepSelection) {
    for (Integer i = 0; i <= n; ++i) {
      const Integer r = GetRowOfXML(node->Child[i]);
      wasSelected.push_back(r >= 0 && pSelected[r]);
    }
  }
  if (row < 0) {
    XMLInit();
  } else {
    // Closing and reopening the row rebuilds its child rows, while XMLInit rebuilds everything for
    // Root.
    SetExpanded(row, false);
    SetExpanded(row, true);
  }
  if (keepSelection) {
    // Bounded by both the old and the new child count, e.g. 3 children before and 2 after gives
    // positions 0 and 1.
    for (Integer i = 0; i <= n && i <= node->UboundChild(); ++i) {
      if (!wasSelected[static_cast<std::size_t>(i)]) continue;
      const Integer r = GetRowOfXML(node->Child[i]);
      if (r >= 0) SetSelected(r, true);
    }
  }
}

TreeVarRef XMLListManipulator::GetDirSel(const TreeVarRef& node, Boolean forward) {
  if (!node) return nullptr;
  const TreeVarRef s = forward ? node->NextSibling() : node->PrevSibling();
  // A sibling is answered only when it has a row.
  return s && GetRowOfXML(s) >= 0 ? s : nullptr;
}

void XMLListManipulator::ScrollToSelection() { SetScrollPos(ListIndex()); }

void XMLListManipulator::HandleKeyCode(Integer code) {
  // 8 and 127 delete the selection, passing false and true. 31 and 30 move it by +1 and -1. 1 and
  // 4 scroll to the first and last page, 11 and 12 scroll one page less one row, and 96 scrolls to
  // the selection.
  switch (code) {
    case 8:
      if (ListIndex() >= 0) DeleteXMLSelected(false);
      break;
    case 127:
      if (ListIndex() >= 0) DeleteXMLSelected(true);
      break;
    case 31:
      ResetClickType();
      MoveSelection(1);
      break;
    case 30:
      ResetClickType();
      MoveSelection(-1);
      break;
    case 1:
      SetScrollPos(0);
      break;
    case 4:
      // With 100 rows and 20 in view, the scroll position becomes 80, showing rows 80 to 99.
      SetScrollPos(uBoundRows - RowsInView() + 1);
      break;
    case 11:
      SetScrollPos(ScrollPosition - RowsInView() + 1);
      break;
    case 12:
      SetScrollPos(ScrollPosition + RowsInView() - 1);
      break;
    case 96:
      ScrollToSelection();
      break;
    default:
      break;
  }
}

void XMLListManipulator::AppendElement(const TreeVarRef& node) {
  String text;
  Ref<Picture> picture;
  Boolean flag = true;
  myXMLStuff::GetRowTypeForXML(node, text, picture, flag);
  // flag, which held isLeaf, now takes the cut result; the appended row gets no triangle whatever
  // isLeaf was.
  const String cell = XMLCellTextSafe(text, flag);
  AddRofol(cell, false);
  InsertPropXMLCells(uBoundRows, node);
  RowPicture[uBoundRows] = picture;
}

// ---- Events of the list ----

void XMLListManipulator::Event_ListOpen() { evOpen(); }

void XMLListManipulator::evOpen() {
  Guarded("xmllist: open", [&] {
    // Turns on multiple selection and text drops, then builds the rows before the base event runs.
    IsLocked = false;
    IsSelMulti = true;
    AcceptTextDrop();
    XMLInit();
  });
  iTunesTreeList::Event_ListOpen();
}

void XMLListManipulator::Event_Change() {
  evChange();
  iTunesTreeList::Event_Change();
}

void XMLListManipulator::Event_ExpandRow(Integer row) { evExpandRow(row); }

void XMLListManipulator::Event_CollapseRow(Integer row) { evCollapseRow(row); }

void XMLListManipulator::Event_DisposeEvent() { evDisposeEvent(); }

void XMLListManipulator::evDisposeEvent() {
  // Disposes of the tree and clears the offsets, marks and owner before the base event runs.
  Guarded("xmllist: disposeevent", [&] {
    if (Root) Root->Dispose();
    Root = nullptr;
    PropertyOffsets.Clear();
    TextOffsets.Clear();
    selMark_.clear();
    owner_ = nullptr;
  });
  iTunesTreeList::Event_DisposeEvent();
}

void XMLListManipulator::Event_CMMDown(Integer row) { evCMMDown(row); }

void XMLListManipulator::evCMMDown(Integer row) {
  (void)row;
  Guarded("xmllist: cmmdown", [&] {
    if (owner_) owner_->CMMTagDown();
  });
}

void XMLListManipulator::Event_ScrollChanged() { evScrollChanged(); }

void XMLListManipulator::evScrollChanged() {}

void XMLListManipulator::Event_ClickedOnSameRow() { evClickedOnSameRow(); }

void XMLListManipulator::evClickedOnSameRow() {
  const Integer clickType = GetClickType();
  if (owner_) owner_->ClickedOnSameRow(clickType);
}

// A click on another row forgets the earlier click type.
void XMLListManipulator::Event_ClickedOnDiffRow() { pPrevCallSelType = -1; }

void XMLListManipulator::Event_MouseEnter() {
  evMouseEnter();
  iTunesTreeList::Event_MouseEnter();
}

void XMLListManipulator::evMouseEnter() {
  if (!Visible()) return;
  // Resetting LastMoveRow makes the next move report its row again.
  LastMoveRow = -1;
  if (MyToolTip) MyToolTip->ShowTip(this);
}

void XMLListManipulator::Event_MouseExit() {
  evMouseExit();
  iTunesTreeList::Event_MouseExit();
}

void XMLListManipulator::evMouseExit() {
  LastMoveRow = -1;
  if (MyToolTip) MyToolTip->ClearMyTip(this);
}

void XMLListManipulator::Event_MouseMove(Integer x, Integer y) {
  iTunesTreeList::Event_MouseMove(x, y);
  if (!SendMouseMoveEvent) return;
  // A move is reported only when the row changes, and when RowAtPos answers -1 the node passed is
  // Root.
  const Integer row = RowAtPos(y);
  if (row == LastMoveRow) return;
  LastMoveRow = row;
  if (owner_) owner_->MouseOverRow(row, GetXMLInCell(row));
}
