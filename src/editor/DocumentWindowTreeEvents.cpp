// What the tree view tells the window: the selection, what the property viewer is given
// for it, the tree keys, the selection count and the property viewer's relay.
#include "services/Messages.h"
#include "services/ControlSetters.h"
#include "services/Settings.h"
#include "services/ViewerLink.h"
#include "platform/gui/Keyboard.h"
#include "platform/gui/WindowList.h"
#include "platform/runtime/StrComp.h"
#include "editor/DocumentWindow.h"
#include "ui/toolbar/ToolBarWindow.h"

// Depends only on its arguments: which content the viewer loads, then where focus goes. For
// example, one element already shown and clickType 1 gives {kNone, kSelectAttributes}, so
// attributes are selected without a reload; clickType 2 on one element gives kFirstText.
DocumentWindow::ViewerChoice DocumentWindow::PropertyEditorChoice(Integer selCount, Boolean textSelected,
                                                                  Boolean elementSelected,
                                                                  Boolean singleIsElement, Integer clickType,
                                                                  Boolean alreadyShown) {
  if (selCount <= 0) return {ViewerLoad::kNone, ViewerThen::kNothing};
  if (selCount > 1) {
    // A multiple selection that mixes text and elements loads nothing; SetPropertyEditor then
    // clears the viewer because IsMultiSelected is set.
    if (textSelected && elementSelected) return {ViewerLoad::kNone, ViewerThen::kNothing};
    return {ViewerLoad::kMulti, ViewerThen::kNothing};
  }
  // A single text, or a single node that is not a markup element, is loaded as it is, whatever the
  // click type.
  if (textSelected || !singleIsElement) return {ViewerLoad::kNode, ViewerThen::kNothing};
  if (clickType == 2) return {ViewerLoad::kFirstText, ViewerThen::kNothing};
  ViewerChoice choice{alreadyShown ? ViewerLoad::kNone : ViewerLoad::kNode, ViewerThen::kNothing};
  // kNone here means "keep what is shown": the element is not reloaded.
  if (clickType == 1)
    choice.then = ViewerThen::kSelectAttributes;
  else if (clickType == 0)
    choice.then = ViewerThen::kFocusViewer;
  else if (clickType < 0)
    choice.then = ViewerThen::kFocusTree;
  return choice;
}

// The flags are set before SetPropertyEditor, which reads IsSingleSelected, IsTextSelected and
// IsXMLSelected; ownerOnly becomes touchesViewer = false.
void DocumentWindow::SelectData(Integer selCount, Boolean textSelected, Boolean elementSelected,
                                Integer clickType, Integer count, Boolean ownerOnly) {
  if (ModeIsSource) return;
  // A failure here is reported under its own label; the state keeps what was set before it.
  try {
    IsTextSelected = textSelected;
    IsXMLSelected = elementSelected;
    IsMixedSelected = textSelected && elementSelected;
    IsSingleSelected = selCount == 1;
    IsMultiSelected = selCount > 1;
    IsAnySelected = selCount > 0;
    // Both are cleared so a previous selection does not survive; SetPropertyEditor refills one of
    // them only for a single, non-text selection.
    SelectedElement = nullptr;
    SelectedText = nullptr;
    SetPropertyEditor(clickType, !ownerOnly);
    // Stored before UpdateSelCount, which reads pSelCount through SelCountText().
    pSelCount = count;
    UpdateSelCount();
    // The tool bar's buttons follow the selection.
    UpdateToolBar();
  } catch (const RuntimeException& e) {
    Messages::MsgExType(e, "Exception in SelectData");
  }
}

// The viewer is visible only in tree mode; nothing happens when it is missing or closed.
void DocumentWindow::SetPropVis() {
  const Ref<Window> viewer = ViewerLink::PropertyViewer();
  if (!viewer || viewer->IsClosed()) return;
  if (viewer->Visible() != ModeIsXML) {
    if (ModeIsXML) KeepBeside(viewer);
    // An open viewer is shown without activation; otherwise its visibility simply follows
    // ModeIsXML.
    if (ModeIsXML && viewer->IsOpen())
      viewer->ShowWithoutActivating();
    else
      viewer->SetVisible(ModeIsXML);
    // Showing the viewer does not take the keyboard from the document.
    if (ModeIsXML && Visible() && !Closed) {
      Show();
      if (ModeIsXML) treeView->SetFocus();
    }
  }
  // Outside tree mode, the viewer also drops what it had loaded.
  if (!ModeIsXML)
    if (PropertyViewerRole* role = AppWindowRoles::AsPropertyViewer(viewer)) role->ClearLoaded();
}

