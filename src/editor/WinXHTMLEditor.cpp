/*
 * Builds the document window: a tree list (lbMain) and a source field (efMain) cover the same
 * area, with the field starting hidden, plus size labels, a path button and a save popup. The
 * constructor wires the field's and the list's callbacks and the menu handlers. Event_Open sets up
 * an empty root and places the window, and InitAsNew or LoadFile follow from NewDocument or
 * OpenDocument. AlteredFromFile tracks unsaved changes and drives the modified mark and the save
 * prompt, and Event_CancelClose tears down the root, the find window and this document's error
 * message. In the save popup, the first three items hold the line-ending choice and the last item
 * holds the BOM flag.
 */
#include "editor/WinXHTMLEditor.h"

#include "services/AppEditorModuleMenus.h"
#include "services/AppEditorModuleSettings.h"
#include "services/AppEditorModuleValues.h"
#include "services/AppEditorModuleWinPos.h"
#include "services/Main.h"
#include "services/MainPropertyViewer.h"
#include "services/MainWindowList.h"
#include "services/NamedPictures.h"
#include "platform/gui/Dialogs.h"
#include "platform/gui/MenuBar.h"
#include "platform/gui/MenuDispatch.h"
#include "platform/runtime/RuntimeHost.h"
#include "platform/runtime/StrComp.h"
#include "text/AppEditorEncodingServices.h"
#include "text/FolderStuff.h"
#include "widgets/AskDialog.h"
#include "widgets/ProxyIcon.h"
#include "widgets/ScreenWindowModule.h"
#include "widgets/WinErrors.h"
#include "ui/utility/WinComplexity.h"
#include "ui/utility/WinGetInfo.h"

// Counted here only when no application object exists; InitAsNew builds the untitled title from
// it.
Integer WinXHTMLEditor::NewDocCount = 0;

namespace {
// Preference key under which the window's frame is stored and read back.
const char* const kPosKey = "winarbolet";
const char* const kUTFHelp = "Settings for line endings, and Unicode BOM saving.";
}  // namespace

// Controls are laid out for the 520 by 283 content; the lock flags keep each control anchored to
// its edges when the window is resized.
WinXHTMLEditor::WinXHTMLEditor() : Window(Window::kFrameDocument, 520, 283) {
  SetMinSize(128, 128);
  SetMaxSize(32000, 32000);
  SetPlacement(Window::kPlacementStagger);
  SetTitle("untitled document");
  SetResizable(true);

  lbMain = Add(New<XMLListManipulator>(), "lbMain", -1, -1, 506, 270, Control::kLockAll);
  ScrollBar1 = Add(New<iTunesScrollBar>(), "ScrollBar1", 505, -1, 16, 270,
                   Control::kLockTop | Control::kLockRight | Control::kLockBottom);
  // The list asks for its scroll bar through this callback; answering it also turns on the list's
  // lower border.
  lbMain->onMyScrollBar = [this] {
    lbMain->drawLowerBorder = true;
    return ScrollBar1;
  };
  lbMain->SetOwner(this);
  lblLines = Add(New<StaticText>("Lines:"), "lblLines", 5, 270, 80, 12, Control::kLockBottom);
  lblBytes = Add(New<StaticText>("Bytes:"), "lblBytes", 93, 270, 110, 12, Control::kLockBottom);
  // Both size labels start hidden; Event_Activate passes the current view to SetTextEditLblVis.
  for (const Ref<StaticText>& label : {lblLines, lblBytes}) {
    label->SetTextFont("Monaco");
    label->SetTextSize(10);
    label->SetVisible(false);
  }
  efMain = Add(New<CProgrammerField>(true), "efMain", -1, -1, 522, 269, Control::kLockAll);
  efMain->SetVisible(false);
  efMain->SetTextSize(9);
  pbPath = Add(New<HCButton>(), "pbPath", 412, 269, 93, 14, Control::kLockRight | Control::kLockBottom);
  pbUTF = Add(New<HCButton>(), "pbUTF", 370, 269, 24, 14, Control::kLockRight | Control::kLockBottom);
  pbUTF->SetHelpTag(kUTFHelp);

  efMain->onTextChange = [this] { efMain_TextChange(); };
  efMain->onEnterKey = [this] { return static_cast<bool>(efMain_EnterKey()); };
  efMain->onKeyDown = [this](const String& key) { return static_cast<bool>(efMain_KeyDown(key)); };
  // Once open, the field keeps 10 undo steps, and its labels and the tool bar are brought up to
  // date.
  efMain->onOpen = [this] {
    efMain->SetUndos(10);
    UpdateLblTextSize();
    UpdateToolBar();
  };
  // An undo or redo step is a change of the text like any other: the whole refresh of a
  // typed change (labels, tool bar buttons and the menus that follow them) runs for it.
  efMain->onHistoryStep = [this] {
    // The check makes a history step do nothing extra when no text-change callback is set.
    if (efMain->onTextChange) efMain->onTextChange();
  };
  lbMain->onExpansionChanged = [this] { lbMain_ExpansionChanged(); };
  lbMain->onListDoubleClick = [this] { lbMain_DoubleClick(); };
  lbMain->onKeyDown = [this](const String& key) { return static_cast<bool>(HandleKey(key)); };
  efMain->onEvUpdateLabelSel = [this](Integer selStart, Integer selLength, Integer firstLine,
                                      Integer lineSpan) {
    UpdateLblSel(selStart, selLength, firstLine, lineSpan);
  };
  // A frameless timer whose action runs the source view's after-change validation.
  tmSourceValidate = Add(New<Timer>(), "tmSourceValidate", 0, 0, 0, 0);
  tmSourceValidate->onAction = [this] { SourceValidateAfterChange(); };
  efMain->onGetMyFile = [this] { return MyFile; };
  pbUTF->onOpen = [this] { pbUTF_Open(); };
  AddMenuHandlers();
  AddDocumentCommandHandlers();
  BindFocusToToolBar();
  pbUTF->onMenuChosen = [this](const Ref<HCMenu>& menu) { pbUTF_MenuChosen(menu); };
}

