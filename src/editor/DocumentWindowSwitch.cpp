// Switching the document window between its tree and source views, with the selection
// carried across through the position tables of the render and the parse; the source
// field's events.
#include <cstring>
#include <utility>
#include <vector>

#include "platform/bytes/Utf8.h"
#include "services/Settings.h"
#include "services/SourceText.h"
#include "services/AppWindowList.h"
#include "find/FindReplaceWindow.h"
#include "text/Files.h"
#include "platform/desktop/WindowProxy.h"
#include "widgets/MessageWindow.h"
#include "editor/DocumentWindow.h"
#include "xml/XmlText.h"

namespace {

// The highest selected row's number from the tree's selection block (32-bit big-endian
// row numbers, highest first); -1 when the block holds none.
Integer FirstSelectedRow(const Tessel& block) {
  const String bytes = block.ToString();
  if (bytes.size() < 4) return -1;
  const auto b = [&](std::size_t i) {
    return static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[i]));
  };
  return static_cast<Integer>(static_cast<std::int32_t>(b(0) << 24 | b(1) << 16 | b(2) << 8 | b(3)));
}

// The number of bytes of the first chars characters of UTF-8 text.
Integer CharsToBytes(std::string_view text, Integer chars) {
  Integer seen = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (utf8::IsContinuation(static_cast<unsigned char>(text[i]))) continue;
    if (seen++ == chars) return static_cast<Integer>(i);
  }
  return static_cast<Integer>(text.size());
}

// The number of characters of UTF-8 text in the length bytes from byte offset from.
Integer BytesToChars(std::string_view text, Integer from, Integer length) {
  const auto start = std::min<std::size_t>(text.size(), static_cast<std::size_t>(from));
  const auto end = std::min<std::size_t>(text.size(), static_cast<std::size_t>(from + length));
  return static_cast<Integer>(utf8::CountLeads(text.data() + start, end > start ? end - start : 0));
}

// The node at index k (from 0) of top's progeny in document order, top itself not counted;
// count receives the size of the progeny. One walk, without a list of all the nodes.
NodeRef ProgenyAt(const NodeRef& top, Integer k, Integer& count) {
  NodeRef found;
  count = 0;
  std::vector<std::pair<Node*, Integer>> pending{{top.Get(), 0}};
  while (!pending.empty()) {
    Node* node = pending.back().first;
    const Integer next = pending.back().second++;
    if (next > node->UboundChild()) {
      pending.pop_back();
      continue;
    }
    Node* child = node->Children()[next].Get();
    if (count++ == k) found = NodeRef(child);
    if (child->UboundChild() >= 0) pending.emplace_back(child, 0);
  }
  return found;
}

}  // namespace

Integer DocumentWindow::NodeSourceLength(std::string_view text, Integer start, Boolean isElement) {
  const auto from = static_cast<std::size_t>(start);
  const auto through = [&](const char* close) -> Integer {
    const std::size_t at = text.find(close, from);
    return at == std::string_view::npos ? static_cast<Integer>(text.size()) - start
                              : static_cast<Integer>(at + std::strlen(close)) - start;
  };
  // An element's start tag through its ">".
  if (isElement) return text.find('>', from) == std::string_view::npos ? 1 : through(">");
  // A comment or a CDATA section through its own end; a text up to the next markup.
  if (text.compare(from, 4, "<!--") == 0) return through("-->");
  if (text.compare(from, 9, "<![CDATA[") == 0) return through("]]>");
  const std::size_t next = text.find('<', from);
  return (next == std::string_view::npos ? static_cast<Integer>(text.size()) : static_cast<Integer>(next)) - start;
}

NodeRef DocumentWindow::SelectionToCarry() {
  if (!Settings::TreeViewKeepSelection || !treeView) return nullptr;
  const Integer row = FirstSelectedRow(treeView->SelectionData());
  return row >= 0 ? treeView->GetXMLInCell(row) : nullptr;
}

