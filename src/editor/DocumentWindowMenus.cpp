// The document window's commands bound to their menu items, and the enabling pass that
// decides which of the document's items are enabled and checked.
#include <sys/time.h>

#include <map>

#include "services/MenuDisabling.h"
#include "services/Messages.h"
#include "services/Settings.h"
#include "services/ViewerLink.h"
#include "services/AppWindowList.h"
#include "find/FindReplaceWindow.h"
#include "find/SortWindow.h"
#include "find/TreeFindWindow.h"
#include "platform/gui/MenuBar.h"
#include "platform/gui/MenuDispatch.h"
#include "text/Files.h"
#include "widgets/WindowPlacement.h"
#include "editor/DocumentWindow.h"
#include "ui/toolbar/BrowserOpener.h"
#include "ui/toolbar/ToolBarWindow.h"
#include "ui/toolbar/BrowserOpenerWindow.h"

namespace {

using Command = void (*)(DocumentWindow&);

// The commands this part of the window binds, by item name. Items of the bar without a
// handler here are handled by the window's other parts or by the application.
const std::map<String, Command>& Handlers() {
  // The table is built once, on the first call, and shared by every window; the lambdas capture
  // nothing, so each converts to a plain Command pointer. Both CommandNames and
  // AddDocumentCommandHandlers walk it in the map's key order.
  static const std::map<String, Command> handlers = {
      {"ToolsCleanXML", [](DocumentWindow& w) { w.mClean(); }},
      {"EntitiesMapToNumeric", [](DocumentWindow& w) { w.mMapToNumeric(); }},
      {"EntitiesMapToEntity", [](DocumentWindow& w) { w.mMapToEntity(); }},
      {"EntitiesMapToNative", [](DocumentWindow& w) { w.mMapToNative(); }},
      {"EditGoToLine", [](DocumentWindow& w) { w.mGoToLine(); }},
      {"EditGoToByte", [](DocumentWindow& w) { w.mGotoByte(); }},
      {"EditDeselect",
       [](DocumentWindow& w) {
         // In the source view this does nothing, yet the command still counts as handled.
         if (w.ModeIsXML && w.treeView) w.treeView->UnSelect();
       }},
      {"EditFind", [](DocumentWindow& w) { w.mFind(); }},
      {"EditFindAgain",
       [](DocumentWindow& w) {
         // Find Again searches only when the window FindSource returns is a FindReplaceWindow;
         // with no such window, or another kind, nothing happens.
         if (Ref<Window> find = w.FindSource())
           if (auto* text = dynamic_cast<FindReplaceWindow*>(find.Get())) text->mFind();
       }},
      {"ViewSettingsAttributes",
       [](DocumentWindow& w) { w.ToggleViewSetting(Settings::TreeViewAttributes); }},
      {"ViewSettingsText", [](DocumentWindow& w) { w.ToggleViewSetting(Settings::TreeViewText); }},
      {"ViewSettingsInlineElements",
       [](DocumentWindow& w) { w.ToggleViewSetting(Settings::TreeViewInlineElements); }},
      {"FileShowFileInFinder",
       [](DocumentWindow& w) {
         // The File() is tested twice, so a document without a file, or whose file is gone from
         // disk, shows nothing.
         if (w.Doc().File() && w.Doc().File()->Exists()) Files::ShowFolder(w.Doc().File());
       }},
      // Sending the file to another editor by its creator code has no meaning here; no item
      // of the bar carries the name.
      {"ToolsOpenWithBBEdit", [](DocumentWindow&) {}},
      {"ToolsViewRender", [](DocumentWindow& w) { w.mViewRender(); }},
      // Creator codes do not exist on this platform: the item stays disabled.
      {"ToolsSetFileType", [](DocumentWindow&) {}},
      {"ToolsShowInBrowser", [](DocumentWindow& w) { w.mShowInBrowser(); }},
      {"WindowsTogglePropertyEditor", [](DocumentWindow& w) { w.TogglePropertyEditor(); }},
      {"FileTouch", [](DocumentWindow& w) { w.mTouch(); }},
      {"ToolsSort", [](DocumentWindow& w) { w.mSort(); }},
      // Editing commands of both views.
      {"EditCut", [](DocumentWindow& w) { w.mCut(); }},
      {"EditCopy", [](DocumentWindow& w) { w.mCopy(); }},
      {"EditPaste", [](DocumentWindow& w) { w.mPaste(); }},
      {"EditClear", [](DocumentWindow& w) { w.mClear(); }},
      {"EditSelectAll", [](DocumentWindow& w) { w.mSelectAll(); }},
      {"ToolsDuplicate", [](DocumentWindow& w) { w.mDuplicateSelectedXML(); }},
      {"ToolsNewElement", [](DocumentWindow& w) { w.mNewElement(); }},
      {"ToolsNewEmptyElement", [](DocumentWindow& w) { w.mNewEmpty(); }},
      {"ToolsNewProcessingInstruction", [](DocumentWindow& w) { w.mNewPI(); }},
      {"ToolsNewExclamEle", [](DocumentWindow& w) { w.mNewDTD(); }},
      {"ToolsNewString", [](DocumentWindow& w) { w.mNewString(); }},
      {"ToolsNewComment", [](DocumentWindow& w) { w.mNewComment(); }},
      {"ToolsNewCDataSection", [](DocumentWindow& w) { w.mNewCData(); }},
      {"NewDialogEntry", [](DocumentWindow& w) { w.mNewDialogElement(); }},
      {"MenuEnterElement", [](DocumentWindow& w) { w.mNewDialogElement(); }},
      {"MenuEnterPI", [](DocumentWindow& w) { w.mNewDialogPI(); }},
      {"ToolsExpandTag", [](DocumentWindow& w) { w.mExpand(); }},
      {"ToolsExpandAll", [](DocumentWindow& w) { w.mExpandFull(); }},
  };
  return handlers;
}

}  // namespace

