// What the property viewer shows for each selection, and its answer channel to the document
// window that owns the nodes shown.
#include <exception>

#include "services/Messages.h"
#include "services/ControlSetters.h"
#include "services/AppWindowList.h"
#include "services/AppWindowRoles.h"
#include "services/NamedPictures.h"
#include "ui/properties/PropertyViewerWindow.h"
#include "widgets/NodeRowLook.h"

namespace {

// Runs the steps and turns any std::exception into a message tagged with label, so a failing
// display step is reported rather than thrown out of the window's handler. Exceptions not derived
// from std::exception are not caught here.
template <class F>
void Guarded(const char* label, F&& steps) {
  try {
    steps();
  } catch (const std::exception& e) {
    Messages::MsgExType(e, label);
  }
}

}  // namespace

// Shows one node. With no relay the viewer hides instead, because it would have no window to
// answer to. A markup node fills the name field and the attribute list, or, for a '<!' node
// (IsExclam), fills the text field with its unparsed data. Any other node is cast to TextNode and
// its text fills the text field. The title names the kind of node.
void PropertyViewerWindow::LoadEle(const NodeRef& node, const Ref<Control>& relay) {
  Guarded("prop loadEle", [&] {
    if (!relay) {
      Hide();
      return;
    }
    // ClearData must come before LoadEP because ClearData sets MyAlteredPasser to nil; in the
    // other order the new relay would be wiped at once.
    ClearData();
    LoadEP(relay);
    const MarkupNodeRef element = TryCast<MarkupNode>(node);
    // Records whether the cast to MarkupNode succeeded; SetVises and ResetPicture below read this
    // flag.
    IsXMLSelected = static_cast<bool>(element);
    Ref<Window> self(this);
    if (element) {
      SelectedEle = element;
      if (element->IsExclam()) {
        IsDTDMisc = true;
        ControlSetters::SetWinTitle(self, element->Name().ToString() + " Editor");
        // IsDTDMisc is already set at this point, so SetToolTipDocTypeOrText picks the '<!' tip
        // texts.
        SetToolTipDocTypeOrText();
        Fill(efNodeText, element->UnparsedData());
      } else {
        ControlSetters::SetWinTitle(self, "Element Properties");
        Fill(efEleName, element->Name().ToString());
        WriteAttribEditor();
      }
    } else {
      SelectedText = Cast<TextNode>(node);
      ControlSetters::SetWinTitle(self, SelectedText->IsCData()       ? "CData Editor"
                                        : SelectedText->IsExComment() ? "Comment Editor"
                                                                      : "Text Editor");
      // IsDTDMisc was reset by ClearData and SelectedText is now set, so the text tips are picked.
      SetToolTipDocTypeOrText();
      Fill(efNodeText, SelectedText->GetText());
    }
    // Visibility and the picture come last, once every selection field is in place, because both
    // read that state.
    SetVises();
    ResetPicture();
  });
}

// Shows several markup nodes at once: each is cast and appended to SelEleArray. In SetVises,
// ManySelected turns off the attribute group and the text group stays off, so only the name field,
// its edit button and the picture show. With an empty array nothing is shown.
void PropertyViewerWindow::LoadXMLArray(const Array<NodeRef>& nodes, const Ref<Control>& relay) {
  Guarded("prop LoadXMLArray", [&] {
    ClearData();
    for (Integer i = 0; i < nodes.Count(); ++i) SelEleArray.Append(Cast<MarkupNode>(nodes[i]));
    ManySelected = true;
    LoadEP(relay);
    IsXMLSelected = true;
    ControlSetters::SetWinTitle(Ref<Window>(this), "Multiple Elements");
    ControlSetters::SetControlText(efEleName, "");
    SetVises();
    ResetPicture();
  });
}