Ref<WinXHTMLEditor> WinXHTMLEditor::NewDocument() {
  if (!App()) NewDocCount += 1;
  Ref<WinXHTMLEditor> w = NewWindow<WinXHTMLEditor>();
  w->InitAsNew();
  return w;
}

Ref<WinXHTMLEditor> WinXHTMLEditor::OpenDocument(const Ref<FolderItem>& file) {
  Ref<WinXHTMLEditor> w = NewWindow<WinXHTMLEditor>();
  // A failed load still answers the window when pLoadedOnceBefore is set; a window closed during
  // the load answers null.
  if (!w->LoadFile(file) && !w->pLoadedOnceBefore) return nullptr;
  return w->IsClosed() ? nullptr : w;
}

void WinXHTMLEditor::AddMenuHandlers() {
  AddMenuHandler("FileGetInfo", std::function<bool()>([this] { return _FileGetInfo_Action(); }));
  AddMenuHandler("MenuComplexity", std::function<bool()>([this] { return _MenuComplexity_Action(); }));
  // Save always reports true to the menu, whether or not the save worked.
  AddMenuHandler("FileSave", std::function<bool()>([this] { return _FileSave_Action() || true; }));
  AddMenuHandler("FileSaveAs", std::function<bool()>([this] { return _FileSaveAs_Action(); }));
  AddMenuHandler("FileRevert", std::function<bool()>([this] { return _FileRevert_Action(); }));
  AddMenuHandler("FileReload", std::function<bool()>([this] { return _FileReload_Action(); }));
  AddMenuHandler("ToolsViewMode", std::function<bool()>([this] {
                   FlipMode();
                   return true;
                 }));
  AddMenuHandler("EditUndo", std::function<bool()>([this] { return _EditUndo_Action(); }));
  AddMenuHandler("EditRedo", std::function<bool()>([this] { return _EditRedo_Action(); }));
  AddMenuHandler("EditScrollToSelection",
                 std::function<bool()>([this] { return _EditScrollToSelection_Action(); }));
  AddMenuHandler("ToolsVerify", std::function<bool()>([this] {
                   mMenuVerify();
                   return true;
                 }));
  AddMenuHandler("ToolsValidateWithoutDTD", std::function<bool()>([this] {
                   mVerify(false, true, false);
                   return true;
                 }));
  AddMenuHandler("ToolsValidateAfterChange", std::function<bool()>([this] {
                   SetValidateChange(!ValidateChange);
                   return true;
                 }));
  AddMenuHandler("ToolsValidateUnderMouse", std::function<bool()>([this] {
                   ValidateMouseOver = !ValidateMouseOver;
                   // The list sends mouse-move events only while under-mouse validation is on.
                   lbMain->SendMouseMoveEvent = ValidateMouseOver;
                   return true;
                 }));
  AddMenuHandler("ToolsValidateSelection", std::function<bool()>([this] {
                   mValidateSelection();
                   return true;
                 }));
  AddMenuHandler("MenuEditDocDTD", std::function<bool()>([this] {
                   mOpenDocDTD();
                   return true;
                 }));
}