// The list is filled once from Handlers() and then reused, so it names exactly the commands this
// part binds, in the map's order.
const std::vector<String>& DocumentWindow::CommandNames() {
  static const std::vector<String> names = [] {
    std::vector<String> list;
    for (const auto& [name, handler] : Handlers()) list.push_back(name);
    return list;
  }();
  return names;
}

// Uses sourceField and pbPath without a null check, so both must exist before this runs. Each
// command is registered through a wrapper that returns false without running it once the window is
// Closed.
void DocumentWindow::AddDocumentCommandHandlers() {
  for (const auto& [name, handler] : Handlers()) {
    // The function pointer is copied into the closure, because the structured binding belongs to
    // the loop and the handler outlives it.
    const Command run = handler;
    AddMenuHandler(name, std::function<bool()>([this, run] {
                     if (Closed) return false;
                     run(*this);
                     return true;
                   }));
  }
  // The relay's string, node, altered and lookup events are passed to the window's Relay methods.
  WindowRelay1 = Add(New<WindowRelay>(), "EventPasser1");
  WindowRelay1->onStringEvent = [this](const String& text) { RelayString(text); };
  WindowRelay1->onObjEvent = [this](const NodeRef& node) { RelayObject(node); };
  WindowRelay1->onAlteredEvent = [this] { RelayAltered(); };
  WindowRelay1->onGetObjEvent = [this](const String& name) { return RelayGetObj(name); };
  FindXMLObject = Add(New<XMLObjFindManager>(), "FindXMLObject");
  // The context menu's three events go to the ContextMenu_ methods, and the debug controls are
  // added after it.
  ContextMenu = New<DocumentMenuLink>();
  ContextMenu->onDontShowMenu = [this](const Ref<MenuItem>& item) {
    return bool(ContextMenu_DontShowMenu(item));
  };
  ContextMenu->onMenuSelected = [this](const Ref<MenuItem>& item) { ContextMenu_MenuSelected(item); };
  ContextMenu->onMenuTreeSelected = [this](const Ref<MenuTree>& menu) { ContextMenu_MenuTreeSelected(menu); };
  SetUpDebugControls();
  sourceField->SetContextualClickHandler([this] {
    if (ModeIsSource && ContextMenu) ContextMenu->Open();
  });
  // The size labels follow every change of the source text.
  sourceField->onTextChange = [this, changed = sourceField->onTextChange] {
    // The handler the field already had is captured and runs first, so chaining this one on does
    // not drop it.
    if (changed) changed();
    // The label is not refreshed in the tree view or after the window has closed.
    if (!Closed && ModeIsSource) UpdateLblTextSize();
  };
  pbPath->onBeforeMenuChoose = [this] { pbPath_BeforeMenuChoose(); };
  pbPath->onMenuChosen = [this](const Ref<MenuTree>& menu) { pbPath_MenuChosen(menu); };
  // The tree find works only in the tree view and always searches this window's tree view and the
  // document's current root.
  FindXMLObject->EvCanFind = [this] { return Boolean(ModeIsXML); };
  FindXMLObject->EvGetWindow = [this] { return Ref<Window>(this); };
  FindXMLObject->EvGetListBox = [this] { return treeView; };
  FindXMLObject->EvGetRoot = [this] { return document_.Root(); };
}