// Shows several text nodes: a non-empty SelTextArray turns on the text group in SetVises. The
// field starts empty and ResetPicture shows the generic text picture, since IsXMLSelected is
// false.
void PropertyViewerWindow::LoadTextArray(const Array<NodeRef>& nodes, const Ref<Control>& relay) {
  Guarded("prop LoadTextArray", [&] {
    ClearData();
    for (Integer i = 0; i < nodes.Count(); ++i) SelTextArray.Append(Cast<TextNode>(nodes[i]));
    ManySelected = true;
    LoadEP(relay);
    IsXMLSelected = false;
    ControlSetters::SetWinTitle(Ref<Window>(this), "Multiple Text Items");
    Fill(efNodeText, "");
    SetVises();
    ResetPicture();
  });
}

// Keeps the attribute list in step with SelectedEle. Rows are deleted and re-added only when the
// count differs; otherwise the rows stay and only cell 0 of each is rewritten with the rendered
// attribute. For example, with 3 rows and 3 attributes, no rows are added or removed.
void PropertyViewerWindow::WriteAttribEditor() {
  Guarded("prop writeattribeditor", [&] {
    if (!SelectedEle) return;
    const Integer n = SelectedEle->AttribCount();
    if (lbAttribAlter->ListCount() != n) {
      lbAttribAlter->DeleteAllRows();
      for (Integer i = 0; i < n; ++i) lbAttribAlter->AddRow(String());
    }
    for (Integer i = 0; i < n; ++i) lbAttribAlter->SetCell(i, 0, SelectedEle->RenderAttrib(i));
  });
}

// Resets every selection field and empties all four edit fields. Focus is cleared only when it is
// somewhere other than the attribute list.
void PropertyViewerWindow::ClearData() {
  Guarded("prop cleardata", [&] {
    if (HasFocus != lbAttribAlter.Get()) ClearFocus();
    MyAlteredPasser = nullptr;
    IsDTDMisc = false;
    ManySelected = false;
    SelectedEle = nullptr;
    SelectedText = nullptr;
    SelEleArray = {};
    SelTextArray = {};
    Fill(efAttribName, "");
    Fill(efAttribVal, "");
    Fill(efNodeText, "");
    Fill(efEleName, "");
    // The list is deselected and emptied only when it has rows.
    if (lbAttribAlter->ListCount() > 0) {
      lbAttribAlter->SetListIndex(-1);
      lbAttribAlter->DeleteAllRows();
    }
  });
}

// Leaves the viewer blank: the data is cleared, every listed control is hidden and the title
// becomes generic.
void PropertyViewerWindow::ClearLoaded() {
  Guarded("prop clearloaded", [&] {
    ClearData();
    for (const Ref<Control>& c :
         {Ref<Control>(cnPic), Ref<Control>(lbAttribAlter), Ref<Control>(pbSwitchEle),
          Ref<Control>(pbDuplicate), Ref<Control>(efEleName), Ref<Control>(pbNameEdit),
          Ref<Control>(stAttributes), Ref<Control>(efNodeText), Ref<Control>(pbSetText),
          Ref<Control>(pbCancel), Ref<Control>(efAttribName), Ref<Control>(efAttribVal),
          Ref<Control>(pbDelete), Ref<Control>(pbattNameMore), Ref<Control>(pbAttValMore), Ref<Control>(pbUp),
          Ref<Control>(pbDown)})
      ControlSetters::SetControlVis(c, false);
    ControlSetters::SetWinTitle(Ref<Window>(this), "Property Editor");
  });
}

