// The tree view's editing: delete, copy, duplicate, paste, select all, insertion at a row,
// drag and drop, the expansion and selection snapshots, and the consistency check of the
// rows against the tree.
#include <unordered_set>
#include <vector>

#include "services/DragAndDrop.h"
#include "services/Messages.h"
#include "services/Settings.h"
#include "services/AppClipboard.h"
#include "services/SourceText.h"
#include "platform/runtime/RuntimeHost.h"
#include "text/Files.h"
#include "widgets/DocumentTreeView.h"
#include "widgets/XMLListSupport.h"
#include "widgets/NodeRowLook.h"
#include "xml/XmlText.h"

using XMLListSupport::Guarded;

namespace {

// Decimal text of n, for the consistency check's messages.
String Num(Integer n) { return std::to_string(n); }

// The last copy of rows: the text it put on the clipboard, and each copied node as it is
// stored (every byte of its texts, no layout added). While the clipboard holds that text, a
// paste reads the nodes back from these, as they were when copied, whatever the white-space
// mode of the place they come from or go to. Held for the life of the process.
struct CopiedRows {
  // The clipboard text as read back right after copying. A paste compares the current clipboard
  // with this to tell whether the clipboard still holds this copy.
  String clipboard;
  // One entry per selected node, in row order.
  std::vector<Tessel> stored;
};

CopiedRows& LastCopy() {
  // Allocated on first use and never deleted, so no destructor runs at exit. The function-local
  // static makes the first initialisation happen once.
  static auto* const copy = new CopiedRows;
  return *copy;
}

// The element that nodes inserted at cell go into: the cell's element (or the document node),
// else the parent of its text, comment or processing instruction.
MarkupNodeRef InsertionTarget(const NodeRef& cell) {
  if (!cell) return nullptr;
  const MarkupNodeRef cellEle = TryCast<MarkupNode>(cell);
  // A root or normal element is its own target; any other cell yields its parent.
  if (cellEle && (cellEle->IsRoot() || cellEle->IsNormal())) return cellEle;
  return Cast<MarkupNode>(cell->Parent);
}

// The nodes of the last copy, read back as they were stored; a list of them when there are
// several. Nil, err set, when one does not read.
NodeRef ReadCopiedRows(const CopiedRows& copy, VerdictRef& err) {
  // Each stored text is parsed into a temporary element. Its children are then moved into one
  // list, and the temporary element is disposed. If any text fails to parse, the list built so far
  // is disposed as well.
  auto list = New<MarkupNode>();
  for (const Tessel& text : copy.stored) {
    auto parsed = New<MarkupNode>();
    parsed->ParseWritten(text, true, err);
    // Each LeaveParent takes the first child out, so Child[0] is always the next one and the loop
    // ends when none are left.
    while (!err && parsed->UboundChild() >= 0) {
      const NodeRef node = parsed->Child[0];
      node->LeaveParent();
      list->AppendAsMyChild(node);
    }
    parsed->Dispose();
    if (err) {
      list->Dispose();
      return nullptr;
    }
  }
  return SourceText::RaiseXML(list);
}

}  // namespace

// ---- Delete ----

void DocumentTreeView::DeleteXMLRow(Integer row) {
  // Rows are removed from the branch's last row back to the row itself, so the numbers not yet
  // removed stay valid. For example, row 4 with two progeny rows removes 6, 5, then 4. Each node
  // is disposed after its row is gone. An out-of-range row changes nothing.
  Guarded("xmllist: deletexmlrow", [&] {
    if (row < 0 || row > uBoundRows) return;
    const Integer n = RowProgenyCount(row);
    TreeListLock lock(*this);
    for (Integer r = row + n; r >= row; --r) {
      const NodeRef node = NodeOfRow(r);
      SetSelMark(r, false);
      RemoveRow(r);
      if (node) node->Dispose();
    }
    pXMLStructureChanged = true;
    lock.Unlock();
  });
  AssertTreeStructure("DeleteXMLRow");
}

