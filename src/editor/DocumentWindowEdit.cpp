// The document window's editing commands, in both views: the new-node commands and their
// dialogs, InsertInXML (the one road by which the window adds nodes to the tree) and its
// source-view twin SetSelText, the clipboard, selection and expansion commands.
#include <exception>
#include <utility>
#include <vector>

#include "services/Messages.h"
#include "services/Settings.h"
#include "services/AppClipboard.h"
#include "platform/gui/Keyboard.h"
#include "platform/runtime/RuntimeHost.h"
#include "platform/runtime/StrComp.h"
#include "platform/bytes/Utf8.h"
#include "widgets/AskDialog.h"
#include "editor/DocumentWindow.h"
#include "xml/TextNode.h"
#include "xml/XmlText.h"

namespace {

// Characters in a UTF-8 text (the source field counts its selection in characters).
Integer CharCount(const String& text) {
  Integer n = 0;
  for (const char c : text)
    if (!utf8::IsContinuation(static_cast<unsigned char>(c))) ++n;
  return n;
}

const char* const kDoctypeTemplate =
    "<!DOCTYPE rootElement PUBLIC '-//DTD Identifier'    'http://www.example.org/dtd/rootElement.dtd'>";

}  // namespace

Boolean DocumentWindow::AnyRowSelected() const { return treeView && treeView->ListIndex() >= 0; }

Boolean DocumentWindow::TopLevelHasPI() const {
  if (!document_.Root()) return false;
  for (Integer i = 0; i <= document_.Root()->UboundChild(); ++i)
    if (const MarkupNodeRef child = document_.Root()->XMLChild(i); child && child->IsPI()) return true;
  return false;
}

// Inserts item at one place of the tree: at the top level when row is -1, else relative
// to the row's node as where says (0 first child, 1 last child, 2 before, 3 after).
void DocumentWindow::InsertAtRow(Integer row, Integer where, const NodeRef& item) {
  if (row < 0) {
    if (where == 0 || where == 2)
      treeView->InsertXMLInRowAtCPos(-1, 0, item);
    else if (where == 1 || where == 3)
      treeView->InsertXML(-1, item);
    return;
  }
  const NodeRef rowNode = treeView->NodeOfRow(row);
  if (!rowNode) return;
  if (where == 0) {
    treeView->InsertXMLInRowAtCPos(row, 0, item);
  } else if (where == 1) {
    treeView->InsertXMLInRowAtCPos(row, rowNode->UboundChild() + 1, item);
  } else if (where == 2 || where == 3) {
    const NodeRef parent = rowNode->Parent;
    if (!parent) return;
    const Integer pos = parent->FindChildPos(rowNode);
    const Integer parentRow = parent.Get() == document_.Root().Get() ? -1 : treeView->GetRowOfXML(parent);
    treeView->InsertXMLInRowAtCPos(parentRow, where == 2 ? pos : pos + 1, item);
  }
}

void DocumentWindow::InsertInXML(const NodeRef& node) {
  if (!node || !treeView || !document_.Root() || !ModeIsXML) return;
  // The nodes to select afterwards: a nameless container stands for its children, which
  // the tree view moves into the document.
  std::vector<NodeRef> inserted;
  auto note = [&](const NodeRef& item) {
    if (!IsEmpty(item->Text) || TryCast<TextNode>(item)) {
      inserted.push_back(item);
    } else {
      for (Integer k = 0; k <= item->UboundChild(); ++k) inserted.push_back(item->Children()[k]);
    }
  };
  // The lock holds the list's events back until the whole insertion is done, and is
  // released on every way out.
  TreeListLock lock(*treeView);
  try {
    const Integer top = treeView->ListIndex();
    const MarkupNodeRef element = TryCast<MarkupNode>(node);
    if (element && element->IsPI() && !TopLevelHasPI()) {
      // The first processing instruction always opens the document; nothing else is
      // inserted for it, with or without a selection.
      const NodeRef copy = XmlText::CopyXML(node);
      note(copy);
      treeView->InsertXMLInRowAtCPos(-1, 0, copy);
    } else {
      Integer where = Settings::InsertWhere;
      if (Keyboard::ShiftKey() && where >= 0 && where <= 3) where ^= 1;
      Boolean first = true;
      // Bottom up: an insertion adds rows only at or below the row being handled.
      for (Integer row = top; row >= (top < 0 ? -1 : 0); --row) {
        if (row >= 0 && !treeView->RowSelected(row)) continue;
        const NodeRef item = first ? node : XmlText::CopyXML(node);
        first = false;
        note(item);
        InsertAtRow(row, where, item);
      }
    }
    if (Settings::SelectInsertedElement != Keyboard::AsyncControlKey()) {
      treeView->UnSelect();
      for (auto it = inserted.rbegin(); it != inserted.rend(); ++it)
        if ((*it)->Parent) treeView->SelectThisElement(*it);
    }
  } catch (const std::exception& e) {
    // The nodes already inserted stay: they still end in the after-change step.
    Messages::MsgExType(e, "WinArbolet.InsertInXML");
  }
  SetAlteredFromFile(true);
  lock.UnlockAndCallChange();
  treeView->TryCallExpansionChange();
  treeView->TryCallXMLStructureChanged();
  UpdateToolBar();
}

