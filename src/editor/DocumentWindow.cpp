#include "editor/DocumentWindow.h"

#include "platform/gui/Keyboard.h"

#include "services/AppRequests.h"
#include "services/MenuDisabling.h"
#include "services/Settings.h"
#include "services/Numbers.h"
#include "services/WindowFrames.h"
#include "services/ViewerLink.h"
#include "services/AppWindowList.h"
#include "services/NamedPictures.h"
#include "platform/desktop/WindowProxy.h"
#include "platform/gui/Dialogs.h"
#include "platform/gui/MenuBar.h"
#include "platform/gui/MenuDispatch.h"
#include "platform/runtime/RuntimeHost.h"
#include "platform/runtime/StrComp.h"
#include "text/EncodingServices.h"
#include "text/Files.h"
#include "widgets/AskDialog.h"
#include "widgets/ProxyIcon.h"
#include "widgets/WindowPlacement.h"
#include "widgets/MessageWindow.h"
#include "ui/utility/ComplexityWindow.h"
#include "ui/utility/GetInfoWindow.h"
#include "validation/ValidationJob.h"

Integer DocumentWindow::NewDocCount = 0;

namespace {
const char* const kPosKey = "winarbolet";
const char* const kUTFHelp = "Settings for line endings, and Unicode BOM saving.";
}  // namespace

DocumentWindow::DocumentWindow() : Window(Window::kFrameDocument, 520, 283) {
  SetMinSize(128, 128);
  SetMaxSize(32000, 32000);
  SetPlacement(Window::kPlacementStagger);
  SetTitle("untitled document");
  SetResizable(true);

  treeView = Add(New<DocumentTreeView>(), "treeView", -1, -1, 506, 270, Control::kLockAll);
  ScrollBar1 = Add(New<TreeListScrollBar>(), "ScrollBar1", 505, -1, 16, 270,
                   Control::kLockTop | Control::kLockRight | Control::kLockBottom);
  treeView->onMyScrollBar = [this] {
    treeView->drawLowerBorder = true;
    return ScrollBar1;
  };
  treeView->SetOwner(this);
  lblLines = Add(New<StaticText>("Lines:"), "lblLines", 5, 270, 80, 12, Control::kLockBottom);
  lblBytes = Add(New<StaticText>("Bytes:"), "lblBytes", 93, 270, 110, 12, Control::kLockBottom);
  for (const Ref<StaticText>& label : {lblLines, lblBytes}) {
    label->SetTextFont("Monaco");
    label->SetTextSize(10);
    label->SetVisible(false);
  }
  sourceField = Add(New<SourceField>(true), "sourceField", -1, -1, 522, 269, Control::kLockAll);
  sourceField->SetVisible(false);
  sourceField->SetTextSize(9);
  pbPath = Add(New<MenuButton>(), "pbPath", 412, 269, 93, 14, Control::kLockRight | Control::kLockBottom);
  pbUTF = Add(New<MenuButton>(), "pbUTF", 370, 269, 24, 14, Control::kLockRight | Control::kLockBottom);
  pbUTF->SetHelpTag(kUTFHelp);

  sourceField->onTextChange = [this] { sourceField_TextChange(); };
  sourceField->onEnterKey = [this] { return static_cast<bool>(sourceField_EnterKey()); };
  sourceField->onKeyDown = [this](const String& key) {
    return static_cast<bool>(StopValidationOnCancelKey(key) || CloseMessagesOnEscape(key) ||
                             sourceField_KeyDown(key));
  };
  sourceField->onOpen = [this] {
    sourceField->SetUndos(10);
    UpdateLblTextSize();
    UpdateToolBar();
  };
  // An undo or redo step is a change of the text like any other: the whole refresh of a
  // typed change (labels, tool bar buttons and the menus that follow them) runs for it.
  sourceField->onHistoryStep = [this] {
    if (sourceField->onTextChange) sourceField->onTextChange();
  };
  treeView->onExpansionChanged = [this] { treeView_ExpansionChanged(); };
  treeView->onListDoubleClick = [this] { treeView_DoubleClick(); };
  treeView->onKeyDown = [this](const String& key) {
    return static_cast<bool>(CloseMessagesOnEscape(key) || HandleKey(key));
  };
  sourceField->onEvUpdateLabelSel = [this](Integer selStart, Integer selLength, Integer firstLine,
                                      Integer lineSpan) {
    UpdateLblSel(selStart, selLength, firstLine, lineSpan);
  };
  validator_ = std::make_unique<DocumentValidator>(static_cast<DocumentValidator::Owner&>(*this),
                                                   Add(New<Timer>(), "tmSourceValidate", 0, 0, 0, 0));
  sourceField->onGetDocumentFile = [this] { return document_.File(); };
  sourceText_ = std::make_unique<SourceFieldText>(*sourceField);
  pbUTF->onOpen = [this] { pbUTF_Open(); };
  AddMenuHandlers();
  AddDocumentCommandHandlers();
  BindFocusToToolBar();
  pbUTF->onMenuChosen = [this](const Ref<MenuTree>& menu) { pbUTF_MenuChosen(menu); };
}