// Selected rows and their parents are gathered before anything is deleted. Then the row to select
// afterwards is chosen. The candidates, in order, are the last selected node's neighbour in the
// given direction, then the other direction, then any other child of its parent scanned from the
// end (forward) or the start, and finally that parent unless it is the root.
void DocumentTreeView::DeleteXMLSelected(Boolean forward) {
  Guarded("xmllist: deletexmlselected", [&] {
    std::vector<Integer> rows;
    std::vector<NodeRef> parents;
    for (Integer r = 0; r <= uBoundRows; ++r) {
      if (!pSelected[r]) continue;
      rows.push_back(r);
      parents.push_back(NodeOfRow(r)->Parent);
    }
    if (rows.empty()) {
      Beep();
      return;
    }
    const NodeRef last = NodeOfRow(rows.back());
    const NodeRef p = parents.back();
    NodeRef next = GetDirSel(last, forward);
    if (!next) next = GetDirSel(last, !forward);
    if (!next && p) {
      const Integer n = p->UboundChild();
      for (Integer k = 0; k <= n && !next; ++k) {
        // Going forward, k = 0 reads the last child. For example, with n = 3 the order is 3, 2, 1,
        // 0.
        const NodeRef& c = p->Children()[forward ? n - k : k];
        if (c.Get() != last.Get()) next = c;
      }
    }
    if (!next && p && p.Get() != Root.Get()) next = p;

    UnSelect();
    Busy busy(busy_);
    TreeListLock lock(*this);
    // Deleting from the highest row down keeps the lower row numbers valid.
    for (auto it = rows.rbegin(); it != rows.rend(); ++it) DeleteXMLRow(*it);
    const Node* done = nullptr;
    for (auto it = parents.rbegin(); it != parents.rend(); ++it) {
      // Only a parent equal to the one just handled is skipped.
      if (it->Get() == done) continue;
      done = it->Get();
      UpdateRowTriangleStatus(GetRowOfXML(*it));
    }
    SetSelected(GetRowOfXML(next), true);
    lock.UnlockAndCallChange();
    TryCallXMLStructureChanged();
  });
  // AssertTreeStructure does nothing while busy_ is above zero. Called here, outside the lambda,
  // it checks the finished deletion rather than each nested DeleteXMLRow.
  AssertTreeStructure("DeleteSelected");
}

// ---- Copy, duplicate, paste, select all ----

String DocumentTreeView::InternalCopyXML() {
  // The selected rows' texts are joined in row order with a blank line (two carriage returns)
  // between them. The result is empty when nothing is selected.
  String out;
  Boolean first = true;
  for (Integer r = 0; r <= uBoundRows; ++r) {
    if (!pSelected[r]) continue;
    if (!first) out += "\r\r";
    first = false;
    out += TextOfRow(r);
  }
  return out;
}

void DocumentTreeView::CopyXMLSelected() {
  Guarded("xmllist: copyxmlselected", [&] {
    const String text = InternalCopyXML();
    // With nothing selected, the clipboard and the last copy are left as they were.
    if (text.empty()) return;
    AppClipboard::SetClipBoard(text);
    CopiedRows& copy = LastCopy();
    // The stored forms are cleared before they are rebuilt, so a failure part-way leaves none and
    // a paste then parses the clipboard text.
    copy.stored.clear();
    // As the clipboard gives the text back.
    copy.clipboard = AppClipboard::GetClipBoard();
    for (Integer r = 0; r <= uBoundRows; ++r) {
      if (!pSelected[r]) continue;
      const NodeRef node = NodeOfRow(r);
      if (!node) continue;
      const MarkupNodeRef ele = TryCast<MarkupNode>(node);
      // An element is kept in its stored form; any other node keeps its Text.
      const Tessel stored = ele ? ele->RenderAsStored() : node->Text;
      // A node that could not be written leaves the clipboard's text to be read.
      if (stored.IsNil()) {
        copy.stored.clear();
        return;
      }
      copy.stored.push_back(stored);
    }
  });
}

Boolean DocumentTreeView::CanDuplicate() { return ListIndex() >= 0; }

// The copies, in row order, are gathered in one list element. They are inserted into the last
// selected node's parent just after that node. For example, with children 1 and 3 of one parent
// selected, both copies go in at position 4.
void DocumentTreeView::DuplicateXMLSelected() {
  // Without a selection there is no place for the copies.
  if (!CanDuplicate()) {
    Beep();
    return;
  }
  auto copies = New<MarkupNode>();
  NodeRef last;
  for (Integer r = 0; r <= uBoundRows; ++r) {
    if (!pSelected[r]) continue;
    last = NodeOfRow(r);
    copies->AppendAsMyChild(XmlText::CopyXML(last));
  }
  const NodeRef p = last->Parent;
  // A last node without a parent gets no copies.
  if (!p) return;
  InsertXMLInRowAtCPos(GetRowOfXML(p), p->FindChildPos(last) + 1, copies);
}