Boolean WinXHTMLEditor::_FileGetInfo_Action() {
  WinGetInfo::Get()->UseFile(MyFile);
  return true;
}

Boolean WinXHTMLEditor::_MenuComplexity_Action() {
  WinComplexity::Get()->Show();
  return true;
}

// ---- Set-up ---------------------------------------------------------------------------------

void WinXHTMLEditor::Event_Open() {
  // Event_Open runs once; later open events return at once.
  if (Opened) return;
  Opened = true;
  ModeIsXML = true;
  MapTyping = AppEditorModule::MainMapTyping;
  root = New<XML_Element>();
  lbMain->UseRoot(root);
  lbMain->SetFocus();
  LastChangedEleName = "unnamed";
  pbPath->SetPicToName("Path");
  SetPropVis();
  MainPropertyViewer::EditPropertyNone();

  // Another document window, found before this one is placed, feeds the stored-position step and
  // the cascade.
  const Ref<Window> other = MainWindowList::FindWinXHTMLEditor(Ref<Window>(this));
  // The stored frame is read, not overwritten, while the window finds its place.
  placing_ = true;
  // Sized for the screen until the person sizes a document window; then that size.
  ScreenWindowModule::SizeForScreen(*this, 520, 283);
  AppEditorModule::SetPrefWinPos(kPosKey, Ref<Window>(this), static_cast<bool>(other));
  // Clear of the tool bar: on this desktop the bar is a window of its own, wherever it is.
  if (Ref<Window> bar = AppWindowRoles::WinBar(); bar && bar->Visible()) {
    // The top is pushed 8 pixels below the bar's bottom edge; a bar at top 22 and 30 high keeps
    // the window's top at 60 or more.
    const Integer below = bar->Top() + bar->Height() + 8;
    if (Top() < below) SetTop(below);
  }
  if (other) ScreenWindowModule::Cascade(*this, *other);
  // Fitting comes last, so neither the bar offset nor the cascade can leave the window off the
  // screen.
  ScreenWindowModule::FitInsideScreen(*this);
  placing_ = false;
  // The property viewer stands beside the document, not behind it.
  if (PropertyViewerRole* viewer = AppWindowRoles::AsPropertyViewer(MainPropertyViewer::PropertyViewer()))
    viewer->PlaceBeside(Ref<Window>(this));

  // The window starts in the tree view and flips away from it unless the setting asks to open
  // files in the tree.
  if (!AppEditorModule::OpenFileInTree) FlipMode();
  UpdateFonts();
}

void WinXHTMLEditor::InitAsNew() {
  if (Main* app = App())
    SetTitle(app->UntitledTitle());
  else
    SetTitle(NewDocCount < 2 ? String("untitled") : "untitled " + AppEditorModule::IntStr(NewDocCount));
  SetSaveLinesKind(AppEditorModule::PrefSaveLines());
  // Nothing typed yet: nothing to save, and closing asks nothing.
  ScreenWindowModule::OSXSetWindowModified(*this, false);
  // A default stamp, since no file has been read into this window.
  FileStampRead = FolderItem::Stamp();
  mInitUndoCache();
  Show();
  lbMain->VisualUnlock();
  // Made by the start-up: the first document opened takes its place.
  firstUntitled = App() && !App()->Opened();
}

