/*
 * Builds and runs the property viewer window. The constructor sets the frame, then BuildControls
 * adds every control, most of them hidden until a load chooses which to show, and WireHandlers
 * routes each control's events to the viewer's methods, which live mostly in the editing file. Get
 * keeps one instance in a function-local holder and builds a new one when there is none or the
 * last one was closed. Event_Open restores a saved frame and leaves the viewer empty and hidden.
 * PlaceBeside positions it next to a document only when no saved frame was applied, and a close
 * outside a quit only hides it.
 */
#include "ui/properties/PropertyViewerWindow.h"

#include <algorithm>
#include <exception>

#include "services/Disposal.h"
#include "services/PreferenceStore.h"
#include "services/WindowFrames.h"
#include "services/ControlSetters.h"
#include "services/AppWindowList.h"
#include "services/NamedPictures.h"
#include "platform/gui/Application.h"
#include "platform/gui/Fonts.h"
#include "platform/gui/Keyboard.h"
#include "widgets/WindowPlacement.h"
#include "xml/XmlText.h"

// The entry under "windowpositions" that Event_Open reads and Event_CancelClose writes for this
// window's frame.
const char* const PropertyViewerWindow::kPrefKey = "propertyviewer";

namespace {

// Answers a reference to the held handle, so Get can replace a closed viewer in place; the holder
// is created on the first call and lives for the rest of the run.
Ref<PropertyViewerWindow>& Single() {
  static Kept<PropertyViewerWindow> window;
  return window.handle;
}

constexpr Integer kLockLR = Control::kLockLeft | Control::kLockRight;
constexpr Integer kLockAll = Control::kLockAll;

// Gives every editable field the same look: bordered, black on white, Tab not typed into the field
// (the Tab handlers move focus instead). The attribute fields pass a limit of 1024; the other
// fields pass 0.
template <class F>
void SetupField(const Ref<F>& field, bool multiLine, bool scroll, Integer limit) {
  field->SetBorder(true);
  field->SetTextColor(RGB(0, 0, 0));
  field->SetBackColor(RGB(255, 255, 255));
  field->SetAcceptTabs(false);
  field->SetMultiLine(multiLine);
  field->SetScrollBarVertical(scroll);
  field->SetLimitText(limit);
}

// Buttons never take keyboard focus, so a click leaves focus in the field being edited; handlers
// that need that edit committed first call ClearFocusIfNotLB themselves. Buttons built with no
// picture get their text face in Event_Open.
Ref<PictureButton> NewButton(const Ref<Picture>& picture) {
  Ref<PictureButton> b = New<PictureButton>();
  b->SetBackdrop(picture);  // the button takes its face from its backdrop when it opens
  b->SetAcceptFocus(false);
  return b;
}

}  // namespace

// The frame starts at 243 by 280 and can be resized between 150 by 216 and 1000 by 2000.
// BuildControls must run before WireHandlers, because the handlers are set on the controls that
// BuildControls stores.
PropertyViewerWindow::PropertyViewerWindow() : Window(kFrameDocument, 243, 280) {
  // Layout.
  SetVisible(false);
  SetResizable(true);
  SetMinSize(150, 216);
  SetMaxSize(1000, 2000);
  SetPlacement(kPlacementDefault);
  SetHasBackColor(true);
  SetBackColor(RGB(0xB7, 0xB7, 0xB7));
  BuildControls();
  WireHandlers();
}