void DocumentTreeView::menuEditPaste() {
  Guarded("xmllist: menueditpaste", [&] {
    const String clipboard = AppClipboard::GetClipBoard();
    const CopiedRows& copy = LastCopy();
    const Integer row = ListIndex();
    VerdictRef err;
    NodeRef node;
    // The stored nodes are used only while the clipboard still holds exactly the text this view
    // put there.
    if (!copy.stored.empty() && clipboard == copy.clipboard) {
      node = ReadCopiedRows(copy, err);
    } else {
      // Another program's text: its white space is read as the place it goes to reads its own.
      const MarkupNodeRef target = InsertionTarget(GetXMLInCell(row > uBoundRows || row < 0 ? -1 : row));
      // White space is kept when the ignore setting is off, or when the target element keeps its
      // own white space.
      const Boolean keepWhite = !Settings::ViewIgnoreWhiteSpace || (target && target->KeepsWhiteSpace());
      auto parsed = New<MarkupNode>();
      // Leading and trailing white space of the clipboard text is trimmed before parsing.
      parsed->Parse(XmlText::XMLTrimWhiteSpace(Tessel(clipboard)), keepWhite, nullptr, err, nullptr);
      if (!err)
        node = SourceText::RaiseXML(parsed);
      else
        parsed->Dispose();
    }
    if (!err) {
      // The nodes go in at the selected row. A paste that yields no node inserts nothing.
      if (node) InsertXML(row, node);
    } else {
      HandleInsertXMLSourceErr(err, "paste from the clipboard");
    }
  });
  AssertTreeStructure("Paste XML");
}

// Every unselected row whose node shares the selection's parent is selected. With no such parent,
// every depth-0 row is selected instead. The rows are walked from the bottom up.
void DocumentTreeView::menuEditSelectAll() {
  Guarded("xmllist: menu selectall", [&] {
    // Nothing is done when every row is already selected.
    if (SelCount() >= ListCount()) return;
    TreeListLock lock(*this);
    const MarkupNodeRef parent = SelParent();
    for (Integer r = uBoundRows; r >= 0; --r) {
      if (SelMark(r)) continue;
      const NodeRef cell = NodeOfRow(r);
      if ((!parent && RowDepth[r] == 0) || (parent && cell && cell->Parent.Get() == parent.Get()))
        SetSelected(r, true);
    }
    lock.UnlockAndCallChange();
  });
}

Integer DocumentTreeView::GetRowOfSelParent() { return GetRowOfXML(SelParent()); }

void DocumentTreeView::InsertXML(Integer row, const NodeRef& node) {
  // A position of -1 appends at the end of the target. When the row shows a text, comment or
  // processing instruction, the insertion goes right after it in its parent.
  InsertXMLInRowAtCPos(row, -1, node);
}

void DocumentTreeView::InsertXMLAtSelection(const NodeRef& node) { InsertXML(ListIndex(), node); }

void DocumentTreeView::InsertXMLAtSelParent(const NodeRef& node) {
  InsertXML(GetRowOfSelParent(), node);
}

void DocumentTreeView::HandleInsertXMLSourceErr(const VerdictRef& err, const String& action) {
  // Without an owner, the error is dropped silently.
  if (!owner_) return;
  const String reason = err && !err->Reason.IsNil() ? err->Reason.ToString() : String();
  owner_->ParsingErrOccurred(
      "Can't '" + action + "' because there was an error with that text:\r\r" + reason +
      "\r\rTry pasting the source into the source view mode, and you can fix the problem "
      "from there.");
}

// ---- Insertion ----

