/*
 * Shows an XML tree as rows. The root's children are the top-level rows, and opening a row inserts
 * its node's children right after it, one level deeper. Each row's tag holds its node, which
 * GetXMLInCell reads back. Expansion and selection are saved as byte blocks and restored row by
 * row under a visual lock.
 */
#include "ui/document/DocumentTreeView.h"

#include <algorithm>

#include "xml/XMLText.h"

namespace {

// An element's own row text: its name; a text node: its first characters on one line.
constexpr Integer kRowTextLimit = 80;

}  // namespace

void DocumentTreeView::UseRoot(const XML_ElementRef& root) {
  // The same root passed again is kept, not disposed.
  if (root_ && root_ != root) root_->Dispose();
  root_ = root;
  VisualLock();
  // All rows are removed before the new root's children are listed at depth 0.
  RedimAllRows(-1);
  if (root_) ListChildren(TreeVarRef(root_), -1, 0);
  VisualUnlockAndCallChange();
  TryCallExpansionChange();
}

TreeVarRef DocumentTreeView::GetXMLInCell(Integer row) {
  // uBoundRows is the index of the last row.
  if (row < 0 || row > uBoundRows) return nullptr;
  return TryCast<TreeVar>(RowTag[row]);
}

String DocumentTreeView::RowText(const TreeVarRef& node) {
  if (!node) return String();
  // An element uses its text as it is. Any other node gets its line breaks turned to spaces, its
  // leading blanks dropped and its length capped: "\n  hi" gives "hi", and a 100-character text
  // gives its first 80 characters plus "...".
  if (TryCast<XML_Element>(node)) return node->Text.ToString();
  String text = node->Text.ToString();
  std::replace(text.begin(), text.end(), '\r', ' ');
  std::replace(text.begin(), text.end(), '\n', ' ');
  const auto first = text.find_first_not_of(" \t");
  text = first == String::npos ? String() : text.substr(first);
  if (static_cast<Integer>(text.size()) > kRowTextLimit) text = text.substr(0, kRowTextLimit) + "...";
  return text;
}

Boolean DocumentTreeView::HasRowChildren(const TreeVarRef& node) {
  // Only an element with at least one child gets a triangle.
  return node && TryCast<XML_Element>(node) && node->UboundChild() >= 0;
}

void DocumentTreeView::ListChildren(const TreeVarRef& parent, Integer row, Integer depth) {
  // Example: opening row 3 of a node with two children puts them at rows 4 and 5. A row past the
  // end is appended; otherwise it is inserted, pushing later rows down.
  Integer at = row + 1;
  for (Integer i = 0; i <= parent->UboundChild(); ++i, ++at) {
    const TreeVarRef child = parent->Child[i];
    const Boolean folder = HasRowChildren(child);
    if (at > uBoundRows)
      AddRofol(RowText(child), folder);
    else
      InsertRofol(at, RowText(child), folder);
    RowDepth[at] = depth;
    RowTag[at] = child;
  }
}

void DocumentTreeView::Event_ExpandRow(Integer row) {
  iTunesTreeList::Event_ExpandRow(row);
  const TreeVarRef node = GetXMLInCell(row);
  if (node) ListChildren(node, row, RowDepth[row] + 1);
}

String DocumentTreeView::ExpansionData() {
  String data;
  for (Integer row = 0; row <= uBoundRows; ++row)
    data.push_back(RowTriangle[row] && RowExpanded(row) ? '\1' : '\0');
  data.push_back('\0');
  return data;
}

void DocumentTreeView::ExpansionDataSet(const String& data) {
  if (data.empty()) return;
  VisualLock();
  // Rows opened on the way push the later ones down: the block was made with them open,
  // so byte i still belongs to row i.
  const Integer last = static_cast<Integer>(data.size()) - 2;
  for (Integer row = 0; row <= last && row <= uBoundRows; ++row)
    if (data[static_cast<std::size_t>(row)] != 0 && RowTriangle[row] && !RowExpanded(row))
      SetExpanded(row, true);
  VisualUnlock();
  TryCallExpansionChange();
}

String DocumentTreeView::SelectionData() {
  String data;
  for (Integer row = uBoundRows; row >= 0; --row) {
    if (!RowSelected(row)) continue;
    // Written big-endian: row 258 becomes 00 00 01 02.
    for (int shift = 24; shift >= 0; shift -= 8) data.push_back(static_cast<char>((row >> shift) & 0xFF));
  }
  // The two trailing bytes are shorter than a record, so the reader skips them.
  data.append(2, '\0');
  return data;
}

void DocumentTreeView::SelectionDataSet(const String& data) {
  if (data.empty()) return;
  VisualLock();
  SetAllSelected(false);
  for (std::size_t offset = 0; offset + 4 <= data.size(); offset += 4) {
    const auto byte = [&](std::size_t i) {
      return static_cast<std::uint32_t>(static_cast<unsigned char>(data[offset + i]));
    };
    // Rebuilds the big-endian number; a value outside the rows is ignored.
    const Integer row = static_cast<Integer>(byte(0) << 24 | byte(1) << 16 | byte(2) << 8 | byte(3));
    if (row >= 0 && row <= uBoundRows) SetSelected(row, true);
  }
  VisualUnlockAndCallChange();
}

void DocumentTreeView::UpdateElement(const TreeVarRef& node) {
  // Only the last row showing the node is refreshed.
  for (Integer row = uBoundRows; row >= 0; --row)
    if (GetXMLInCell(row) == node) {
      Cell[row] = RowText(node);
      CustomRefresh();
      return;
    }
}