void PropertyViewerWindow::BuildControls() {
  // The declaration editor has no lock flags, so it keeps its built position when the window is
  // resized.
  efDTDContent = Add(New<SourceField>(true), "efDTDContent", 4, 42, 235, 198, 0);
  SetupField(efDTDContent, true, true, 0);
  efDTDContent->SetVisible(false);
  // The content field covers nearly the whole window and is locked on every side.
  efNodeText = Add(New<SourceField>(true), "efNodeText", 4, 8, 235, 232, kLockAll);
  SetupField(efNodeText, true, true, 0);
  efNodeText->SetTextFont("Monaco");
  efNodeText->SetTextSize(9);
  efNodeText->SetVisible(false);
  lbAttribAlter = Add(New<EditableList>(), "lbAttribAlter", 4, 72, 235, 129, kLockAll);
  lbAttribAlter->SetSelectionType(1);
  // With drag reorder on, dropped rows are handed to lbAttribAlter_DragReorderRows.
  lbAttribAlter->SetEnableDragReorder(true);
  lbAttribAlter->SetTextFont("Monaco");
  lbAttribAlter->SetTextSize(9);
  lbAttribAlter->SetVisible(false);
  // The tip manager is not added as a control; wod hands it out through onAddObjects so it is
  // released together with the controls.
  ToolTipManager1 = New<ToolTipManager>();
  // Releases the tip registry (which holds the controls) when the controls are disposed.
  wod = Add(New<WindowObjectDisposer>(), "wod", 91, 93, 39, 20, 0);
  // The attribute fields sit at the bottom, locked left, right and bottom, and keep at most 1024
  // characters.
  efAttribName = Add(New<TextField>(true), "efAttribName", 4, 209, 215, 24, kLockLR | Control::kLockBottom);
  SetupField(efAttribName, true, false, 1024);
  efAttribName->SetVisible(false);
  pbDuplicate = Add(NewButton(picnewproperty()), "pbDuplicate", 188, 44, 22, 22, Control::kLockRight);
  pbDuplicate->SetVisible(false);
  pbDelete = Add(NewButton(picdelete()), "pbDelete", 216, 44, 22, 22, Control::kLockRight);
  pbDelete->SetVisible(false);
  stAttributes = Add(New<HelpLabel>(), "stAttributes", 4, 44, 167, 22, kLockLR);
  stAttributes->SetText("Attributes:");
  stAttributes->SetTextFont(kSmallUiFont);
  stAttributes->SetTextSize(9);
  // As high as the buttons beside it; the arrows follow the label's text.
  stAttributes->RoomHeight = 22;
  // Runs after font changes: the label is resized to its text plus 4, and the arrows follow it.
  // For example, with a label left of 4 and a text width of 60, the width is 64 and pbUp stays at
  // max(78, 72) = 78, with pbDown at 106. With a text width of 90, pbUp moves to 102 and pbDown to
  // 130. The lambda reads pbUp and pbDown only when it runs, after both have been built.
  stAttributes->onFontsChanged = [this] {
    const Integer width = stAttributes->TextWidthOf(stAttributes->Text()) + 4;
    stAttributes->SetWidth(width);
    pbUp->SetLeft(std::max<Integer>(78, stAttributes->Left() + width + 4));
    pbDown->SetLeft(pbUp->Left() + 28);
  };
  cnPic = Add(New<StretchCanvas>(), "cnPic", 5, 8, 16, 16, 0);
  stRoot = Add(New<StaticText>("Root:"), "stRoot", 8, 8, 40, 20, 0);
  stRoot->SetVisible(false);
  // The "..." buttons open the large editor for the field beside them; their text faces are set in
  // Event_Open.
  pbattNameMore =
      Add(NewButton(nullptr), "pbattNameMore", 223, 211, 16, 16, Control::kLockRight | Control::kLockBottom);
  pbattNameMore->SetVisible(false);
  pbNameEdit = Add(NewButton(nullptr), "pbNameEdit", 223, 8, 16, 16, Control::kLockRight);
  pbNameEdit->SetVisible(false);
  // Both arrows start disabled; lbAttribAlter_Change enables each one according to the selected
  // row's position.
  pbUp = Add(NewButton(PicUpArrow()), "pbUp", 78, 44, 22, 22, 0);
  pbUp->SetVisible(false);
  pbUp->SetEnabled(false);
  pbDown = Add(NewButton(PicDownArrow()), "pbDown", 106, 44, 22, 22, 0);
  pbDown->SetVisible(false);
  pbDown->SetEnabled(false);
  efEleName = Add(New<TextField>(false), "efEleName", 57, 6, 162, 24, kLockLR);
  SetupField(efEleName, false, false, 0);
  efEleName->SetVisible(false);
  efAttribVal = Add(New<TextField>(true), "efAttribVal", 4, 243, 215, 24, kLockLR | Control::kLockBottom);
  SetupField(efAttribVal, true, false, 1024);
  efAttribVal->SetVisible(false);
  // Set Text and Cancel are the only controls here left visible from the start. Cancel stays
  // disabled until the content text changes.
  pbSetText = Add(NewButton(nullptr), "pbSetText", 5, 245, 60, 20, Control::kLockLeft | Control::kLockBottom);
  pbCancel = Add(NewButton(nullptr), "pbCancel", 70, 245, 60, 20, Control::kLockLeft | Control::kLockBottom);
  pbCancel->SetEnabled(false);
  pbSwitchEle = Add(NewButton(picswitchele()), "pbSwitchEle", 29, 5, 22, 22, 0);
  pbSwitchEle->SetVisible(false);
  pbSwitchEle->SetEnabled(false);
  // Declaration controls: built and kept hidden above the window's top edge.
  rbDTDSystem = Add(New<RadioButton>("System"), "rbDTDSystem", 5, -412, 80, 20, 0);
  rbDTDPublic = Add(New<RadioButton>("Public"), "rbDTDPublic", 91, -412, 80, 20, 0);
  rbDTDPublic->SetValue(true);
  ckDTDIsParam = Add(New<CheckBox>("IsParameter"), "ckDTDIsParam", 6, -412, 177, 20, 0);
  pmDTDATTModifier = Add(New<PopupMenu>(), "pmDTDATTModifier", 98, -412, 85, 20, 0);
  // The modifier rows, in this order; the fourth row is "<Default>".
  for (const char* item : {"Required", "Fixed", "Implied", "<Default>"}) pmDTDATTModifier->AddRow(item);
  pmDTDATTType = Add(New<PopupMenu>(), "pmDTDATTType", 7, -412, 85, 20, 0);
  for (const char* item : {"CData", "Enumerated List", "Entity", "Entities", "ID", "IDRef", "IDRefs",
                           "NMToken", "NMTokens", "Notation"})
    pmDTDATTType->AddRow(item);
  efDTDModVal = Add(New<TextField>(true), "efDTDModVal", 57, -412, 182, 22, kLockLR);
  stModVal = Add(New<StaticText>("Default:"), "stModVal", 4, -412, 51, 20, 0);
  // All seven declaration controls are also hidden, on top of being placed above the window.
  for (const Ref<Control>& c :
       {Ref<Control>(rbDTDSystem), Ref<Control>(rbDTDPublic), Ref<Control>(ckDTDIsParam),
        Ref<Control>(pmDTDATTModifier), Ref<Control>(pmDTDATTType), Ref<Control>(efDTDModVal),
        Ref<Control>(stModVal)})
    c->SetVisible(false);
  pbAttValMore =
      Add(NewButton(nullptr), "pbAttValMore", 223, 245, 16, 16, Control::kLockRight | Control::kLockBottom);
  pbAttValMore->SetVisible(false);
}