void DocumentTreeView::InsertXMLInRowAtCPos(Integer row, Integer cpos, const NodeRef& xml) {
  // A node with empty Text is a list, and its children are inserted in order; a list without
  // children inserts nothing. The target is the cell's element, or the parent of a non-element
  // cell, with the position just after that cell. Rows are added only when the target's children
  // are listed and the node gets a row. Otherwise the collapsed target is expanded afterwards.
  Guarded("xmllist: insertxmlinrowatcpos", [&] {
    Busy busy(busy_);
    if (!xml) return;
    const Boolean isList = IsEmpty(xml->Text);
    if (isList && !xml->IsParent()) return;
    // Any row outside the list becomes -1.
    const Integer r = row > uBoundRows || row < 0 ? -1 : row;
    const NodeRef cell = GetXMLInCell(r);
    if (!cell) return;
    const MarkupNodeRef target = InsertionTarget(cell);
    Integer targetRow = r, pos = cpos;
    if (target.Get() != cell.Get()) {
      targetRow = GetRowOfXML(target);
      pos = target->FindChildPos(cell) + 1;
    }
    const Boolean atRoot = target.Get() == Root.Get() || targetRow == -1;
    // The target's children have rows now (else the new nodes are listed by expanding it).
    const Boolean listed = atRoot || pExpanded[targetRow];
    const Integer n = target->UboundChild() + 1;
    // Positions past the end are clamped to the child count, which means append.
    if (pos > n) pos = n;
    Integer idx = n, insRow = -1;
    // For an append, idx stays at n and the new rows go after the target's last descendant row
    // (see below).
    if (pos >= 0 && pos < n) {
      idx = pos;
      if (listed) {
        // Before the first shown child from the position on; hidden ones stay before it.
        for (idx = pos; idx < n; ++idx) {
          insRow = GetRowOfXML(target->Child[idx]);
          if (insRow >= 0 || idx == n - 1) break;
        }
      }
    }
    // When no later child has a row, or the target is not listed, the row after the target's whole
    // branch is used.
    if (insRow < 0) insRow = targetRow + RowProgenyCount(targetRow) + 1;
    const Integer depth = GetRowDepth(targetRow) + 1;

    TreeListLock lock(*this);
    // The list's children are gathered first: inserting a node gives it a new parent.
    std::vector<NodeRef> nodes;
    // These are copied out before any insertion, because inserting a child takes it out of xml.
    if (isList) {
      for (Integer k = 0; k <= xml->UboundChild(); ++k) nodes.push_back(xml->Children()[k]);
    } else {
      nodes.push_back(xml);
    }
    for (const NodeRef& node : nodes) {
      target->InsertXML(idx, node);
      if (listed && NodeRowLook::IsVisibleChild(node)) {
        AddNodeRow(insRow, node, depth);
        insRow += 1;
      }
      // Advancing idx keeps the inserted nodes in their original order.
      idx += 1;
    }
    // A collapsed target lists all its children, the new ones among them, in tree order.
    if (!listed) SetExpanded(targetRow, true);
    UpdateRowTriangleStatus(targetRow);
    lock.Unlock();
    ForceUpdateXMLStructure();
  });
  AssertTreeStructure("insertxmlinrowatcpos");
}

void DocumentTreeView::InsertChildrenOfTVAt(const NodeRef& node, const NodeRef& at) {
  Guarded("xmllist: InsertChildrenOfTVAt", [&] {
    NodeRef target = at;
    // No node means the root. A text node means its parent. The node is then appended as the last
    // child.
    if (!target)
      target = Root;
    else if (IsA<TextNode>(target))
      target = target->Parent;
    if (!target) return;
    InsertXMLInRowAtCPos(target.Get() == Root.Get() ? -1 : GetRowOfXML(target), target->UboundChild() + 1,
                         node);
  });
}

// pos is the child index after which dropped nodes go; the mover inserts at pos + 1, so -1 means
// the front. A row above the list drops at the root's front, and a row below it at the root's end.
// A drag-into element row appends inside it. An expanded element with a triangle takes the nodes
// as its first children. Any other row puts them after its node.
void DocumentTreeView::GetRowDragIntoData(Integer row, MarkupNodeRef& parent, Integer& pos) {
  if (row < 0) {
    parent = Root;
    pos = -1;
    return;
  }
  if (row > uBoundRows) {
    parent = Root;
    pos = Root ? Root->UboundChild() : -1;
    return;
  }
  const NodeRef cell = NodeOfRow(row);
  const MarkupNodeRef ele = TryCast<MarkupNode>(cell);
  // A non-element row cannot take children, so the drag-into mode is cleared.
  if (!ele) pDragIntoRow = false;
  if (ele && pDragIntoRow) {
    parent = ele;
    pos = ele->UboundChild();
    return;
  }
  if (ele && RowTriangle[row] && pExpanded[row]) {
    parent = ele;
    pos = -1;
    return;
  }
  parent = TryCast<MarkupNode>(cell->Parent);
  pos = parent ? parent->FindChildPos(cell) : -1;
  // On the last row of a branch, the drop is placed just before the next row's node, at that
  // node's level. If no row follows, or the next row is the root, it goes at the root's end.
  if (RowBranchEndPos(row) == row) {
    const NodeRef next = GetXMLInCell(row + 1);
    if (!next || next.Get() == Root.Get()) {
      parent = Root;
      pos = Root ? Root->UboundChild() + 1 : 0;
    } else {
      parent = TryCast<MarkupNode>(next->Parent);
      pos = parent ? parent->FindChildPos(next) - 1 : -1;
    }
  }
}

