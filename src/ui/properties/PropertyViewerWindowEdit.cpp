// The property viewer's editing: the attribute list, the element name and the content text.
// Every change is made on the document's own node and then reported through Altered.
#include <exception>
#include <string_view>

#include "services/AppWindowList.h"
#include "services/ControlSetters.h"
#include "platform/gui/Dialogs.h"
#include "platform/gui/Keyboard.h"
#include "platform/runtime/RuntimeHost.h"
#include "text/Files.h"
#include "widgets/AskDialog.h"
#include "ui/properties/PropertyViewerWindow.h"
#include "xml/XmlText.h"

// Shown by the checks below through BeepBox or MsgBox when an edit or paste is refused.
const char* const PropertyViewerWindow::kQuotesInValue =
    "You can't have both single and double quotes in a property.";
const char* const PropertyViewerWindow::kBadAttribName =
    "You can't have single or double quotes or whitespace in a property name.";
const char* const PropertyViewerWindow::kBadElementName =
    "That name isn't a valid element name. White space, and any of ' <>!? ' isn't allowed in a name.";
const char* const PropertyViewerWindow::kBadPaste = "These attributes aren't valid! Can't be pasted.";

namespace {

// The bytes in place, without a copy (none when nil).
std::string_view Bytes(const Tessel& text) { return text.IsNil() ? std::string_view() : text.View(); }

}  // namespace

// ---- Attributes ----

void PropertyViewerWindow::lbAttribAlter_Change() {
  // The field and button controls are enabled only with a row selected. Up needs a row above it
  // and Down a row below: with 3 rows and row 2 selected, Up is on and Down is off. The fields are
  // cleared when there is no row, no element, or the row is past the element's attribute count.
  const Integer i = lbAttribAlter->ListIndex();
  const Integer last = lbAttribAlter->ListCount() - 1;
  const bool selected = i >= 0;
  for (const Ref<Control>& c : {Ref<Control>(efAttribName), Ref<Control>(efAttribVal), Ref<Control>(pbDelete),
                                Ref<Control>(pbattNameMore), Ref<Control>(pbAttValMore)})
    ControlSetters::SetControlEnabled(c, selected);
  ControlSetters::SetControlEnabled(pbUp, selected && i > 0);
  ControlSetters::SetControlEnabled(pbDown, selected && i < last);
  if (selected && SelectedEle && i < SelectedEle->AttribCount()) {
    Fill(efAttribName, SelectedEle->AttribNames()[i]);
    Fill(efAttribVal, SelectedEle->AttribVals()[i]);
  } else {
    Fill(efAttribName, "");
    Fill(efAttribVal, "");
  }
}

void PropertyViewerWindow::EditAttrib() {
  // EditPropLarge sets this flag while its dialog holds focus; the first lost focus in that time
  // is swallowed here and resets the flag.
  if (IgnoreLostFocus) {
    IgnoreLostFocus = false;
    return;
  }
  const Integer i = lbAttribAlter->ListIndex();
  // Works only for one element and a row that indexes one of its attributes.
  if (!SelectedEle || ManySelected || i < 0 || i >= SelectedEle->AttribCount()) return;
  const String name = efAttribName->Text();
  const String value = efAttribVal->Text();
  if (!validateMarkupText(name) || !validateMarkupText(value)) return;
  // The value is checked before the name, so a pair with both faults shows only the quotes
  // message.
  if (!XmlText::TextOKForAttribValue(value)) {
    Files::BeepBox(kQuotesInValue);
    return;
  }
  if (!XmlText::TextOKForAttribName(name)) {
    Files::BeepBox(kBadAttribName);
    return;
  }
  // An unchanged pair is compared in place and reports nothing.
  if (Bytes(SelectedEle->AttribNames()[i]) == name && Bytes(SelectedEle->AttribVals()[i]) == value) return;
  // The validation check comes after the other checks, so only a real edit is ever refused.
  if (RefusedWhileJudged()) return;
  SelectedEle->AttribNames()[i] = Tessel(name);
  SelectedEle->AttribVals()[i] = Tessel(value);
  WriteAttribEditor();
  Altered();
}

