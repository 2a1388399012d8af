// The document window's editing commands, in both views: the new-node commands and their
// dialogs, InsertInXML (the one road by which the window adds nodes to the tree) and its
// source-view twin SetSelText, the clipboard, selection and expansion commands.
#include <exception>
#include <vector>

#include "services/AppEditorModuleMessages.h"
#include "services/AppEditorModuleSettings.h"
#include "services/AppEditorModuleShell.h"
#include "platform/gui/Keyboard.h"
#include "platform/runtime/RuntimeHost.h"
#include "platform/runtime/StrComp.h"
#include "platform/bytes/Utf8.h"
#include "widgets/AskDialog.h"
#include "editor/WinXHTMLEditor.h"
#include "xml/XMLText.h"
#include "xml/XML_Commands.h"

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

Boolean WinXHTMLEditor::AnyRowSelected() const { return lbMain && lbMain->ListIndex() >= 0; }

Boolean WinXHTMLEditor::TopLevelHasPI() const {
  if (!root) return false;
  for (Integer i = 0; i <= root->UboundChild(); ++i)
    if (const XML_ElementRef child = root->XMLChild(i); child && child->IsPI()) return true;
  return false;
}

// Inserts item at one place of the tree: at the top level when row is -1, else relative
// to the row's node as where says (0 first child, 1 last child, 2 before, 3 after).
void WinXHTMLEditor::InsertAtRow(Integer row, Integer where, const TreeVarRef& item) {
  if (row < 0) {
    if (where == 0 || where == 2)
      lbMain->InsertXMLInRowAtCPos(-1, 0, item);
    else if (where == 1 || where == 3)
      lbMain->InsertXML(-1, item);
    return;
  }
  const TreeVarRef rowNode = lbMain->XMLCell(row);
  if (!rowNode) return;
  if (where == 0) {
    lbMain->InsertXMLInRowAtCPos(row, 0, item);
  } else if (where == 1) {
    lbMain->InsertXMLInRowAtCPos(row, rowNode->UboundChild() + 1, item);
  } else if (where == 2 || where == 3) {
    const TreeVarRef parent = rowNode->Parent;
    if (!parent) return;
    const Integer pos = parent->FindChildPos(rowNode);
    const Integer parentRow = parent.Get() == root.Get() ? -1 : lbMain->GetRowOfXML(parent);
    lbMain->InsertXMLInRowAtCPos(parentRow, where == 2 ? pos : pos + 1, item);
  }
}

void WinXHTMLEditor::InsertInXML(const TreeVarRef& node) {
  if (!node || !lbMain || !root || !ModeIsXML) return;
  // The nodes to select afterwards: a nameless container stands for its children, which
  // the tree view moves into the document.
  std::vector<TreeVarRef> inserted;
  auto note = [&](const TreeVarRef& item) {
    if (!IsEmpty(item->Text) || TryCast<XMLText>(item)) {
      inserted.push_back(item);
    } else {
      for (Integer k = 0; k <= item->UboundChild(); ++k) inserted.push_back(item->Child[k]);
    }
  };
  // The lock holds the list's events back until the whole insertion is done, and is
  // released on every way out.
  TreeListLock lock(*lbMain);
  try {
    const Integer top = lbMain->ListIndex();
    const XML_ElementRef element = TryCast<XML_Element>(node);
    if (element && element->IsPI() && !TopLevelHasPI()) {
      // The first processing instruction always opens the document; nothing else is
      // inserted for it, with or without a selection.
      const TreeVarRef copy = XML_Commands::CopyXML(node);
      note(copy);
      lbMain->InsertXMLInRowAtCPos(-1, 0, copy);
    } else {
      Integer where = AppEditorModule::InsertWhere;
      if (Keyboard::ShiftKey() && where >= 0 && where <= 3) where ^= 1;
      Boolean first = true;
      // Bottom up: an insertion adds rows only at or below the row being handled.
      for (Integer row = top; row >= (top < 0 ? -1 : 0); --row) {
        if (row >= 0 && !lbMain->RowSelected(row)) continue;
        const TreeVarRef item = first ? node : XML_Commands::CopyXML(node);
        first = false;
        note(item);
        InsertAtRow(row, where, item);
      }
    }
    if (AppEditorModule::SelectInsertedElement != Keyboard::AsyncControlKey()) {
      lbMain->UnSelect();
      for (auto it = inserted.rbegin(); it != inserted.rend(); ++it)
        if ((*it)->Parent) lbMain->SelectThisElement(*it);
    }
  } catch (const std::exception& e) {
    // The nodes already inserted stay: they still end in the after-change step.
    AppEditorModule::MsgExType(e, "WinArbolet.InsertInXML");
  }
  SetAlteredFromFile(true);
  lock.UnlockAndCallChange();
  lbMain->TryCallExpansionChange();
  lbMain->TryCallXMLStructureChanged();
  UpdateToolBar();
}