Boolean DocumentWindow::FlipMode() {
  if (Closed) return false;
  const Boolean keep = Settings::TreeViewKeepSelection;
  Integer caret = 0;
  NodeRef selNode;
  if (keep) {
    if (ModeIsSource)
      caret = sourceField->SelStart();
    else
      selNode = SelectionToCarry();
  }
  OffsetTableRef table = keep ? New<OffsetTable>() : nullptr;
  const Boolean parsed = ModeIsSource && document_.SourceEdited();
  const MarkupNodeRef root = document_.Root();
  // One copy of the text serves the field, its first snapshot, the saved text, the tree's
  // kept source and its undo snapshot, wherever they are the same bytes.
  Tessel sourceText("");
  Integer selStart = -1;

  if (ModeIsXML) {
    // The rendered text also serves the selection below, rather than reading it back.
    if (root && document_.TreeIsKeptSource()) {
      // Unedited since it was read: written as the text it was read from, without a render.
      sourceText = document_.KeptSource();
      if (table && selNode) selStart = MarkupNode::SourceStart(sourceText.View(), *selNode);
    } else if (const Tessel snapshot = root ? document_.TreeAsSnapshot() : Tessel(); !snapshot.IsNil()) {
      // Nothing changed since the last change's snapshot: that text is the render, and the
      // selection's place is the one its render noted (or found by a render that stops there).
      sourceText = snapshot;
      if (table && selNode) selStart = document_.RenderedStart(selNode);
    } else if (root) {
      FastString out;
      // A tree that cannot be rendered stays in view: an empty text in its place would
      // become the document at the switch back.
      if (!document_.Render(root, table, out)) return false;
      sourceText = out.GetResult();
      if (table && selNode) selStart = TablePosition(root, selNode, table);
      const Integer p = document_.Position();
      for (const Tessel& same : {document_.KeptSource(), p >= 0 ? document_.SnapshotText(p) : Tessel()})
        if (!same.IsNil() && same.Length() == sourceText.Length() && same.View() == sourceText.View()) {
          sourceText = same;
          break;
        }
    }
    // The field shows before it takes the text: a size given to it while hidden reaches it
    // while it is empty. Reaching it after the text, a new width would give every line a
    // layout of its own, in time and memory.
    if (!sourceField->Visible()) sourceField->SetVisible(true);
    sourceField->OpenWithText(sourceText);
    document_.SetSourceEdited(false);
    NoteSourceSavedText();
  } else if (parsed) {
    // The field's newest snapshot when nothing was typed since it: not read back.
    sourceText = sourceField->CurrentText();
    VerdictRef err;
    MarkupNodeRef fresh = New<MarkupNode>();
    Document::Parse(fresh, sourceText, err, table);
    if (err) {
      fresh->Dispose();
      // The caret goes where the parse stopped, and the message says why and where.
      if (err->CharPos >= 0 && err->CharPos <= sourceText.Length()) {
        Integer start = err->CharPos;
        Integer length = 0;
        SourceText::ByteToU8Pos(sourceText, start, length);
        sourceField->ChangeSelection(start, 0);
      }
      const String where = err->LineAndColumn();
      Files::BeepBox(err->Reason.ToString() + (where.empty() ? String() : " (" + where + ")") +
                           "\r\rYou need to fix the source before you can view the XML as a tree." +
                           MsgDTDParseError());
      return false;
    }
    const MarkupNodeRef old = document_.SetRoot(fresh);
    treeView->UseRoot(fresh);
    if (old) old->Dispose();
    document_.KeepSource(sourceText);
    if (Ref<MessageWindow> errors = MessageWindow::Existing()) errors->Close();
  }

  SetDocumentInSource(!ModeIsSource);

  SetPropVis();
  // Each find window shows with the view it searches.
  if (FindXMLObject) FindXMLObject->SetFindVis(ModeIsXML);
  if (FindReplaceWindow::FindWinOpen)
    if (const Ref<Window> find = AppWindowList::FindWinFindString(); find && !find->IsClosed())
      find->SetVisible(ModeIsSource);
  SetTextEditLblVis(ModeIsSource);
  if (sourceField->Visible() != ModeIsSource) sourceField->SetVisible(ModeIsSource);
  if (treeView->Visible() != ModeIsXML) treeView->SetVisible(ModeIsXML);
  if (ScrollBar1->Visible() != ModeIsXML) ScrollBar1->SetVisible(ModeIsXML);
  if (Visible()) {
    if (ModeIsSource)
      sourceField->SetFocus();
    else
      treeView->SetFocus();
  }
  if (ModeIsSource) UpdateLblTextSize();

  if (ModeIsSource) {
    if (table) CarrySelectionToSource(selNode, selStart, sourceText.View());
  } else {
    if (table && parsed) CarrySelectionToTree(caret, sourceText.View(), table);
    sourceField->OpenWithText("");
    // A click made before the switch does not move the keyboard into the viewer.
    SetPropertyEditor(-1);
    if (parsed) {
      // The whole source edit becomes one step: Undo brings back the tree of before it.
      AppendSnapshotAfterSourceEdit();
      if (!document_.Modified()) document_.MarkSaved();
    }
  }
  UpdateToolBar();
  return true;
}