void DocumentWindow::UpdateSelCount() {
  if (!ToolBar::Installed()) return;
  ControlSetters::SetControlText(ToolBar::Bar()->stXMLSelCount, SelCountText());
}

void DocumentWindow::UpdateLblSel(Integer selStart, Integer selLength, Integer firstLine, Integer lineSpan) {
  if (ToolBar::Installed()) ToolBar::Bar()->UpdateLblSel(selStart, selLength, firstLine, lineSpan);
}

void DocumentWindow::treeView_DoubleClick() {
  if (ModeIsSource) return;
  // The viewer is opened and loaded if it was closed; focus then moves to it unless the selection
  // is mixed.
  if (SelectedElement || SelectedText) {
    if (!ViewerLink::PropertyViewerOpen()) {
      ViewerLink::EditPropertySetIsOpen(true);
      SetPropertyEditor(-1);
    }
    if (!IsMixedSelected) ViewerLink::EditPropertySetFocus();
  } else {
    ViewerLink::EditPropertySetFocus();
  }
}

void DocumentWindow::RowsDataChanged(Integer row, const NodeRef& node) {
  (void)row, (void)node;
  if (ModeIsSource) return;
  // The selected element is reloaded so the viewer matches the changed rows.
  if (SelectedElement) EditPropertiesOf(SelectedElement);
  UpdateSelCount();
}

void DocumentWindow::ClickedOnSameRow(Integer clickType) {
  // A repeat click re-runs the viewer choice only for a single selection.
  if (ModeIsSource || !IsSingleSelected) return;
  SetPropertyEditor(clickType);
}

void DocumentWindow::ElementExternallyChanged(const NodeRef& node) {
  (void)node;
  if (ModeIsSource) return;
  UpdateSelCount();
  // Same after-change step as an edit: snapshot, then validation when it is on.
  NowIsAfterChange();
}

void DocumentWindow::EditPropertiesOf(const NodeRef& node) {
  ViewerLink::EditPropertyFor(node, WindowRelay1);
}

void DocumentWindow::SetPropertyEditor(Integer clickType, Boolean touchesViewer) {
  // A node is taken only for a single selection; the cast yields null for text and other
  // non-element nodes.
  const NodeRef node = IsSingleSelected && treeView ? treeView->SelectedElement() : nullptr;
  const MarkupNodeRef element = node ? MarkupNodeRef(DownCast<MarkupNode>(node.Get())) : nullptr;
  if (IsSingleSelected && !IsTextSelected) {
    if (element)
      SelectedElement = element;
    else
      SelectedText = node;
  }
  // A selection of this window's alone (a verdict's in a window the person has left) leaves the
  // viewer, and the keyboard, with the window in hand.
  if (!touchesViewer) return;
  // The element is already loaded, so PropertyEditorChoice can keep it instead of reloading.
  const Boolean shown = element && ViewerLink::EditedPropertyOf().Get() == node.Get();
  // Reduced to 0, 1 or 2 because PropertyEditorChoice only distinguishes none, one and many.
  const Integer selCount = IsMultiSelected ? 2 : (IsSingleSelected ? 1 : 0);
  const ViewerChoice choice =
      PropertyEditorChoice(selCount, IsTextSelected, IsXMLSelected, element != nullptr, clickType, shown);
  switch (choice.load) {
    case ViewerLoad::kNone:
      // kNone with one element already shown keeps the viewer; with nothing or many selected it
      // clears it.
      if (!IsAnySelected || IsMultiSelected) ViewerLink::EditPropertyNone();
      break;
    case ViewerLoad::kNode:
      EditPropertiesOf(node);
      break;
    case ViewerLoad::kFirstText:
      // element is non-null here: kFirstText is returned only past the singleIsElement check,
      // which is element != nullptr.
      EditPropertiesOf(element->FirstTextInProgeny());
      break;
    case ViewerLoad::kMulti: {
      Array<NodeRef> nodes;
      if (treeView) treeView->GetSelected(nodes);
      ViewerLink::EditPropertyMulti(nodes, WindowRelay1);
      break;
    }
  }
  switch (choice.then) {
    case ViewerThen::kSelectAttributes:
      ViewerLink::EditPropertySelAttributes();
      break;
    case ViewerThen::kFocusViewer:
      ViewerLink::EditPropertySetFocus();
      break;
    case ViewerThen::kFocusTree:
      // Focus returns to the tree, and the window is brought forward if another window is in
      // front.
      ClearFocus();
      if (treeView) treeView->SetFocus();
      if (FrontVisibleWindow(false).Get() != this) Show();
      break;
    case ViewerThen::kNothing:
      break;
  }
}