void WinXHTMLEditor::SetSelText(const String& text, const String& before, const String& part) {
  if (!efMain) return;
  efMain->Flush();
  const Integer start = efMain->SelStart();
  efMain->SetSelText(text);
  const String& selected = StrComp(part, "***", 1) == 0 ? text : part;
  efMain->ChangeSelection(start + CharCount(before), CharCount(selected));
}

String WinXHTMLEditor::SelText() { return efMain ? efMain->SelText() : String(); }

void WinXHTMLEditor::GetSelected(Array<TreeVarRef>& nodes) {
  if (lbMain) lbMain->GetSelected(nodes);
}

// ---- New nodes ----

void WinXHTMLEditor::mNewElement() {
  SuspendChangeValidation = true;
  if (ModeIsSource) {
    const String s = SelText();
    SetSelText("<unnamed>" + s + "</unnamed>", "<unnamed>", s);
  } else {
    InsertInXML(XML_Commands::NewXML_Element(Tessel(LastChangedEleName), false));
  }
  SetAlteredFromFile(true);
}

void WinXHTMLEditor::mNewEmpty() {
  SuspendChangeValidation = true;
  if (ModeIsSource)
    SetSelText("<unnamed/>", "", "***");
  else
    InsertInXML(XML_Commands::NewXML_Element(Tessel(LastChangedEleName), true));
  SetAlteredFromFile(true);
}

void WinXHTMLEditor::mNewPI() {
  SuspendChangeValidation = true;
  if (ModeIsSource) {
    SetSelText("<?xml version='1.0'?>", "", "***");
  } else {
    const XML_ElementRef pi = XML_Commands::NewXML_Element(Tessel("?xml"), true);
    pi->AttribAdd("version", "1.0");
    InsertInXML(pi);
  }
  SetAlteredFromFile(true);
}

void WinXHTMLEditor::mNewDTD() {
  SuspendChangeValidation = true;
  const String templ = kDoctypeTemplate;
  if (ModeIsSource) {
    SetSelText(templ, "", "***");
  } else {
    String content = templ.substr(10, templ.size() - 11);  // without "<!DOCTYPE " and ">"
    if (const XML_ElementRef docRoot = root ? root->DocRoot() : nullptr) content = docRoot->Name().ToString();
    const XML_ElementRef decl = XML_Commands::NewXML_Element(Tessel("!DOCTYPE"), true);
    decl->AttribAdd(content, String());
    InsertInXML(decl);
  }
  SetAlteredFromFile(true);
}

void WinXHTMLEditor::mNewCData() {
  if (ModeIsSource) {
    const String e = XML_Commands::EscapeCDataString(Tessel(SelText())).ToString();
    SetSelText("<![CDATA[" + e + "]]>", "<![CDATA[", e);
  } else {
    InsertInXML(XML_Commands::NewXMLCData(Tessel("Data")));
  }
  SetAlteredFromFile(true);
}

void WinXHTMLEditor::mNewComment() {
  SuspendChangeValidation = true;
  if (ModeIsSource) {
    const String s = SelText();
    SetSelText("<!--" + s + "-->", "<!--", s);
  } else {
    InsertInXML(XML_Commands::NewXMLExComment(Tessel("Comment")));
  }
  SetAlteredFromFile(true);
}