// ---- Drag and drop ----

Boolean DocumentTreeView::Event_CanDragIntoRow(Integer row) {
  // Only element rows inside the list accept a drag into them.
  return row >= 0 && row <= uBoundRows && IsA<MarkupNode>(NodeOfRow(row));
}

Boolean DocumentTreeView::Event_DragRow(Integer row, const Ref<DragItem>& item) {
  return evDragRow(row, item);
}

// The drag carries the text of every selected row, not only row's. It starts only when there is
// text and a drag item.
Boolean DocumentTreeView::evDragRow(Integer row, const Ref<DragItem>& drag) {
  (void)row;
  Boolean start = false;
  Guarded("xmllist: dragrow", [&] {
    const String text = InternalCopyXML();
    if (text.empty() || !drag) return;
    drag->SetText(text);
    start = true;
  });
  return start;
}

void DocumentTreeView::Event_ListDropObject(const Ref<DragItem>& item) { evDropObject(item); }

void DocumentTreeView::evDropObject(const Ref<DragItem>& drag) {
  Guarded("xmllist: dropobject", [&] {
    const Ref<Control> src = DragAndDrop::DragFrom;
    // The source is cleared at once so a later drop cannot see it again.
    DragAndDrop::DragFrom = nullptr;
    const Boolean fromHere = src.Get() == this;
    // A drop reaches this control only inside it: there is no outside case to tell apart.
    if (!fromHere) {
      const Tessel text = XmlText::XMLTrimWhiteSpace(Tessel(DragAndDrop::TextUTF8(drag)));
      MarkupNodeRef doc;
      VerdictRef err;
      // Empty text gets a verdict of its own so it is reported like a parse error.
      if (IsEmpty(text)) {
        err = New<Verdict>();
        err->Reason = Tessel("There is no text.");
      }
      if (err || !XmlText::ParseXMLSource(text, doc, err) || err) {
        HandleInsertXMLSourceErr(err, "drag text to the window");
        return;
      }
      const NodeRef node = SourceText::RaiseXML(doc);
      // The drop point is used when the item has one; otherwise the mouse y is.
      const Integer y = drag && drag->HasDropPoint() ? drag->DropY() : MouseY();
      const Integer row = RowAtPos(y);
      const NodeRef target = GetRootOrXMLInCell(row);
      if (!node) {
        if (doc) doc->Dispose();
      } else if (target && target.Get() != Root.Get()) {
        InsertXMLInRowAtCPos(row, target->UboundChild() + 1, node);
      } else {
        InsertXML(-1, node);
      }
      AssertTreeStructure("InsertXmlInRowAtCPos");
      return;
    }
    // A drop from this view moves the selection to the dragged-to row. It copies instead while the
    // option gesture is held.
    MoveSelectedXMLToRow(pDraggedRow, Input()->OptionGesture());
  });
}