// Runs a command the same way the menu does; it returns false for a name outside the table or a
// closed window, and true once the command has run.
Boolean DocumentWindow::DoCommand(const String& itemName) {
  const auto it = Handlers().find(itemName);
  if (it == Handlers().end() || Closed) return false;
  it->second(*this);
  return true;
}

// ---- The enabling pass -----------------------------------------------------------------------

std::vector<std::pair<String, DocumentWindow::ItemState>> DocumentWindow::MenuStates(const MenuState& s) {
  // Turns a MenuState into (item name, enabled, checked) pairs without touching the bar. The local
  // tree means "not the source view", while s.tree is ModeIsXML; some entries test both.
  std::vector<std::pair<String, ItemState>> items;
  const auto set = [&](const char* name, bool enabled, bool checked = false) {
    items.emplace_back(name, ItemState{enabled, checked});
  };
  const bool tree = !s.source;
  const bool selected = s.selCount > 0;
  const bool multi = s.selCount > 1;
  // The tool bar's buttons.
  const bool checkWF = (s.tree && s.rootHasChildren) || (s.source && s.sourceHasText);
  set("ToolsNewElement", true);
  set("ToolsNewEmptyElement", true);
  set("ToolsNewProcessingInstruction", true);
  set("ToolsNewExclamEle", true);
  set("ToolsNewCDataSection", true);
  set("NewDialogEntry", true);
  set("MenuEnterElement", true);
  set("MenuEnterPI", true);
  set("ToolsNewString", s.tree);
  set("ToolsNewComment", s.source || (s.tree && !Settings::ViewHideComments));
  set("ToolsDuplicate", (s.tree && selected) || (s.source && s.sourceHasText));
  set("ToolsValidateWithoutDTD", checkWF);
  set("ToolsCleanXML", s.source && s.sourceHasText);
  set("ToolsVerify", checkWF);
  set("ToolsViewRender", selected);
  // For example, one selected element with children enables Expand and Expand All. With nothing
  // selected, or one text row, Expand All stays on, because multi is false. Two selected rows turn
  // it off, since elementSelected is only set when exactly one row is selected.
  const bool expandable = s.tree && s.elementSelected && s.elementHasChildren;
  set("ToolsExpandTag", expandable);
  set("ToolsExpandAll", s.elementSelected ? expandable : !multi);
  set("ToolsViewSettings", s.tree);
  set("ViewSettingsAttributes", s.tree, Settings::TreeViewAttributes);
  set("ViewSettingsText", s.tree, Settings::TreeViewText);
  set("ViewSettingsHideComments", s.tree, Settings::ViewHideComments);
  set("ViewSettingsHideNameSpaces", s.tree, Settings::ViewHideNameSpaces);
  set("ViewSettingsInlineElements", s.tree, Settings::TreeViewInlineElements);
  set("ToolsSort", s.tree && selected);
  set("EditScrollToSelection", s.tree && selected);
  set("ToolsValidateAfterChange", s.hasDocType, s.validateChange);
  set("ToolsValidateUnderMouse", s.hasDocType, s.validateMouseOver);
  set("ToolsSetFileType", false);
  set("ToolsShowInBrowser", s.hasFile);
  set("FileGetInfo", s.hasFile);
  set("FileShowFileInFinder", s.hasFile && s.fileExists);
  set("FileTouch", s.hasFile && !s.altered);
  set("FileRevert", s.hasFile && s.altered);
  set("FileReload", s.hasFile && s.fileNewer);
  set("ToolsViewMode", true);
  set("FileSaveAs", true);
  set("EditFind", true);
  set("FileSave", s.altered);
  set("ToolsOpenWithBBEdit", false);
  set("EntitiesMapToNative", false);
  set("EntitiesMapToEntity", false);
  set("EntitiesMapToNumeric", false);
  // The source field enables and handles its own Edit items.
  const auto inLimits = [&](Integer n) { return n >= 0 && n <= s.lastUndo; };
  set("EditPaste", tree);
  set("EditCopy", tree && selected);
  set("EditCut", tree && selected);
  set("EditClear", tree && selected);
  set("EditDeselect", tree && selected);
  set("ToolsValidateSelection", tree && selected && s.tree && s.hasDocType);
  set("EditSelectAll", tree && s.rowCount >= 1 && s.selCount < s.rowCount);
  set("MenuEditDocDTD", tree && s.hasDocType);
  set("EditUndo", tree && inLimits(s.nextUndo));
  set("EditRedo", tree && inLimits(s.nextRedo));
  set("WindowsTogglePropertyEditor", tree);
  set("MenuComplexity", tree);
  set("EditFindAgain", s.source && s.findWindowOpen);
  set("EditGoToByte", s.source);
  set("EditGoToLine", s.source);
  // MenuStates compares the undo and redo indices with 0..lastUndo. With no snapshots lastUndo is
  // -1, so Undo and Redo both stay off.
  return items;
}