void DocumentWindow::SetSelText(const String& text, const String& before, const String& part) {
  if (!sourceField) return;
  sourceField->Flush();
  const Integer start = sourceField->SelStart();
  sourceField->SetSelText(text);
  const String& selected = StrComp(part, "***", 1) == 0 ? text : part;
  sourceField->ChangeSelection(start + CharCount(before), CharCount(selected));
}

String DocumentWindow::SelText() { return sourceField ? sourceField->SelText() : String(); }

void DocumentWindow::GetSelected(Array<NodeRef>& nodes) {
  if (treeView) treeView->GetSelected(nodes);
}

// ---- New nodes ----

void DocumentWindow::InsertNewNode(const NodeRef& node) {
  // The insertion's change of the tree is not judged: the new node's placeholder name comes
  // next, and the change after it is judged. Nothing outside this insertion is affected.
  struct Inserting {
    Boolean& flag;
    const Boolean was = std::exchange(flag, true);
    ~Inserting() { flag = was; }
  } inserting{insertingNewNode_};
  InsertInXML(node);
}

// The commands below mark the document in the source view; in the tree the change itself
// marks it, in the step that follows every change of the tree (Altered), whose snapshot then
// holds the tree: a mark after that step would count the tree as edited since.
void DocumentWindow::mNewElement() {
  if (ModeIsSource) {
    const String s = SelText();
    SetSelText("<unnamed>" + s + "</unnamed>", "<unnamed>", s);
    SetAlteredFromFile(true);
  } else {
    InsertNewNode(XmlText::NewMarkupNode(Tessel(LastChangedEleName), false));
  }
}

void DocumentWindow::mNewEmpty() {
  if (ModeIsSource) {
    SetSelText("<unnamed/>", "", "***");
    SetAlteredFromFile(true);
  } else {
    InsertNewNode(XmlText::NewMarkupNode(Tessel(LastChangedEleName), true));
  }
}

void DocumentWindow::mNewPI() {
  if (ModeIsSource) {
    SetSelText("<?xml version='1.0'?>", "", "***");
    SetAlteredFromFile(true);
  } else {
    const MarkupNodeRef pi = XmlText::NewMarkupNode(Tessel("?xml"), true);
    pi->AttribAdd("version", "1.0");
    InsertNewNode(pi);
  }
}

void DocumentWindow::mNewDTD() {
  const String templ = kDoctypeTemplate;
  if (ModeIsSource) {
    SetSelText(templ, "", "***");
    SetAlteredFromFile(true);
  } else {
    String content = templ.substr(10, templ.size() - 11);  // without "<!DOCTYPE " and ">"
    if (const MarkupNodeRef docRoot = document_.Root() ? document_.Root()->DocRoot() : nullptr)
      content = docRoot->Name().ToString();
    const MarkupNodeRef decl = XmlText::NewMarkupNode(Tessel("!DOCTYPE"), true);
    decl->AttribAdd(content, String());
    InsertNewNode(decl);
  }
}