// Every handler captures this. The viewer lives in the single holder for the whole run, so the
// captures stay valid while the controls exist.
void PropertyViewerWindow::WireHandlers() {
  efNodeText->onGetDocumentFile = [this] { return mGetDocumentFile(); };
  efNodeText->onKeyDown = [this](const String& key) { return efNodeText_KeyDown(key); };
  // Any typing in the content enables Cancel; SetXMLText disables it again after a write.
  efNodeText->onTextChange = [this] { ControlSetters::SetControlEnabled(pbCancel, true); };
  // Leaving the content field commits it. SetXMLText itself does nothing while IgnoreLostFocus or
  // IsCancelling is set.
  efNodeText->onLostFocus = [this] { SetXMLText(); };
  // Enter hands focus back to the owner; the lost-focus handler then commits the text, and the
  // handler answers true so the key is taken as handled.
  efNodeText->onEnterKey = [this] {
    SetFocusToOwner();
    return true;
  };

  lbAttribAlter->onDeleteRow = [this](Integer row) { lbAttribAlter_DeleteRow(row); };
  lbAttribAlter->onPasteRow = [this](const String& text) { lbAttribAlter_PasteRow(text); };
  // The parent row is ignored; only the drop position is used.
  lbAttribAlter->onDragReorderRows = [this](Integer to, Integer parent) {
    return lbAttribAlter_DragReorderRows(to, parent);
  };
  // A drop makes no edit; the rows are rewritten from the element's attributes.
  lbAttribAlter->onDropObject = [this](const Ref<DragItem>&, Integer) { WriteAttribEditor(); };
  lbAttribAlter->onOpen = [this] { lbAttribAlter->CanPaste = true; };
  lbAttribAlter->onKeyDown = [this](const String& key) { return lbAttribAlter_KeyDown(key); };
  lbAttribAlter->onDoubleClick = [this] { lbAttribAlter_DoubleClick(); };
  lbAttribAlter->onLostFocus = [this] { lbAttribAlter_LostFocus(); };
  lbAttribAlter->onGotFocus = [this] { lbAttribAlter_GotFocus(); };
  lbAttribAlter->onChange = [this] { lbAttribAlter_Change(); };
  ToolTipManager1->onOpen = [this] { ToolTipManager1_Open(); };
  wod->onAddObjects = [this](Array<Ref<RefObject>>& objects) { objects.Append(ToolTipManager1); };

  // Both attribute fields get the same handlers. Return clears focus, and losing focus commits the
  // name and value pair through EditAttrib before the visibility is refreshed.
  for (const Ref<TextField>& field : {efAttribName, efAttribVal}) {
    field->onGetDocumentFile = [this] { return mGetDocumentFile(); };
    field->onResizeHeightForFont = [] { return true; };
    field->onAnyReturnKey = [this] {
      ClearFocus();
      return true;
    };
    field->onLostFocus = [this] {
      EditAttrib();
      SetVises();
    };
    field->onGotFocus = [this] { SetVises(); };
  }
  // Tab from the name moves to the value with its text selected. That move fires the name field's
  // lost-focus commit. Tab from the value leaves the viewer, which commits again.
  efAttribName->onTabKey = [this] {
    efAttribVal->SetFocus();
    efAttribVal->SelectAll();
    return true;
  };
  efAttribVal->onTabKey = [this] {
    SetFocusToOwner();
    return true;
  };

  // Clearing focus first lets a field still being typed in commit through its lost-focus handler
  // before the attribute list changes.
  pbDuplicate->onAction = [this] {
    ClearFocusIfNotLB();
    NewAttrib();
  };
  pbDelete->onAction = [this] { pbDelete_Action(); };
  pbUp->onAction = [this] {
    ClearFocusIfNotLB();
    // Moves the selected attribute one place up; the Down button does the same with +1.
    MoveAttr(-1, lbAttribAlter->ListIndex());
  };
  pbDown->onAction = [this] {
    ClearFocusIfNotLB();
    MoveAttr(1, lbAttribAlter->ListIndex());
  };
  pbattNameMore->onAction = [this] { EditPropLarge("Attribute Name Editor", efAttribName); };
  pbAttValMore->onAction = [this] { EditPropLarge("Attribute Value Editor", efAttribVal); };
  pbNameEdit->onAction = [this] { EditPropLarge("Name Editor", efEleName); };

  efEleName->onGetDocumentFile = [this] { return mGetDocumentFile(); };
  efEleName->onKeyDown = [this](const String& key) { return efEleName_KeyDown(key); };
  efEleName->onResizeHeightForFont = [] { return true; };
  // Return hands focus back to the owner, and the resulting lost focus runs SetEleName.
  efEleName->onAnyReturnKey = [this] {
    SetFocusToOwner();
    return true;
  };
  efEleName->onLostFocus = [this] { SetEleName(); };

  pbSetText->onAction = [this] { SetXMLText(); };
  pbCancel->onAction = [this] { CancelEFText(); };
  pbSwitchEle->onAction = [this] { SwitchEleToFromEmpty(); };
}