Ref<DocumentWindow> DocumentWindow::NewDocument() {
  if (!CurrentAppRequests()) NewDocCount += 1;
  Ref<DocumentWindow> w = NewWindow<DocumentWindow>();
  w->InitAsNew();
  return w;
}

Ref<DocumentWindow> DocumentWindow::OpenDocument(const Ref<FileRef>& file) {
  Ref<DocumentWindow> w = NewWindow<DocumentWindow>();
  if (!w->LoadFile(file) && !w->pLoadedOnceBefore) return nullptr;
  return w->IsClosed() ? nullptr : w;
}

void DocumentWindow::AddMenuHandlers() {
  AddMenuHandler("FileGetInfo", std::function<bool()>([this] { return _FileGetInfo_Action(); }));
  AddMenuHandler("MenuComplexity", std::function<bool()>([this] { return _MenuComplexity_Action(); }));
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
                   validator_->Validate(true);
                   return true;
                 }));
  AddMenuHandler("ToolsValidateWithoutDTD", std::function<bool()>([this] {
                   validator_->Validate(false);
                   return true;
                 }));
  AddMenuHandler("ToolsValidateAfterChange", std::function<bool()>([this] {
                   validator_->SetAfterChange(!validator_->AfterChange());
                   return true;
                 }));
  AddMenuHandler("ToolsValidateUnderMouse", std::function<bool()>([this] {
                   validator_->SetUnderMouse(!validator_->UnderMouse());
                   treeView->SendMouseMoveEvent = validator_->UnderMouse();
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

Boolean DocumentWindow::_FileGetInfo_Action() {
  GetInfoWindow::Get()->UseFile(document_.File());
  return true;
}

Boolean DocumentWindow::_MenuComplexity_Action() {
  ComplexityWindow::Get()->Show();
  return true;
}

// ---- Set-up ---------------------------------------------------------------------------------

void DocumentWindow::Event_Open() {
  if (Opened) return;
  Opened = true;
  ModeIsXML = true;
  MapTyping = Settings::MainMapTyping;
  document_.SetRoot(New<MarkupNode>());
  treeView->UseRoot(document_.Root());
  treeView->SetFocus();
  LastChangedEleName = "unnamed";
  pbPath->SetPicToName("Path");
  SetPropVis();
  ViewerLink::EditPropertyNone();

  const Ref<Window> other = AppWindowList::FindDocumentWindow(Ref<Window>(this));
  // The stored frame is read, not overwritten, while the window finds its place.
  placing_ = true;
  // Sized for the screen until the person sizes a document window; then that size.
  WindowPlacement::SizeForScreen(*this, 520, 283);
  WindowFrames::RestoreWindowFrame(kPosKey, Ref<Window>(this), static_cast<bool>(other));
  // Clear of the tool bar: on this desktop the bar is a window of its own, wherever it is.
  if (Ref<Window> bar = AppWindowRoles::ToolBarWindow(); bar && bar->Visible()) {
    const Integer below = bar->Top() + bar->Height() + 8;
    if (Top() < below) SetTop(below);
  }
  if (other) WindowPlacement::Cascade(*this, *other);
  WindowPlacement::FitInsideScreen(*this);
  placing_ = false;
  // The property viewer stands beside the document, not behind it.
  if (PropertyViewerRole* viewer = AppWindowRoles::AsPropertyViewer(ViewerLink::PropertyViewer()))
    viewer->PlaceBeside(Ref<Window>(this));

  if (!Settings::OpenFileInTree) FlipMode();
  UpdateFonts();
}

void DocumentWindow::InitAsNew() {
  if (AppRequests* app = CurrentAppRequests())
    SetTitle(app->UntitledTitle());
  else
    SetTitle(NewDocCount < 2 ? String("untitled") : "untitled " + Numbers::IntStr(NewDocCount));
  document_.SetLineEndKind(EncodingServices::PrefSaveLines());
  ShowSaveFormat();
  // Nothing typed yet: nothing to save, and closing asks nothing.
  WindowProxy::SetWindowModified(*this, false);
  document_.SetStampRead(FileRef::Stamp());
  mInitUndoCache();
  Show();
  treeView->VisualUnlock();
  // Made by the start-up: the first document opened takes its place.
  firstUntitled = CurrentAppRequests() && !CurrentAppRequests()->Opened();
}

void DocumentWindow::UpdateFonts() {}

void DocumentWindow::Event_Activate() {
  if (Closed) return;
  if (ViewerLink::PropertyViewerOpen()) {
    SetPropVis();
    SetPropertyEditor(-1);
  }
  if (ModeIsXML) {
    treeView->SetFocus();
    UpdateSelCount();
  } else {
    sourceField->SetFocus();
    sourceField->CPMakeSelUpdateEvent();
  }
  UpdateToolBar();
  SetTextEditLblVis(ModeIsSource);
}

void DocumentWindow::Event_Moved() {
  WindowPlacement::PlaceWindowAsOld(Ref<Window>(this));
  PrefStoreMyPos();
}

void DocumentWindow::Event_Resized() { PrefStoreMyPos(); }

void DocumentWindow::PrefStoreMyPos() {
  if (Opened && !placing_) WindowFrames::StorePrefWinPos(kPosKey, Ref<Window>(this));
}

void DocumentWindow::LoadFileName(const String& name) { SetTitle(name); }

void DocumentWindow::SetAlteredFromFile(Boolean altered) {
  const Boolean was = document_.Modified();
  if (altered) {
    document_.NoteTreeEdited();
    document_.SetModified(true);
  } else {
    document_.MarkSaved();
    if (ModeIsSource) {
      sourceSavedKnown_ = true;
      sourceField->CurrentText(sourceSavedText_);
    }
  }
  ShowModified(was);
}

void DocumentWindow::ShowModified(Boolean was) {
  const Boolean altered = document_.Modified();
  if (altered == was) return;
  WindowProxy::SetWindowModified(*this, altered);
  firstUntitled = false;
}

void DocumentWindow::SetMyProxyIcon() {
  const Ref<FileRef>& file = document_.File();
  if (!file) return;
  ProxyIcon::ProxyFromFile(*this, file);
  ProxyIcon::SetProxyState(*this, true);
}

// Every change in the tree marks the document modified and takes its after-change step.
void DocumentWindow::Altered() {
  if (Closed || !ModeIsXML) return;
  SetAlteredFromFile(true);
  UpdateSelCount();
  NowIsAfterChange(insertingNewNode_);
}

void DocumentWindow::MouseOverRow(Integer row, const NodeRef& node) {
  (void)row;
  // The row under the mouse is judged as a job of the window's, which waits its turn beside
  // the other validations.
  validator_->MouseOverRow(node);
}

void DocumentWindow::ParsingErrOccurred(const String& text) { Files::BeepBox(text); }

// The rows are rebuilt under the new view settings; the open and the selected nodes that
// still have rows stay open and selected.
void DocumentWindow::ReshowTree() {
  if (!document_.Root() || !ModeIsXML) return;
  treeView->UseRootKeepingRows(document_.Root());
}

// ---- Close ----------------------------------------------------------------------------------

bool DocumentWindow::Event_CancelClose(bool quitting) {
  (void)quitting;
  if (Closed) return false;
  // A validation under way stops before anything is asked.
  validator_->Cancel();
  if (!quitAnswered_ && !AskSaveBeforeClosing()) return true;
  Closed = true;
  // The Tree Find window searches this document only: it closes with it.
  if (FindXMLObject) FindXMLObject->Dispose();
  const Ref<FileRef> file = document_.File();
  document_.SetFile(nullptr);
  PrefStoreMyPos();
  // The tree, the snapshots and the kept source are torn down on a worker, so that the window
  // goes at once whatever the document's size: the document, the view and the selection let go
  // of the tree here, the property viewer below, and then nothing here reaches it.
  auto left = std::make_shared<Document::Leftovers>(document_.TakeLeftovers());
  treeView->LetGoOfRoot();
  SelectedElement = nullptr;
  SelectedText = nullptr;
  MenuDisabling::DisableMenus();
  if (CurrentAppRequests()) ViewerLink::TryClosePropertyViewer();
  // A message about this document goes with it.
  if (Ref<MessageWindow> errors = MessageWindow::Existing(); errors && errors->ShownFor == this) errors->Close();
  if (OpenedAsHolder && file) {
    if (AppRequests* app = CurrentAppRequests()) app->OpenFileAsHolder(file, false);
  }
  SetVisible(false);
  // Counted once this window is gone: the bar then follows the next document, or none.
  UpdateToolBar();
  ValidationJobs::PutAwayLater([left = std::move(left)] { left->PutAway(); });
  return false;
}

// Escape, or Control and the period key, stops the validation of the text under way (the
// tree's holds the input and stops at them by itself).
Boolean DocumentWindow::StopValidationOnCancelKey(const String& key) {
  return Keyboard::IsCancelKey(key) && validator_->StopRun();
}

// The message window shows without taking the keyboard: Escape in the document closes it, as
// Escape in the message window itself does.
Boolean DocumentWindow::CloseMessagesOnEscape(const String& key) {
  if (key != "\x1b") return false;
  const Ref<MessageWindow> messages = MessageWindow::Existing();
  if (!messages || !messages->Visible()) return false;
  messages->Close();
  return true;
}

Boolean DocumentWindow::AskSaveBeforeClosing() {
  if (!document_.Modified()) return true;
  const String answer =
      AskDialog::AskSaveDialog("Do you want to save the Document '" + Title() + "' before closing?");
  if (StrComp(answer, "Cancel", 1) == 0) return false;
  if (StrComp(answer, "Save", 1) == 0) return _FileSave_Action() && !document_.Modified();
  return true;
}

Boolean DocumentWindow::ReadyToQuit() {
  if (Closed) return true;
  validator_->Cancel();
  quitAnswered_ = AskSaveBeforeClosing();
  return quitAnswered_;
}

// ---- The save popup -------------------------------------------------------------------------

void DocumentWindow::pbUTF_Open() {
  if (!pbUTF->MenuRoot) return;
  pbUTF->MenuRoot->AddItem("Mac Lines (CR)");
  pbUTF->MenuRoot->AddItem("Unix Lines (LF)");
  pbUTF->MenuRoot->AddItem("Windows Lines (CRLF)");
  pbUTF->MenuRoot->AddSep();
  pbUTF->MenuRoot->AddItem("<Save with BOM>");
  pbUTF->ChangePic(PicUTFFormat());
  pbUTF->DrawVertLines = false;
  ShowSaveFormat();
}

void DocumentWindow::pbUTF_MenuChosen(const Ref<MenuTree>& menu) {
  if (!menu || !menu->SelectedMenuTreeItem()) return;
  const Integer index = menu->SelectedItem;
  if (index == menu->UboundItems())
    document_.SetByteOrderMark(!document_.ByteOrderMark());
  else if (index >= 0 && index <= 2)
    document_.SetLineEndKind(index);
  ShowSaveFormat();
  SetAlteredFromFile(true);
  // No snapshot holds the choice: an Undo in either view must not take the mark with it.
  document_.NoteUnsavedChoice();
}

void DocumentWindow::ShowSaveFormat() {
  if (!pbUTF->MenuRoot) return;
  const Integer kind = document_.LineEndKind();
  for (Integer i = 0; i <= 2 && i <= pbUTF->MenuRoot->UboundItems(); ++i)
    pbUTF->MenuRoot->Items[static_cast<std::size_t>(i)]->Checked = i == kind;
  if (!pbUTF->MenuRoot->Items.empty()) pbUTF->MenuRoot->Items.back()->Checked = document_.ByteOrderMark();
}