Boolean DocumentWindow::HandleKey(const String& key) {
  // Only the key's first byte is used; in tree mode every non-empty key counts as handled.
  if (ModeIsSource || key.empty() || !treeView) return false;
  const Integer c = static_cast<unsigned char>(key[0]);
  if (c == Keyboard::kLeft)
    treeView->SetXMLExpansionOfSelected(false);
  else if (c == Keyboard::kRight)
    treeView->SetXMLExpansionOfSelected(true);
  else if ((c == Keyboard::kReturn || c == Keyboard::kLineFeed || c == Keyboard::kEnter || c == Keyboard::kTab) &&
           IsAnySelected)
    ViewerLink::EditPropertySetFocus();
  else
    treeView->HandleKeyCode(c);
  return true;
}

String DocumentWindow::SelCountText(Integer selected, Integer rows) {
  // Empty when both counts are below 1; (0, 0) gives "", while (0, 5) gives "SelCount: 0 / 5".
  if (rows < 1 && selected < 1) return String();
  return "SelCount: " + std::to_string(selected) + " / " + std::to_string(rows);
}

// uBoundRows is an upper bound, so +1 gives the row count.
String DocumentWindow::SelCountText() { return SelCountText(pSelCount, treeView ? treeView->uBoundRows + 1 : 0); }

void DocumentWindow::RelayString(const String& text) {
  static const String kNewName = "New Name: ";
  if (StrComp(text, "updateall", 1) == 0) {
    // The rows' refresh raises the tree's Altered, which takes the after-change step; the
    // relay's own step then finds nothing new to keep.
    if (treeView) treeView->UpdateAllXML();
    SetAlteredFromFile(true);
    NowIsAfterChange();
  } else if (text.size() > kNewName.size() && text.compare(0, kNewName.size(), kNewName) == 0) {
    LastChangedEleName = text.substr(kNewName.size());
  }
}

// One node edited in the property viewer: its row (and the row that draws it inline) is
// redrawn, and the edit becomes an undoable, validated change of the document.
void DocumentWindow::RelayObject(const NodeRef& node) {
  if (!node) return;
  SetAlteredFromFile(true);
  if (treeView) {
    treeView->UpdateElement(node);
    const MarkupNodeRef element = TryCast<MarkupNode>(node);
    if (!element) {
      // With text drawn in the tree, a non-element node is redrawn through its parent's row as
      // well.
      if (Settings::TreeViewText && node->Parent) treeView->UpdateElement(node->Parent);
    } else if (element->IsDTD()) {
      // A DTD change reloads the viewer and forces a rebuild of the tree structure.
      EditPropertiesOf(node);
      treeView->ForceUpdateXMLStructure();
    }
  }
  NowIsAfterChange();
}

void DocumentWindow::RelayAltered() {
  SetAlteredFromFile(true);
  NowIsAfterChange();
}

Ref<RefObject> DocumentWindow::RelayGetObj(const String& name) {
  if (StrComp(name, "myfile", 1) == 0) return document_.File();
  if (StrComp(name, "window", 1) == 0) return Ref<RefObject>(this);
  // Names other than "myfile" and "window" get nullptr.
  return nullptr;
}