void WinXHTMLEditor::UpdateFonts() {}

void WinXHTMLEditor::Event_Activate() {
  // A closed window refreshes nothing on activation.
  if (Closed) return;
  if (MainPropertyViewer::PropertyViewerOpen()) {
    SetPropVis();
    SetPropertyEditor(-1);
  }
  if (ModeIsXML) {
    lbMain->SetFocus();
    UpdateSelCount();
  } else {
    efMain->SetFocus();
    efMain->CPMakeSelUpdateEvent();
  }
  UpdateToolBar();
  SetTextEditLblVis(ModeIsSource);
}

void WinXHTMLEditor::Event_Moved() {
  ScreenWindowModule::PlaceWindowAsOld(Ref<Window>(this));
  PrefStoreMyPos();
}

void WinXHTMLEditor::Event_Resized() { PrefStoreMyPos(); }

void WinXHTMLEditor::PrefStoreMyPos() {
  // Nothing is stored before Event_Open or while placing_ is set, so the placement steps never
  // overwrite the stored frame.
  if (Opened && !placing_) AppEditorModule::StorePrefWinPos(kPosKey, Ref<Window>(this));
}

void WinXHTMLEditor::LoadFileName(const String& name) { SetTitle(name); }

// Marking altered sets treeEditedSinceKept_. Marking saved records the saved state and, in the
// source view, the field's text as sourceSavedText_. The window's modified mark and firstUntitled
// change only when the flag actually flips.
void WinXHTMLEditor::SetAlteredFromFile(Boolean altered) {
  if (altered) treeEditedSinceKept_ = true;
  if (!altered) {
    NoteSavedState();
    if (ModeIsSource) {
      sourceSavedKnown_ = true;
      sourceSavedText_ = efMain->CurrentText();
    }
  }
  if (altered == AlteredFromFile) return;
  ScreenWindowModule::OSXSetWindowModified(*this, altered);
  AlteredFromFile = altered;
  firstUntitled = false;
}

void WinXHTMLEditor::SetMyProxyIcon() {
  if (!MyFile) return;
  ProxyIcon::ProxyFromFile(*this, MyFile);
  ProxyIcon::SetProxyState(*this, true);
}

// Every change in the tree marks the document modified and takes its after-change step.
void WinXHTMLEditor::Altered() {
  // Ignored after close and in the source view.
  if (Closed || !ModeIsXML) return;
  SetAlteredFromFile(true);
  UpdateSelCount();
  NowIsAfterChange();
}

void WinXHTMLEditor::MouseOverRow(Integer row, const TreeVarRef& node) { lbMain_MouseOverRow(row, node); }

void WinXHTMLEditor::ParsingErrOccured(const String& text) { FolderStuff::BeepBox(text); }

// The rows are rebuilt under the new view settings; the open and the selected nodes that
// still have rows stay open and selected.
void WinXHTMLEditor::ReshowTree() {
  if (!root || !ModeIsXML) return;
  lbMain->UseRootKeepingRows(root);
}

// ---- Close ----------------------------------------------------------------------------------

bool WinXHTMLEditor::Event_CancelClose(bool quitting) {
  (void)quitting;
  // A window already closed lets the close go on without asking again.
  if (Closed) return false;
  // When ReadyToQuit has already had a yes, no second prompt appears; a cancel or a failed save
  // cancels the close.
  if (!quitAnswered_ && !AskSaveBeforeClosing()) return true;
  Closed = true;
  UpdateToolBar();
  // The Tree Find window searches this document only: it closes with it.
  if (FindXMLObject) FindXMLObject->Dispose();
  const Ref<FolderItem> file = MyFile;
  // MyFile is cleared before the teardown, and the local copy still serves the holder reopen
  // below.
  MyFile = nullptr;
  PrefStoreMyPos();
  if (root) {
    root->Dispose();
    root = nullptr;
  }
  AppEditorModule::DisableMenus();
  if (Main* app = App()) app->TryClosePropertyViewer();
  // A message about this document goes with it.
  if (Ref<WinErrors> errors = WinErrors::Existing(); errors && errors->ShownFor == this) errors->Close();
  if (OpenedAsHolder && file) {
    if (Main* app = App()) app->OpenFileAsHolder(file, false);
  }
  // Hidden, and false lets the close proceed.
  SetVisible(false);
  return false;
}