void DocumentTreeView::MoveSelectedXMLToRow(Integer row, Boolean copy) {
  Guarded("xmllist: Move XML", [&] {
    MarkupNodeRef parent;
    Integer pos = -1;
    GetRowDragIntoData(row, parent, pos);
    if (!parent) return;
    std::vector<NodeRef> sel;
    for (Integer r = 0; r <= uBoundRows; ++r)
      if (pSelected[r]) sel.push_back(NodeOfRow(r));
    for (const NodeRef& node : sel) {
      // A destination parent at or below one of the selected nodes is refused before anything
      // changes.
      if (node->DepthFromMe(parent) >= 0) {
        Files::BeepBox(copy ? "You can't copy a row into itself."
                                  : "You can't move a row into itself.");
        return;
      }
    }
    UnSelect();
    TreeListLock lock(*this);
    {
      Busy busy(busy_);
      for (const NodeRef& node : sel) {
        const Integer nodeRow = GetRowOfXML(node);
        // pos is advanced after each node, so the nodes land one after another in row order.
        Integer ins = pos + 1;
        const NodeRef oldParent = node->Parent;
        // Within the same parent, a node already at ins stays put. A node before ins moves every
        // later child down by one once it leaves. For example, a node at 2 with ins 6 is inserted
        // at 5.
        if (!copy && oldParent.Get() == parent.Get()) {
          const Integer cur = parent->FindChildPos(node);
          if (cur == ins) {
            pos = ins;
            continue;
          }
          if (cur < ins) ins -= 1;
        }
        NodeRef moving = node;
        if (!copy) {
          // The node's rows and all its progeny rows are removed from the bottom up before it
          // leaves its parent.
          if (nodeRow >= 0) {
            for (Integer r = nodeRow + RowProgenyCount(nodeRow); r >= nodeRow; --r) {
              SetSelMark(r, false);
              RemoveRow(r);
            }
          }
          node->LeaveParent();
        } else {
          moving = XmlText::CopyXML(node);
        }
        InsertXMLInRowAtCPos(parent.Get() == Root.Get() ? -1 : GetRowOfXML(parent), ins, moving);
        // The old parent may have lost its last child, so its triangle is refreshed.
        if (oldParent) UpdateRowTriangleStatus(GetRowOfXML(oldParent));
        pos = ins;
      }
    }
    AssertTreeStructure("MoveXMLEnd");
    lock.UnlockAndCallChange();
    TryCallExpansionChange();
    ForceUpdateXMLStructure();
  });
}

// ---- Snapshots ----

Tessel DocumentTreeView::ExpansionData() {
  // There is one byte per row, 1 for an expanded row with a triangle, plus one trailing zero. For
  // example, three rows with row 1 expanded give 0 1 0 0.
  String bytes(static_cast<std::size_t>(uBoundRows + 2), '\0');
  for (Integer r = uBoundRows; r >= 0; --r)
    bytes[static_cast<std::size_t>(r)] = pExpanded[r] && RowTriangle[r] ? 1 : 0;
  return Tessel(bytes.data(), static_cast<Integer>(bytes.size()));
}

void DocumentTreeView::ExpansionDataSet(const Tessel& block) {
  if (block.IsNil()) return;
  const Integer size = block.Length();
  {
    TreeListLock lock(*this);
    {
      DeferSelSync deferred(*this);
      // Rows are opened top-down, so the rows that opening adds come after i in the same order
      // they had when saved. The loop stops after the current last row or after byte size - 2. For
      // example, with size 4 it reads bytes 0 to 2 and never reads the trailing zero.
      for (Integer i = 0; i < size; ++i) {
        if (block.ByteValue(i + 1) != 0) OpenRow(i);
        if (i >= uBoundRows || i >= size - 2) break;
      }
    }
    lock.Unlock();
  }
  TryCallExpansionChange();
}

Tessel DocumentTreeView::SelectionData() {
  String bytes;
  // Each selected row is written as four big-endian bytes, from the last row to the first,
  // followed by two zero bytes. For example, rows 2 and 5 give 00 00 00 05 00 00 00 02 00 00.
  for (Integer r = uBoundRows; r >= 0; --r) {
    if (!pSelected[r]) continue;
    const auto v = static_cast<uint32_t>(static_cast<int32_t>(r));
    for (int shift = 24; shift >= 0; shift -= 8) bytes += static_cast<char>((v >> shift) & 0xFF);
  }
  bytes += String(2, '\0');
  return Tessel(bytes.data(), static_cast<Integer>(bytes.size()));
}

void DocumentTreeView::SelectionDataSet(const Tessel& block) {
  if (block.IsNil()) return;
  const Integer size = block.Length();
  TreeListLock lock(*this);
  UnSelect();
  // Whole entries only: a damaged block's short last entry is not read.
  for (Integer off = 0; off + 4 <= size && off <= size - 3; off += 4) {
    uint32_t v = 0;
    for (Integer k = 0; k < 4; ++k) v = (v << 8) | static_cast<uint32_t>(block.ByteValue(off + k + 1));
    SetSelected(static_cast<int32_t>(v), true);
  }
  lock.UnlockAndCallChange();
}

// ---- Consistency check ----