// Three control groups. a is attribute editing, for one element that is not '<!'. t is the text
// field, for text nodes or a '<!' tag. n is the name and picture, whenever t is off and something
// is selected. Worked cases: one element gives a and n; one '<!' tag gives only t; a text array
// gives only t; an element array gives only n.
void PropertyViewerWindow::SetVises() {
  Guarded("prop setvises", [&] {
    const bool a = IsXMLSelected && !ManySelected && SelectedEle && !IsDTDMisc;
    const bool t = (!a && (SelectedText || !SelTextArray.Empty())) || IsDTDMisc;
    const bool n = !t && (!SelEleArray.Empty() || !SelTextArray.Empty() || SelectedEle || SelectedText);
    ControlSetters::SetControlVis(lbAttribAlter, a);
    ControlSetters::SetControlVis(pbSwitchEle, a);
    // The && stops before SelectedEle is used unless a holds, and a requires SelectedEle.
    ControlSetters::SetControlEnabled(
        pbSwitchEle, a && !SelectedEle->IsPI() && !SelectedEle->IsParent() && !SelectedEle->IsExclam());
    for (const Ref<Control>& c :
         {Ref<Control>(pbDuplicate), Ref<Control>(stAttributes), Ref<Control>(efAttribName),
          Ref<Control>(pbattNameMore), Ref<Control>(pbAttValMore), Ref<Control>(pbUp), Ref<Control>(pbDown),
          Ref<Control>(efAttribVal), Ref<Control>(pbDelete)})
      ControlSetters::SetControlVis(c, a);
    for (const Ref<Control>& c : {Ref<Control>(efEleName), Ref<Control>(pbNameEdit), Ref<Control>(cnPic)})
      ControlSetters::SetControlVis(c, n);
    for (const Ref<Control>& c : {Ref<Control>(efNodeText), Ref<Control>(pbSetText), Ref<Control>(pbCancel)})
      ControlSetters::SetControlVis(c, t);
    // Cancel always starts disabled whenever the text group appears.
    if (t) ControlSetters::SetControlEnabled(pbCancel, false);
  });
}

// For one node the picture is the one NodeRowLook gives its row; the text and leaf results are
// discarded. Several nodes get the generic element or text picture. With nothing selected the
// picture stays nil.
void PropertyViewerWindow::ResetPicture() {
  Guarded("prop resetpicture", [&] {
    Ref<Picture> picture;
    if (!ManySelected) {
      const NodeRef node = SelectedEle ? NodeRef(SelectedEle) : NodeRef(SelectedText);
      String text;
      Boolean leaf = false;
      if (node) NodeRowLook::GetRowTypeForXML(node, text, picture, leaf);
    } else {
      picture = IsXMLSelected ? picelement() : pictext();
    }
    cnPic->SetPic(picture);
  });
}

// When neither the '<!' case nor a text selection holds, both tips are set to empty strings.
void PropertyViewerWindow::SetToolTipDocTypeOrText() {
  Guarded("prop settooltip", [&] {
    String button, field;
    if (IsDTDMisc) {
      button = "Sets the '<!' tag's data.";
      field = "Edit's the '<!' tag's data.";
    } else if (SelectedText || !SelTextArray.Empty()) {
      button = "Sets the text's content.";
      field = "Edit the text's content.";
    }
    ToolTipManager1->ChangeTip(pbSetText, button);
    ToolTipManager1->ChangeTip(efNodeText, field);
  });
}

// Sets the fixed tips when the tip manager opens; the tips for the text field and its Set button
// depend on the selection and come from SetToolTipDocTypeOrText.
void PropertyViewerWindow::ToolTipManager1_Open() {
  ToolTipManager1->ChangeTip(efEleName, "Changes the name of the element.");
  ToolTipManager1->ChangeTip(pbSwitchEle, "Switches the element to/from being empty.");
  ToolTipManager1->ChangeTip(pbDuplicate, "Creates a new attribute.");
  ToolTipManager1->ChangeTip(pbDelete, "Deletes the attribute.");
  ToolTipManager1->ChangeTip(lbAttribAlter, "Displays the attributes of the element.");
  ToolTipManager1->ChangeTip(efAttribName, "Sets the name of the attribute.");
  ToolTipManager1->ChangeTip(efAttribVal, "Sets the value of the attribute.");
  ToolTipManager1->ChangeTip(pbCancel, "Cancels the change.");
  ToolTipManager1->ChangeTip(pbattNameMore, "Edits the attribute's name, in a large window.");
  ToolTipManager1->ChangeTip(pbAttValMore, "Edits the attribute's value, in a large window.");
  ToolTipManager1->ChangeTip(pbNameEdit, "Edits the element name's value, in a large window.");
}

// Builds the vertical list of DTD controls, starting at 38, in the order they are added; Init runs
// before the settings.
void PropertyViewerWindow::InitMover() {
  Mover = New<SelfMovingControlList>();
  Mover->Init();
  Mover->IsVertical = true;
  Mover->TopLeft = 38;
  Mover->AddNS(rbDTDSystem);
  Mover->Add(rbDTDPublic);
  Mover->AddNS(pmDTDATTType);
  Mover->Add(pmDTDATTModifier);
  Mover->Add(ckDTDIsParam);
  Mover->AddNS(stModVal);
  Mover->AddNS(efDTDModVal);
  Mover->Add(efDTDContent);
}