Boolean WinXHTMLEditor::AskSaveBeforeClosing() {
  // An unchanged document closes without a prompt.
  if (!AlteredFromFile) return true;
  const String answer =
      AskDialog::AskSaveDialog("Do you want to save the Document '" + Title() + "' before closing?");
  // Cancel stops the close; Save closes only if the save worked and left nothing altered; any
  // other answer closes without saving.
  if (StrComp(answer, "Cancel", 1) == 0) return false;
  if (StrComp(answer, "Save", 1) == 0) return _FileSave_Action() && !AlteredFromFile;
  return true;
}

Boolean WinXHTMLEditor::ReadyToQuit() {
  if (Closed) return true;
  // The answer is kept so Event_CancelClose does not ask again during the quit.
  quitAnswered_ = AskSaveBeforeClosing();
  return quitAnswered_;
}

// ---- The save popup -------------------------------------------------------------------------

void WinXHTMLEditor::pbUTF_Open() {
  // Items 0 to 2 are the line-ending choices, then a separator, then the BOM item last.
  if (!pbUTF->HCRoot) return;
  pbUTF->HCRoot->AddItem("Mac Lines (CR)");
  pbUTF->HCRoot->AddItem("Unix Lines (LF)");
  pbUTF->HCRoot->AddItem("Windows Lines (CRLF)");
  pbUTF->HCRoot->AddSep();
  pbUTF->HCRoot->AddItem("<Save with BOM>");
  pbUTF->ChangePic(PicUTFFormat());
  pbUTF->DrawVertLines = false;
}

void WinXHTMLEditor::pbUTF_MenuChosen(const Ref<HCMenu>& menu) {
  if (!menu || !menu->SelectedConItem()) return;
  const Integer index = menu->SelectedItem;
  // The last item toggles the BOM and items 0 to 2 pick the line ending; any other index changes
  // neither, but every chosen item still marks the document altered.
  if (index == menu->UboundItems())
    HasBOM(!BOMMenuItem()->Checked);
  else if (index >= 0 && index <= 2)
    SetSaveLinesKind(index);
  SetAlteredFromFile(true);
}

Integer WinXHTMLEditor::SaveLinesKind() const {
  // With no menu, or no ending item checked, kind 1 (the LF item) is answered.
  if (!pbUTF->HCRoot) return 1;
  for (Integer i = 0; i <= 2 && i <= pbUTF->HCRoot->UboundItems(); ++i)
    if (pbUTF->HCRoot->Items[static_cast<std::size_t>(i)]->Checked) return i;
  return 1;
}

String WinXHTMLEditor::SaveLinesAs() const { return AppEditorModule::LineEndText(SaveLinesKind()); }

void WinXHTMLEditor::SetSaveLinesKind(Integer kind) {
  if (!pbUTF->HCRoot) return;
  // Only the item whose index equals kind is checked; a kind outside 0 to 2 unchecks all three.
  for (Integer i = 0; i <= 2 && i <= pbUTF->HCRoot->UboundItems(); ++i)
    pbUTF->HCRoot->Items[static_cast<std::size_t>(i)]->Checked = i == kind;
}

Ref<ConItem> WinXHTMLEditor::BOMMenuItem() const {
  // With no menu items, a fresh item that belongs to no menu is answered, so reading or setting
  // its check changes nothing in the popup.
  if (!pbUTF->HCRoot || pbUTF->HCRoot->Items.empty()) return New<ConItem>(nullptr);
  return pbUTF->HCRoot->Items.back();
}

void WinXHTMLEditor::HasBOM(Boolean value) { BOMMenuItem()->Checked = value; }