void PropertyViewerWindow::NewAttrib() {
  if (!SelectedEle || ManySelected || RefusedWhileJudged()) return;
  // Appends a placeholder pair, then selects the new last row. Focus moves to the name only while
  // the viewer is the active window, but the name's text is selected either way.
  SelectedEle->AttribAdd(String("AttributeName"), String("Attribute value"));
  WriteAttribEditor();
  Altered();
  lbAttribAlter->SetListIndex(lbAttribAlter->ListCount() - 1);
  if (Activated) efAttribName->SetFocus();
  efAttribName->SelectAll();
}

void PropertyViewerWindow::MoveAttr(Integer delta, Integer row) {
  if (!SelectedEle) return;
  const Integer count = SelectedEle->AttribCount();
  const Integer to = row + delta;
  // Both ends must lie within 0 to count-1: with 3 attributes, row 2 and delta +1 give 3, so
  // nothing moves. The moved row is then selected at its new place.
  if (row < 0 || row >= count || to < 0 || to >= count || RefusedWhileJudged()) return;
  SelectedEle->AttribMove(row, to);
  WriteAttribEditor();
  lbAttribAlter->SetListIndex(to);
  Altered();
}

// Moves only the list's selection; the attributes stay in their order.
void PropertyViewerWindow::MovelbLine(Integer delta) { lbAttribAlter->MoveSelection(delta); }

bool PropertyViewerWindow::lbAttribAlter_KeyDown(const String& key) {
  // Backspace, Delete, space and 'n' act even with no rows; the other keys need at least one row.
  // Answering false leaves the key to the list.
  if (key.empty()) return false;
  const unsigned char c = static_cast<unsigned char>(key[0]);
  const bool rows = lbAttribAlter->ListCount() > 0;
  if (c == Keyboard::kBackspace || c == Keyboard::kDelete) {
    pbDelete_Action();
    return true;
  }
  if (c == ' ' || c == 'n') {
    NewAttrib();
    return true;
  }
  if (!rows) return false;
  if (c == Keyboard::kReturn || c == Keyboard::kEnter || c == Keyboard::kTab) {
    efAttribName->SetFocus();
    efAttribName->SelectAll();
    return true;
  }
  if (c == Keyboard::kDown || c == Keyboard::kUp) {
    const Integer delta = c == Keyboard::kDown ? 1 : -1;
    // Plain arrows move the selection. With the command key held, they move the attribute, but
    // only when the matching button is enabled, which lbAttribAlter_Change decides from the row's
    // position.
    if (!Keyboard::CommandKey()) {
      MovelbLine(delta);
    } else if ((delta > 0 ? pbDown : pbUp)->Enabled()) {
      MoveAttr(delta, lbAttribAlter->ListIndex());
    }
    return true;
  }
  return false;
}

void PropertyViewerWindow::pbDelete_Action() {
  if (RefusedWhileJudged()) return;
  ClearFocusIfNotLB();
  // The list removes the selected rows from the last to the first, each reported to
  // lbAttribAlter_DeleteRow as it goes.
  lbAttribAlter->mClear();
}

void PropertyViewerWindow::lbAttribAlter_DeleteRow(Integer row) {
  // Refused, the rows the list took out come back with the element's attributes.
  if (!SelectedEle || RefusedWhileJudged()) return;
  // Because the rows arrive from the last to the first, the indexes of the rows still waiting stay
  // valid.
  SelectedEle->AttribNumDelete(row);
  Altered();
}