String DocumentTreeView::AssertTreeStructureSub() {
  // Returns the first problem found, or an empty string. No node may appear twice below the root.
  // Each row needs a node, a depth of at least 0 and a parent that holds it. That parent must be
  // the root (depth 0) or appear exactly once above at depth - 1. The nearest earlier sibling with
  // a row must appear above at the same depth. Child rows must stay inside the branch, never
  // exceed the visible children, and match them when expanded.
  String problem;
  Guarded("xmllist: asserttreestructuresub", [&] {
    if (Root) {
      const NodeRef list = Root->ListAllProgeny();
      std::unordered_set<const Node*> seen;
      for (Integer i = 0; i <= list->UboundChild(); ++i) {
        if (!seen.insert(list->Children()[i].Get()).second) {
          problem = "A child was duplicated in the XML structure.";
          return;
        }
      }
    }
    for (Integer i = 0; i <= uBoundRows; ++i) {
      const NodeRef cell = NodeOfRow(i);
      const Integer depth = RowDepth[i];
      if (!cell) return void(problem = "A nil Cell was found at row: " + Num(i));
      if (depth < 0) return void(problem = "A depth was found of: " + Num(depth));
      const NodeRef parent = cell->Parent;
      if (!parent) return void(problem = "A parent of a cell was nil at row: " + Num(i));
      const Integer pos = parent->FindChildPos(cell);
      if (pos == -1) return void(problem = "A cell couldn't be found inside it's parent at row: " + Num(i));
      Integer count = 0;
      for (Integer j = i - 1; j >= 0; --j) {
        if (NodeOfRow(j).Get() != parent.Get()) continue;
        count += 1;
        if (RowDepth[j] != depth - 1)
          return void(problem = "A cell with an invalid parent depth was found at row: " + Num(i));
      }
      // The root has no row, so it counts as the parent's one appearance.
      if (parent.Get() == Root.Get()) {
        count += 1;
        if (depth != 0) return void(problem = "A cell belonging to root had a depth of: " + Num(depth));
      }
      if (count == 0)
        return void(problem = "A cell's parent couldn't be found in the cells at row: " + Num(i));
      if (count > 1) return void(problem = "A cell's parent was found multiple times at row: " + Num(i));
      // The nearest earlier sibling that gets a row.
      NodeRef prev;
      for (Integer k = pos - 1; k >= 0 && !prev; --k)
        if (NodeRowLook::IsVisibleChild(parent->Children()[k])) prev = parent->Children()[k];
      if (prev) {
        Boolean seenPrev = false;
        for (Integer j = i - 1; j >= 0; --j) {
          if (NodeOfRow(j).Get() != prev.Get()) continue;
          seenPrev = true;
          if (RowDepth[j] != depth)
            return void(problem =
                            "A previous sibling to a cell was found at a wrong depth at row: " + Num(i));
          break;
        }
        if (!seenPrev) return void(problem = "A previous sibling wasn't found.");
      }
      const Integer kids = cell->UboundChild();
      if (kids >= 0) {
        Integer shown = 0;
        for (Integer k = 0; k <= kids; ++k) shown += NodeRowLook::IsVisibleChild(cell->Children()[k]) ? 1 : 0;
        Integer found = 0;
        const Integer end = i + RowProgenyCount(i);
        for (Integer j = i + 1; j <= uBoundRows; ++j) {
          const NodeRef jc = NodeOfRow(j);
          // Only rows whose node is one of the cell's children are counted.
          if (!jc || cell->FindChildPos(jc) < 0) continue;
          if (jc->Parent.Get() != cell.Get())
            return void(problem = "A child of a cell was found that didn't have the right parent: " + Num(i));
          if (j > end) return void(problem = "A cell's chilren were replicated at row: " + Num(i));
          found += 1;
        }
        if (found < shown && pExpanded[i])
          return void(problem = "A cell's children weren't found at row: " + Num(i));
        if (found > shown) return void(problem = "A cell's chilren were replicated at row: " + Num(i));
      }
    }
  });
  return problem;
}

void DocumentTreeView::AssertTreeStructure(const String& from) {
  // The check runs only with the debug setting on, and never in the middle of a busy operation.
  if (!UseDebugTreeStructure || busy_ > 0) return;
  const String problem = AssertTreeStructureSub();
  if (problem.empty()) return;
  Beep();
  MsgBox("XMLList Tree Error from: " + from + "\r\r" + problem);
}