// Collects every fact the enabling pass needs from the window, the tree view, the source field,
// the document and the validator.
DocumentWindow::MenuState DocumentWindow::CurrentMenuState() {
  MenuState s;
  s.source = ModeIsSource;
  s.tree = ModeIsXML;
  if (treeView) {
    s.selCount = treeView->SelCount();
    s.rowCount = treeView->ListCount();
    // The element facts are filled in only when exactly one row is selected; with more they keep
    // their MenuState start values.
    if (s.selCount == 1) {
      const NodeRef node = treeView->SelectedElement();
      // The row counts as an element only when its node is a MarkupNode.
      s.elementSelected = node && DownCast<MarkupNode>(node.Get());
      s.elementHasChildren = s.elementSelected && node->IsParent();
    }
  }
  s.rootHasChildren = document_.Root() && document_.Root()->IsParent();
  s.sourceHasText = sourceField && sourceField->Length() > 0;
  s.hasDocType = document_.Root() && document_.Root()->DocType();
  // The document's file is replaced by whatever ReclaimReplacedFile returns before the file facts
  // below are read, so hasFile, fileExists and fileNewer describe that file. This step has to stay
  // ahead of them.
  document_.SetFile(Files::ReclaimReplacedFile(document_.File()));
  s.hasFile = document_.File() != nullptr;
  s.fileExists = document_.File() && document_.File()->Exists();
  s.fileNewer = document_.File() && document_.ChangedOnDisk();
  s.altered = document_.Modified();
  s.findWindowOpen = FindSource() != nullptr;
  s.validateChange = validator_->AfterChange();
  s.validateMouseOver = validator_->UnderMouse();
  s.nextUndo = document_.UndoIndex();
  s.nextRedo = document_.RedoIndex();
  s.lastUndo = document_.SnapshotCount() - 1;
  return s;
}

// Skipped while the window is closed or MenuDisabling is active. The path button follows whether
// the document has a file.
void DocumentWindow::EnableMenuItems() {
  if (Closed || MenuDisabling::Active) return;
  if (pbPath) pbPath->SetEnabled(document_.File() != nullptr);
  const Ref<MenuBar> bar = MenuDispatch::CurrentMenuBar();
  if (!bar) return;
  // An entry whose enabled value is false does not disable its item; it leaves the item as it was.
  // The checkmark is set in both cases, and names missing from the bar are skipped.
  for (const auto& [name, state] : MenuStates(CurrentMenuState())) {
    if (Ref<MenuItem> item = bar->Lookup(name)) {
      if (state.enabled) item->Enable();
      item->SetChecked(state.checked);
    }
  }
  // The New items, Duplicate, Check Well-Formedness and Clean XML follow the tool bar's
  // buttons; Validate goes with Check Well-Formedness.
  if (const Ref<ToolBarWindow> toolBar = FrontBar()) {
    // The tool bar pass runs first, so that Verify can copy the enabled state it left on Check
    // Well-Formedness. All of this happens only when a front tool bar exists.
    toolBar->EnableMenusForDocWin(Ref<Window>(this));
    const Ref<MenuItem> wellFormed = bar->Lookup("ToolsValidateWithoutDTD");
    if (Ref<MenuItem> verify = bar->Lookup("ToolsVerify"); verify && wellFormed)
      verify->SetEnabled(wellFormed->Enabled());
  }
  // Undo and Redo of the source view follow the field's own snapshots.
  EnableUndoMenuItems();
}