void WinXHTMLEditor::mNewString() {
  if (ModeIsXML) InsertInXML(XML_Commands::NewXMLText(Tessel("Text")));
  SetAlteredFromFile(true);
}

Boolean WinXHTMLEditor::EleAskedNameOK(const String& name) const {
  if (AskDialog::IsCancelAnswer(name)) return false;
  return XML_Commands::TextOKForElementName(Tessel(name));
}

void WinXHTMLEditor::mNewDialogElement() {
  const String name = AskDialog::AskString("New element name?", LastChangedEleName);
  if (name.empty() || !EleAskedNameOK(name)) return;
  if (ModeIsXML) {
    InsertInXML(XML_Commands::NewXML_Element(Tessel(name), false));
  } else {
    const String open = "<" + name + ">";
    const String s = SelText();
    SetSelText(open + s + "</" + name + ">", open, s);
  }
  LastChangedEleName = name;
}

void WinXHTMLEditor::mNewDialogPI() {
  const String name = AskDialog::AskString("New processing instruction name?", LastChangedEleName);
  if (name.empty() || !EleAskedNameOK(name)) return;
  if (ModeIsXML) {
    const XML_ElementRef pi = XML_Commands::NewXML_Element(Tessel("?" + name), true);
    if (StrComp("?" + name, "?xml", 1) == 0) pi->AttribAdd("version", "1.0");
    InsertInXML(pi);
  } else if (efMain) {
    efMain->SetSelText("<?" + name + "?>");
  }
  LastChangedEleName = name;
}

// ---- Clipboard, selection and expansion ----

void WinXHTMLEditor::mDuplicateSelectedXML() {
  if (ModeIsSource) {
    const String s = SelText();
    if (s.empty()) return;
    SetSelText(s + s, s, s);
    SetAlteredFromFile(true);
  } else if (ModeIsXML && AnyRowSelected()) {
    lbMain->DuplicateXMLSelected();
    SetAlteredFromFile(true);
  }
}

// Clear with nothing selected changes nothing and leaves the document unmarked.
void WinXHTMLEditor::mClear() {
  if (ModeIsSource) {
    if (!efMain || efMain->SelLength() == 0) return;
    efMain->SetSelText(String());
  } else {
    if (!AnyRowSelected()) {
      Beep();
      return;
    }
    lbMain->DeleteXMLSelected(true);
  }
  SetAlteredFromFile(true);
}

// In the source view only the field's own selection is copied: an empty selection never
// puts the hidden tree view's selection on the clipboard.
void WinXHTMLEditor::mCopy() {
  if (ModeIsSource) {
    const String s = SelText();
    if (!s.empty()) MainClipboard::SetClipBoard(s);
  } else if (lbMain) {
    lbMain->CopyXMLSelected();
  }
}

void WinXHTMLEditor::mCut() {
  mCopy();
  mClear();
}

void WinXHTMLEditor::mPaste() {
  if (ModeIsSource) {
    if (efMain) efMain->SetSelText(MainClipboard::GetClipBoard());
  } else if (lbMain) {
    lbMain->menuEditPaste();
  }
  SetAlteredFromFile(true);
}

void WinXHTMLEditor::mSelectAll() {
  if (ModeIsSource) {
    if (efMain) efMain->SelectAll();
  } else if (lbMain) {
    lbMain->menuEditSelectAll();
  }
}

void WinXHTMLEditor::mDeselect() {
  if (ModeIsSource) {
    if (efMain) efMain->SetSelLength(0);
  } else if (lbMain) {
    lbMain->UnSelect();
  }
}

void WinXHTMLEditor::mExpand() {
  if (AnyRowSelected()) lbMain->ExpandSwitchRow(lbMain->ListIndex());
}

// With nothing selected every top-level row opens fully.
void WinXHTMLEditor::mExpandFull() {
  if (lbMain) lbMain->ExpandSelRowFully();
}