void PropertyViewerWindow::lbAttribAlter_PasteRow(const String& text) {
  if (!SelectedEle || ManySelected || RefusedWhileJudged()) return;
  MarkupNodeRef doc;
  // The pasted text is parsed as the attributes of a throwaway element: a="1" b='2' becomes <x
  // a="1" b='2'/>.
  if (!XmlText::ParseXMLSource(Tessel("<x " + text + "/>"), doc) || !doc || !doc->DocRoot()) {
    MsgBox(kBadPaste);
    return;
  }
  const MarkupNodeRef pasted = doc->DocRoot();
  // The pasted attributes go in after the selected row, in their pasted order: with row 0 selected
  // they land at 1 and 2. With no selection (-1) they start at 0.
  Integer at = lbAttribAlter->ListIndex() + 1;
  for (Integer i = 0; i < pasted->AttribCount(); ++i, ++at) {
    SelectedEle->AttribInsert(at, pasted->AttribNames()[i], pasted->AttribVals()[i]);
  }
  WriteAttribEditor();
  Altered();
}

bool PropertyViewerWindow::lbAttribAlter_DragReorderRows(Integer newPosition, Integer) {
  const Integer current = lbAttribAlter->ListIndex();
  // Dragging several rows is refused with a beep: any selected row other than the current one
  // counts.
  for (Integer row = 0; row < lbAttribAlter->ListCount(); ++row) {
    if (row != current && lbAttribAlter->Selected(row)) {
      Beep();
      return true;
    }
  }
  if (current < 0 || !SelectedEle) return true;
  // The drop position is clamped to the attributes. With 4 attributes a drop at 7 becomes 3, so
  // current row 1 moves by +2.
  const Integer to = std::max<Integer>(0, std::min<Integer>(newPosition, SelectedEle->AttribCount() - 1));
  MoveAttr(to - current, current);
  // The viewer has rewritten the rows in the element's order already.
  return true;
}

void PropertyViewerWindow::lbAttribAlter_GotFocus() {
  SetVises();
  HasFocus = lbAttribAlter.Get();
  // Selects the first row when none is selected, so the keys act on a row at once.
  if (lbAttribAlter->ListIndex() < 0 && lbAttribAlter->ListCount() > 0) lbAttribAlter->SetListIndex(0);
}

void PropertyViewerWindow::lbAttribAlter_LostFocus() {
  HasFocus = nullptr;
  SetVises();
}

void PropertyViewerWindow::lbAttribAlter_DoubleClick() {
  efAttribName->SetFocus();
  efAttribName->SelectAll();
}

// ---- The name ----

void PropertyViewerWindow::SetEleName() {
  if (IgnoreLostFocus) {
    IgnoreLostFocus = false;
    return;
  }
  const String name = efEleName->Text();
  // Needs either several nodes or one element; the name is validated before it is compared.
  if (!ManySelected && !SelectedEle) return;
  if (!XmlText::TextOKForElementName(Tessel(name))) {
    Files::BeepBox(kBadElementName);
    return;
  }
  // An unchanged single name reports nothing.
  if (!ManySelected && SelectedEle->Name().ToString() == name) return;
  if (RefusedWhileJudged()) return;
  if (!ManySelected) {
    SelectedEle->NameSet(Tessel(name));
  } else {
    // With several nodes, each one not marked DTD takes the new name, from the last to the first.
    for (Integer i = SelEleArray.Count() - 1; i >= 0; --i)
      if (!SelEleArray[i]->IsDTD()) SelEleArray[i]->NameSet(Tessel(name));
  }
  if (MyAlteredPasser) MyAlteredPasser->MsgString("New Name: " + name);
  Altered();
}

void PropertyViewerWindow::SwitchEleToFromEmpty() {
  // PIs and exclam nodes keep their form. For the others the empty flag is flipped and the picture
  // is redrawn.
  if (!SelectedEle || SelectedEle->IsPI() || SelectedEle->IsExclam() || RefusedWhileJudged()) return;
  SelectedEle->IsEmpty = !SelectedEle->IsEmpty;
  ResetPicture();
  Altered();
}

bool PropertyViewerWindow::efEleName_KeyDown(const String& key) {
  if (!EscapeDown(key)) return false;
  // Puts back the element's name (or an empty field for several nodes) before clearing focus, so
  // the lost-focus commit finds the single name unchanged.
  if (!ManySelected && SelectedEle)
    efEleName->SetText(SelectedEle->Name().ToString());
  else if (ManySelected)
    efEleName->SetText("");
  ClearFocus();
  return true;
}