// ---- Commands ------------------------------------------------------------------------------

void DocumentWindow::ToggleViewSetting(Boolean& setting) {
  // The flag passed in is the Settings value itself, so the change reaches every reader of that
  // setting; the tree is then redrawn to show it.
  setting = !setting;
  if (treeView) treeView->CustomRefresh();
}

// Nothing happens with no rows selected. With several rows, for example three, they become the
// children of a new unnamed MarkupNode, that holder is shown, and then it is released with
// UnReference. A single selection is shown as it is.
void DocumentWindow::mViewRender() {
  if (!treeView || treeView->SelCount() == 0) return;
  if (treeView->SelCount() > 1) {
    Array<NodeRef> selected;
    treeView->GetSelected(selected);
    const MarkupNodeRef holder = New<MarkupNode>();
    for (const NodeRef& node : selected) holder->AppendToChildren(node);
    Messages::ViewXMLInViewer(this, holder);
    holder->UnReference();
    return;
  }
  Messages::ViewXMLInViewer(this, treeView->SelectedElement());
}

// With no browser list on the tool bar, the file is handed to Files::FinderOpenFile instead.
void DocumentWindow::mShowInBrowser() {
  if (!document_.File()) return;
  // The default browser of the tool bar's list; the file as last saved.
  if (Ref<BrowserOpener> browsers = BrowserOpenerWindow::ToolBarBO())
    browsers->ShowInBrowser(document_.File(), 0);
  else
    Files::FinderOpenFile(document_.File());
}

// utimes with a null times argument sets both access and modification times to the current time.
// The read stamp is taken again only when the call succeeds; the document is marked altered either
// way.
void DocumentWindow::mTouch() {
  if (!document_.File()) return;
  // The file's modification time becomes now; the window's copy is as new, so Reload stays
  // off, and the document counts as modified, so Save becomes available.
  if (::utimes(document_.File()->NativePath().c_str(), nullptr) == 0)
    document_.SetStampRead(document_.File()->FileStamp());
  SetAlteredFromFile(true);
  document_.NoteUnsavedChoice();
}

// The sort window is hidden before SortMe is given this document.
void DocumentWindow::mSort() {
  const Ref<SortWindow> sort = SortWindow::Instance();
  sort->Hide();
  sort->SortMe(this);
}

// Opens the property viewer when it was closed, and closes it when it was open. Only a viewer that
// has just opened gets SetPropertyEditor(-1) and is placed beside this window.
void DocumentWindow::TogglePropertyEditor() {
  const Boolean wasOpen = ViewerLink::PropertyViewerOpen();
  ViewerLink::EditPropertySetIsOpen(!wasOpen);
  if (!wasOpen && ViewerLink::PropertyViewerOpen()) {
    SetPropertyEditor(-1);
    KeepBeside(ViewerLink::PropertyViewer());
  }
}

// Leaves things alone for a null or closed window, this window itself, or while this window is
// hidden; a window is moved only when it overlaps this one.
void DocumentWindow::KeepBeside(const Ref<Window>& w) {
  if (!w || w.Get() == this || !Visible() || w->IsClosed()) return;
  if (WindowPlacement::Overlaps(*w, *this)) WindowPlacement::PlaceBeside(*w, *this);
}

Ref<Window> DocumentWindow::FindSource() { return AppWindowList::FindWinFindString(); }

// In the tree view the XML find manager opens its own find window. In the source view an open text
// find window is brought forward, or else the instance is taken, and the find field gets the
// focus.
void DocumentWindow::mFind() {
  if (ModeIsXML) {
    if (FindXMLObject) {
      FindXMLObject->OpenFind();
      KeepBeside(FindXMLObject->TreeFind);
    }
    return;
  }
  Ref<Window> w = FindSource();
  if (!w)
    w = FindReplaceWindow::Instance();
  else
    AppWindowList::ExpandAndShowWindow(w);
  KeepBeside(w);
  // The focus moves only when the window is a FindReplaceWindow that has its find field.
  if (auto* text = dynamic_cast<FindReplaceWindow*>(w.Get()))
    if (text->efFind) text->efFind->SetFocus();
}