// A fresh viewer is opened at once, and Event_Open leaves it hidden and empty, so Get never shows
// the window itself.
Ref<PropertyViewerWindow> PropertyViewerWindow::Get() {
  Ref<PropertyViewerWindow>& w = Single();
  if (!w || w->IsClosed()) {
    w = NewWindow<PropertyViewerWindow>();
    w->EnsureOpen();
  }
  return w;
}

void PropertyViewerWindow::Event_Open() {
  Ref<Window> self(this);
  ControlSetters::UnParent(self);
  InitMover();
  ControlSetters::SetWinBackColorToFillColor(self);
  ToolTipManager1->Init();
  ToolTipManager1->Activated = true;
  pbSetText->SetPicToName("Set Text");
  pbCancel->SetPicToName("Cancel");
  pbAttValMore->SetPicToName("...");
  pbattNameMore->SetPicToName("...");
  pbNameEdit->SetPicToName("...");
  // The viewer counts as framed when the stored positions hold at least one child under its key;
  // PlaceBeside then leaves that frame alone.
  framed_ = PreferenceStore::GetChildPrefXML("windowpositions", kPrefKey)->UboundChild() >= 0;
  WindowFrames::RestoreWindowFrame(kPrefKey, self, false);
  // Opens empty and hidden; a later load decides what to show.
  ClearLoaded();
  Hide();
}