void DocumentWindow::mNewCData() {
  if (ModeIsSource) {
    const String e = XmlText::EscapeCDataString(Tessel(SelText())).ToString();
    SetSelText("<![CDATA[" + e + "]]>", "<![CDATA[", e);
    SetAlteredFromFile(true);
  } else {
    InsertInXML(XmlText::NewXMLCData(Tessel("Data")));
  }
}

void DocumentWindow::mNewComment() {
  if (ModeIsSource) {
    const String s = SelText();
    SetSelText("<!--" + s + "-->", "<!--", s);
    SetAlteredFromFile(true);
  } else {
    InsertNewNode(XmlText::NewXMLExComment(Tessel("Comment")));
  }
}

void DocumentWindow::mNewString() {
  if (ModeIsXML) InsertInXML(XmlText::NewTextNode(Tessel("Text")));
}

Boolean DocumentWindow::EleAskedNameOK(const String& name) const {
  if (AskDialog::IsCancelAnswer(name)) return false;
  return XmlText::TextOKForElementName(Tessel(name));
}

void DocumentWindow::mNewDialogElement() {
  const String name = AskDialog::AskString("New element name?", LastChangedEleName);
  if (name.empty() || !EleAskedNameOK(name)) return;
  if (ModeIsXML) {
    InsertInXML(XmlText::NewMarkupNode(Tessel(name), false));
  } else {
    const String open = "<" + name + ">";
    const String s = SelText();
    SetSelText(open + s + "</" + name + ">", open, s);
  }
  LastChangedEleName = name;
}

void DocumentWindow::mNewDialogPI() {
  const String name = AskDialog::AskString("New processing instruction name?", LastChangedEleName);
  if (name.empty() || !EleAskedNameOK(name)) return;
  if (ModeIsXML) {
    const MarkupNodeRef pi = XmlText::NewMarkupNode(Tessel("?" + name), true);
    if (StrComp("?" + name, "?xml", 1) == 0) pi->AttribAdd("version", "1.0");
    InsertInXML(pi);
  } else if (sourceField) {
    sourceField->SetSelText("<?" + name + "?>");
  }
  LastChangedEleName = name;
}

// ---- Clipboard, selection and expansion ----

void DocumentWindow::mDuplicateSelectedXML() {
  if (ModeIsSource) {
    const String s = SelText();
    if (s.empty()) return;
    SetSelText(s + s, s, s);
    SetAlteredFromFile(true);
  } else if (ModeIsXML && AnyRowSelected()) {
    treeView->DuplicateXMLSelected();
  }
}

// Clear with nothing selected changes nothing and leaves the document unmarked.
void DocumentWindow::mClear() {
  if (ModeIsSource) {
    if (!sourceField || sourceField->SelLength() == 0) return;
    sourceField->SetSelText(String());
    SetAlteredFromFile(true);
  } else {
    if (!AnyRowSelected()) {
      Beep();
      return;
    }
    treeView->DeleteXMLSelected(true);
  }
}

// In the source view only the field's own selection is copied: an empty selection never
// puts the hidden tree view's selection on the clipboard.
void DocumentWindow::mCopy() {
  if (ModeIsSource) {
    const String s = SelText();
    if (!s.empty()) AppClipboard::SetClipBoard(s);
  } else if (treeView) {
    treeView->CopyXMLSelected();
  }
}

void DocumentWindow::mCut() {
  mCopy();
  mClear();
}

void DocumentWindow::mPaste() {
  if (ModeIsSource) {
    if (sourceField) sourceField->SetSelText(AppClipboard::GetClipBoard());
    SetAlteredFromFile(true);
  } else if (treeView) {
    treeView->menuEditPaste();
  }
}

void DocumentWindow::mSelectAll() {
  if (ModeIsSource) {
    if (sourceField) sourceField->SelectAll();
  } else if (treeView) {
    treeView->menuEditSelectAll();
  }
}


void DocumentWindow::mExpand() {
  if (AnyRowSelected()) treeView->ExpandSwitchRow(treeView->ListIndex());
}

// With nothing selected every top-level row opens fully.
void DocumentWindow::mExpandFull() {
  if (treeView) treeView->ExpandSelRowFully();
}