// ---- The content ----

void PropertyViewerWindow::SetXMLText() {
  if (IgnoreLostFocus) {
    IgnoreLostFocus = false;
    return;
  }
  // Set by CancelEFText while its reload may move focus out of this field.
  if (IsCancelling) return;
  const String typed = efNodeText->Text();
  // Quick check against the raw typed text; the treated text is compared again below.
  if (SelectedText && SelectedText->GetText().ToString() == typed) return;
  String made = typed;
  const bool declaration = IsDTDMisc && !ManySelected;
  // Several text nodes: each node's kind decides how the text is treated.
  auto treat = [&typed](const TextNodeRef& node) -> String {
    if (node->IsExComment()) return XmlText::EscapeExCommentString(Tessel(typed)).ToString();
    if (node->IsCData()) return XmlText::EscapeCDataString(Tessel(typed)).ToString();
    if (!validateMarkupText(typed))
      return "<![CDATA[" + XmlText::EscapeCDataString(Tessel(typed)).ToString() + "]]>";
    return typed;
  };
  if (!ManySelected) {
    if (SelectedText) {
      made = treat(SelectedText);
      if (SelectedText->GetText().ToString() == made || RefusedWhileJudged()) return;
      SelectedText->SetText(Tessel(made));
    } else if (declaration && SelectedEle) {
      // A declaration's unparsed data takes the typed text untreated.
      if (SelectedEle->UnparsedData().ToString() == made || RefusedWhileJudged()) return;
      SelectedEle->UnParsedDataSet(Tessel(made));
    } else {
      return;
    }
  } else {
    // Several text nodes are each treated by their own kind, from the last to the first.
    if (SelTextArray.Empty() || RefusedWhileJudged()) return;
    for (Integer i = SelTextArray.Count() - 1; i >= 0; --i)
      SelTextArray[i]->SetText(Tessel(treat(SelTextArray[i])));
  }
  Altered();
  ControlSetters::SetControlEnabled(pbCancel, false);
}

void PropertyViewerWindow::CancelEFText() {
  // Set for the whole reload so that SetXMLText, fired by a lost focus during it, does nothing; it
  // is reset after success or failure alike.
  IsCancelling = true;
  try {
    bool reload = true;
    if (!ManySelected) {
      // Reloading the single node with the same relay redraws every field from the node. With
      // several nodes the text is just emptied. With nothing loaded, Cancel and focus stay as they
      // are.
      if (SelectedEle)
        LoadEle(SelectedEle, MyAlteredPasser);
      else if (SelectedText)
        LoadEle(SelectedText, MyAlteredPasser);
      else
        reload = false;
    } else {
      Fill(efNodeText, "");
    }
    if (reload) {
      ControlSetters::SetControlEnabled(pbCancel, false);
      ClearFocus();
    }
  } catch (const std::exception& e) {
    XmlText::XMLMsgException(e, "Prop.CancelEfText");
  }
  IsCancelling = false;
}

bool PropertyViewerWindow::efNodeText_KeyDown(const String& key) {
  if (EscapeDown(key)) {
    CancelEFText();
    return true;
  }
  // Tab leaves the field for the owner instead of being typed, which fires the lost-focus commit.
  if (key.size() == 1 && key[0] == Keyboard::kTab) {
    SetFocusToOwner();
    return true;
  }
  return false;
}

void PropertyViewerWindow::EditPropLarge(const String& title, const Ref<TextField>& field) {
  // Keeps the field's lost-focus commit from running while the dialog holds focus. On confirm, the
  // field takes the new text and gets focus back while the viewer is active; the next lost focus
  // then commits it. The flag is reset whether the dialog was confirmed or not.
  IgnoreLostFocus = true;
  String result;
  if (AskDialog::AskLargeString(title, field->Text(), result)) {
    ControlSetters::SetControlText(field, result);
    if (Activated) field->SetFocus();
  }
  IgnoreLostFocus = false;
}