Integer DocumentWindow::TablePosition(const MarkupNodeRef& top, const NodeRef& node,
                                      const OffsetTableRef& table) {
  const Integer idx = top->FindInProgeny(node) - 1;
  return idx >= 0 && idx < table->Ubound() ? table->Data[idx] : -1;
}

void DocumentWindow::SetDocumentInSource(Boolean source) {
  ModeIsSource = source;
  ModeIsXML = !source;
  document_.SetTextSource(source ? sourceText_.get() : nullptr);
}

void DocumentWindow::CarrySelectionToSource(const NodeRef& selNode, Integer start, std::string_view text) {
  if (!selNode || !document_.Root()) return;
  if (start < 0 || start >= static_cast<Integer>(text.size())) return;
  const Integer length = NodeSourceLength(text, start, static_cast<bool>(TryCast<MarkupNode>(selNode)));
  // The field counts characters from 0; the table counts bytes from 0.
  const Integer startChars = BytesToChars(text, 0, start);
  sourceField->ChangeSelection(startChars, BytesToChars(text, start, length));
}

void DocumentWindow::CarrySelectionToTree(Integer caret, std::string_view text,
                                          const OffsetTableRef& table) {
  const MarkupNodeRef& root = document_.Root();
  if (!root) return;
  const Integer n = table->Ubound();
  // The caret counts characters; the table counts bytes of the UTF-8 text.
  const Integer offset = CharsToBytes(text, caret);
  Integer idx = table->InParsePosArray(offset - 1);
  if (idx < 0) return;
  if (idx >= n) idx = n - 1;
  // The table holds a position per node below the top and one more.
  Integer count = 0;
  NodeRef node = ProgenyAt(root, idx + 1, count);
  if (count - 1 != n || !node) return;
  const NodeRef parent = node->Parent;
  treeView->ShowXML(node, true);
  Integer row = treeView->GetRowOfXML(node);
  while (row == -1 && node) {
    node = node->PrevSibling();
    row = node ? treeView->GetRowOfXML(node) : treeView->GetRowOfXML(parent);
  }
  if (row >= 0) treeView->SetSelected(row, true);
}

void DocumentWindow::mFlipToText() {
  if (ModeIsXML) FlipMode();
}

void DocumentWindow::mFlipToObj() {
  if (ModeIsSource) FlipMode();
}

Boolean DocumentWindow::_EditScrollToSelection_Action() {
  if (ModeIsSource)
    sourceField->SetSelStart(sourceField->SelStart());
  else
    treeView->ScrollToSelection();
  return true;
}

void DocumentWindow::sourceField_TextChange() {
  if (Closed) return;
  // Typing or undoing back to the text of the saved file leaves the document unmodified,
  // unless a choice of the format waits for the save.
  SetSourceAltered(!SourceIsSavedText() || document_.UnsavedChoice());
  if (!document_.SourceEdited()) {
    if (ModeIsSource && document_.Root()) {
      document_.Root()->Dispose();
      treeView->XMLInit();
      document_.KeepSource(Tessel());
      document_.GiveBackTreePages();
    }
  }
  document_.SetSourceEdited(true);
  // A run on the text before this change is stale; with Validate After Change the new text is
  // judged now or after a pause.
  validator_->TextChanged();
}

Boolean DocumentWindow::sourceField_EnterKey() {
  if (validator_->AfterChange()) validator_->TypingPaused(true);
  return true;
}

Boolean DocumentWindow::sourceField_KeyDown(const String& key) {
  if (!MapTyping || (key != "<" && key != ">" && key != "&")) return false;
  sourceField->SetSelText(XmlText::EscapeXMLString(Tessel(key)).ToString());
  return true;
}

void DocumentWindow::NoteSourceSavedText() {
  sourceSavedKnown_ = !document_.Modified();
  if (sourceSavedKnown_)
    sourceField->CurrentText(sourceSavedText_);
  else
    sourceSavedText_.Clear();
}

Boolean DocumentWindow::SourceIsSavedText() {
  if (!sourceSavedKnown_) return false;
  // A text of another size is another text, whatever its bytes: nothing to read back.
  if (sourceField->ByteLength() != sourceSavedText_.Bytes()) return false;
  return sourceField->TextEquals(sourceSavedText_);
}

void DocumentWindow::SetSourceAltered(Boolean altered) {
  const Boolean was = document_.Modified();
  document_.SetModified(altered);
  ShowModified(was);
}

void DocumentWindow::AppendSnapshotAfterSourceEdit() {
  // A source text that came back to the tree of the current snapshot adds no step. The tree
  // was just parsed from the kept source, which is what a render of it writes.
  if (!mAppendXMLUndoCache(document_.KeptSource())) mInitUndoCache(document_.KeptSource());
}