// Acts only once, and only when no saved frame was applied; setting framed_ makes every later call
// return. Example: a document at left 100 with width 600 gives left 712. The viewer is 243 wide,
// so its right edge is 955. On a screen with available left 0 and width 900, that passes 900. The
// left side gives 100 - 12 - 243 = -155, which is below 0, so the viewer goes to max(0, 657) =
// 657. With no main screen, the first position is used unchecked. The top always matches the
// document's top.
void PropertyViewerWindow::PlaceBeside(const Ref<Window>& documentWindow) {
  if (framed_ || !documentWindow) return;
  framed_ = true;
  // To the right of the document; where the screen ends first, to its left; where neither
  // fits, at the screen's right edge.
  Integer left = documentWindow->Left() + documentWindow->Width() + kBesideGap;
  if (Ref<DisplayScreen> screen = WindowPlacement::MainScreen()) {
    const Integer right = screen->AvailableLeft() + screen->AvailableWidth();
    if (left + Width() > right) {
      const Integer before = documentWindow->Left() - kBesideGap - Width();
      left = before >= screen->AvailableLeft() ? before : std::max(screen->AvailableLeft(), right - Width());
    }
  }
  SetBounds(left, documentWindow->Top(), Width(), Height());
}

// A keyboard move asked for before activation is finished here. While a relay is held nothing more
// happens; otherwise the front document window, if any, is shown.
void PropertyViewerWindow::Event_Activate() {
  Activated = true;
  if (customFocusPending_) SetCustomFocus();
  if (MyAlteredPasser) return;
  Ref<Window> front;
  if (AppWindowList::CanGetFrontDocWin(front) && front) front->Show();
}

// Clearing focus on deactivation lets a field being edited commit through its lost-focus handler.
void PropertyViewerWindow::Event_Deactivate() {
  Activated = false;
  ClearFocus();
}

void PropertyViewerWindow::Event_Moved() { WindowPlacement::PlaceWindowAsOld(Ref<Window>(this)); }

// Answering true cancels the close. Outside a quit the window is only hidden, so the same viewer
// comes back later. At a quit it is disposed, its frame is stored, focus and contents are cleared,
// and the close goes ahead. After an exception outside a quit, the close is cancelled only if the
// window is already hidden.
bool PropertyViewerWindow::Event_CancelClose(bool quitting) {
  try {
    if (!quitting) {
      Hide();
      return true;
    }
    Disposal::DisposeWindow(this);
    WindowFrames::StorePrefWinPos(kPrefKey, Ref<Window>(this));
    ClearFocus();
    ClearLoaded();
  } catch (const std::exception& e) {
    XmlText::XMLMsgException(e, "WinPropertyViewer");
    if (!quitting) return !Visible();
  }
  return false;
}

void PropertyViewerWindow::Fill(const Ref<TextField>& field, const Tessel& text) { field->OpenWithText(text); }

// The key string counts only when it is exactly one character.
bool PropertyViewerWindow::EscapeDown(const String& key) {
  return Keyboard::AsyncKeyDown(0x35) || (key.size() == 1 && key[0] == Keyboard::kEscape);
}

// Refuses any text holding '<' or '>'. For example, "a<b" fails and "a&b" passes. EditAttrib then
// drops the edit without a message, and SetXMLText wraps such text in a CDATA section.
Boolean PropertyViewerWindow::validateMarkupText(const String& text) {
  return text.find('>') == String::npos && text.find('<') == String::npos;
}