// ---- The answer channel and focus ----

void PropertyViewerWindow::LoadEP(const Ref<Control>& passer) { MyAlteredPasser = TryCast<WindowRelay>(passer); }

// Tells the owning window what changed: the string "updateall" when several nodes are shown,
// otherwise the single node itself. Without a relay nothing is sent.
void PropertyViewerWindow::Altered() {
  const Ref<WindowRelay> passer = MyAlteredPasser;
  if (!passer) return;
  if (ManySelected)
    passer->MsgString("updateall");
  else if (SelectedEle)
    passer->MsgObject(SelectedEle);
  else if (SelectedText)
    passer->MsgObject(SelectedText);
}

// When the owner window is holding input, the pending field edit is cancelled, the refusal is
// reported through AppWindowList, and true tells the caller to stop. Without a relay or owner
// window it answers false.
bool PropertyViewerWindow::RefusedWhileJudged() {
  const Ref<Window> owner = MyAlteredPasser ? TryCast<Window>(MyAlteredPasser->GetObj("window")) : nullptr;
  if (!owner || !owner->InputHeld()) return false;
  if (ManySelected) Fill(efEleName, "");
  CancelEFText();
  AppWindowList::RefusedWhileJudged(owner);
  return true;
}

// The document's file, fetched from the relay under the key "myfile"; nil without a relay.
Ref<FileRef> PropertyViewerWindow::mGetDocumentFile() {
  if (!MyAlteredPasser) return nullptr;
  return TryCast<FileRef>(MyAlteredPasser->GetObj("myfile"));
}

// Drops any pending custom focus, then brings forward the owner window, when it is a document
// window, and focuses its "treeView" control.
void PropertyViewerWindow::SetFocusToOwner() {
  customFocusPending_ = false;
  if (!MyAlteredPasser) return;
  const Ref<Window> w = TryCast<Window>(MyAlteredPasser->GetObj("window"));
  if (!AppWindowRoles::AsDocumentWindow(w)) return;
  w->Show();
  if (const Ref<Control> list = w->ControlNamed("treeView")) list->SetFocus();
  // Where the platform keeps the viewer's own focus while another window is active, the
  // field still commits now.
  if (Focus() && Focus() != lbAttribAlter.Get()) ClearFocus();
}

void PropertyViewerWindow::SetCustomFocus() {
  // Brought forward just before, the viewer becomes the active window only once the desktop
  // has answered; the field takes the keyboard then.
  customFocusPending_ = !Activated && ((IsXMLSelected && SelectedEle) || SelectedText);
  // SelectAll runs even before activation, so the whole name is already selected when the field
  // later takes the keyboard.
  if (IsXMLSelected && SelectedEle) {
    if (Activated) efEleName->SetFocus();
    efEleName->SelectAll();
  } else if (SelectedText) {
    if (Activated) efNodeText->SetFocus();
  }
}

// Moves the keyboard to the attribute list, when the viewer is active, and selects the first row.
// Non-markup selections are ignored.
void PropertyViewerWindow::SelAttributes() {
  customFocusPending_ = false;
  if (!IsXMLSelected) return;
  if (HasFocus != lbAttribAlter.Get() && Activated) lbAttribAlter->SetFocus();
  // For example, with 4 rows and no selection (-1), row 0 becomes selected; with an empty list
  // nothing changes.
  if (lbAttribAlter->ListIndex() != 0 && lbAttribAlter->ListCount() > 0) lbAttribAlter->SetListIndex(0);
}

// The node being edited; nil whenever several are shown.
NodeRef PropertyViewerWindow::EditedPropertyOf() const {
  if (ManySelected) return nullptr;
  if (SelectedEle) return SelectedEle;
  return SelectedText;
}

void PropertyViewerWindow::ClearFocusIfNotLB() {
  if (!lbAttribAlter->HasFocus()) ClearFocus();
}
