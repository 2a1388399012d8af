// The document window's commands bound to their menu items, and the enabling pass that
// decides which of the document's items are enabled and checked.
#include <sys/time.h>

#include <map>

#include "services/AppEditorModuleMenus.h"
#include "services/AppEditorModuleMessages.h"
#include "services/AppEditorModuleSettings.h"
#include "services/MainPropertyViewer.h"
#include "services/MainWindowList.h"
#include "find/WinFindReplace.h"
#include "find/WinSortXML.h"
#include "find/WinXMLObjFind.h"
#include "platform/gui/MenuBar.h"
#include "platform/gui/MenuDispatch.h"
#include "text/FolderStuff.h"
#include "widgets/ScreenWindowModule.h"
#include "editor/WinXHTMLEditor.h"
#include "ui/toolbar/BrowserOpener.h"
#include "ui/toolbar/WinBar.h"
#include "ui/toolbar/WinBrowserOpener.h"

namespace {

using Command = void (*)(WinXHTMLEditor&);

// The commands this part of the window binds, by item name. Items of the bar without a
// handler here are handled by the window's other parts or by the application.
const std::map<String, Command>& Handlers() {
  // The table is built once, on the first call, and shared by every document window; each entry
  // takes the window by reference, so one function pointer serves all of them. Being a std::map,
  // it keeps the names in sorted order, and lookups need the exact item name.
  static const std::map<String, Command> handlers = {
      {"ToolsCleanXML", [](WinXHTMLEditor& w) { w.mClean(); }},
      {"EntitiesMapToNumeric", [](WinXHTMLEditor& w) { w.mMapToNumeric(); }},
      {"EntitiesMapToEntity", [](WinXHTMLEditor& w) { w.mMapToEntity(); }},
      {"EntitiesMapToNative", [](WinXHTMLEditor& w) { w.mMapToNative(); }},
      {"EditGoToLine", [](WinXHTMLEditor& w) { w.mGoToLine(); }},
      {"EditGoToByte", [](WinXHTMLEditor& w) { w.mGotoByte(); }},
      {"EditDeselect",
       [](WinXHTMLEditor& w) {
         // Deselect acts only on the tree's list box; in the source view this does nothing,
         // because the source field handles its own Edit items.
         if (w.ModeIsXML && w.lbMain) w.lbMain->UnSelect();
       }},
      {"EditFind", [](WinXHTMLEditor& w) { w.mFind(); }},
      {"EditFindAgain",
       [](WinXHTMLEditor& w) {
         // Find Again repeats the search only when the open find window is a WinFindReplace; with
         // no find window, or a window of another kind, the command is a no-op.
         if (Ref<Window> find = w.FindSource())
           if (auto* text = dynamic_cast<WinFindReplace*>(find.Get())) text->mFind();
       }},
      {"ViewSettingsAttributes",
       [](WinXHTMLEditor& w) { w.ToggleViewSetting(AppEditorModule::TreeViewAttributes); }},
      {"ViewSettingsText", [](WinXHTMLEditor& w) { w.ToggleViewSetting(AppEditorModule::TreeViewText); }},
      {"ViewSettingsInlineElements",
       [](WinXHTMLEditor& w) { w.ToggleViewSetting(AppEditorModule::TreeViewInlineElements); }},
      {"FileShowFileInFinder",
       [](WinXHTMLEditor& w) {
         // Nothing happens when the file has been moved or deleted since it was loaded, since
         // Exists is checked first.
         if (w.MyFile && w.MyFile->Exists()) FolderStuff::ShowFolder(w.MyFile);
       }},
      // Sending the file to another editor by its creator code has no meaning here; no item
      // of the bar carries the name.
      {"ToolsOpenWithBBEdit", [](WinXHTMLEditor&) {}},
      {"ToolsViewRender", [](WinXHTMLEditor& w) { w.mViewRender(); }},
      // Creator codes do not exist on this platform: the item stays disabled.
      {"ToolsSetFileType", [](WinXHTMLEditor&) {}},
      {"ToolsShowInBrowser", [](WinXHTMLEditor& w) { w.mShowInBrowser(); }},
      {"WindowsTogglePropertyEditor", [](WinXHTMLEditor& w) { w.TogglePropertyEditor(); }},
      {"FileTouch", [](WinXHTMLEditor& w) { w.mTouch(); }},
      {"ToolsSort", [](WinXHTMLEditor& w) { w.mSort(); }},
      // Editing commands of both views.
      {"EditCut", [](WinXHTMLEditor& w) { w.mCut(); }},
      {"EditCopy", [](WinXHTMLEditor& w) { w.mCopy(); }},
      {"EditPaste", [](WinXHTMLEditor& w) { w.mPaste(); }},
      {"EditClear", [](WinXHTMLEditor& w) { w.mClear(); }},
      {"EditSelectAll", [](WinXHTMLEditor& w) { w.mSelectAll(); }},
      {"ToolsDuplicate", [](WinXHTMLEditor& w) { w.mDuplicateSelectedXML(); }},
      {"ToolsNewElement", [](WinXHTMLEditor& w) { w.mNewElement(); }},
      {"ToolsNewEmptyElement", [](WinXHTMLEditor& w) { w.mNewEmpty(); }},
      {"ToolsNewProcessingInstruction", [](WinXHTMLEditor& w) { w.mNewPI(); }},
      {"ToolsNewExclamEle", [](WinXHTMLEditor& w) { w.mNewDTD(); }},
      {"ToolsNewString", [](WinXHTMLEditor& w) { w.mNewString(); }},
      {"ToolsNewComment", [](WinXHTMLEditor& w) { w.mNewComment(); }},
      {"ToolsNewCDataSection", [](WinXHTMLEditor& w) { w.mNewCData(); }},
      {"NewDialogEntry", [](WinXHTMLEditor& w) { w.mNewDialogElement(); }},
      {"MenuEnterElement", [](WinXHTMLEditor& w) { w.mNewDialogElement(); }},
      {"MenuEnterPI", [](WinXHTMLEditor& w) { w.mNewDialogPI(); }},
      {"ToolsExpandTag", [](WinXHTMLEditor& w) { w.mExpand(); }},
      {"ToolsExpandAll", [](WinXHTMLEditor& w) { w.mExpandFull(); }},
  };
  return handlers;
}

}  // namespace

// The names are gathered once from the handler table and keep its sorted order; the vector lives
// until the program ends.
const std::vector<String>& WinXHTMLEditor::CommandNames() {
  static const std::vector<String> names = [] {
    std::vector<String> list;
    for (const auto& [name, handler] : Handlers()) list.push_back(name);
    return list;
  }();
  return names;
}

// Every command of the table is registered as a menu handler, so the menus and DoCommand run the
// same code.
void WinXHTMLEditor::AddDocumentCommandHandlers() {
  for (const auto& [name, handler] : Handlers()) {
    const Command run = handler;
    // The Command pointer is captured by value and the window through this. Once the window is
    // closed, the handler reports false (not handled) and runs nothing.
    AddMenuHandler(name, std::function<bool()>([this, run] {
                     if (Closed) return false;
                     run(*this);
                     return true;
                   }));
  }
  // The event passer forwards strings, objects, altered notices and object lookups to the window's
  // Relay methods.
  EventPasser1 = Add(New<EventPasser>(), "EventPasser1");
  EventPasser1->onStringEvent = [this](const String& text) { RelayString(text); };
  EventPasser1->onObjEvent = [this](const Ref<RefObject>& obj) { RelayObject(obj); };
  EventPasser1->onAlteredEvent = [this] { RelayAltered(); };
  EventPasser1->onGetObjEvent = [this](const String& name) { return RelayGetObj(name); };
  FindXMLObject = Add(New<XMLObjFindManager>(), "FindXMLObject");
  CMMLBMain = New<XMLDocumentCMM>();
  CMMLBMain->onDontShowMenu = [this](const Ref<MenuItem>& item) {
    return bool(CMMLBMain_DontShowMenu(item));
  };
  CMMLBMain->onMenuSelected = [this](const Ref<MenuItem>& item) { CMMLBMain_MenuSelected(item); };
  CMMLBMain->onHCMenuSelected = [this](const Ref<HCMenu>& menu) { CMMLBMain_HCMenuSelected(menu); };
  SetUpDebugControls();
  // The contextual menu of the list is reused for the source field, but it opens only while the
  // source view is shown.
  efMain->SetContextualClickHandler([this] {
    if (ModeIsSource && CMMLBMain) CMMLBMain->Open();
  });
  // The size labels follow every change of the source text.
  efMain->onTextChange = [this, changed = efMain->onTextChange] {
    if (changed) changed();
    if (!Closed && ModeIsSource) UpdateLblTextSize();
  };
  pbPath->onBeforeMenuChoose = [this] { pbPath_BeforeMenuChoose(); };
  pbPath->onMenuChosen = [this](const Ref<HCMenu>& menu) { pbPath_MenuChosen(menu); };
  // The find manager reads the window's state through these callbacks at search time, so it always
  // sees the current root and list box. It can search only while the tree view is shown.
  FindXMLObject->EvCanFind = [this] { return Boolean(ModeIsXML); };
  FindXMLObject->EvGetWindow = [this] { return Ref<Window>(this); };
  FindXMLObject->EvGetListBox = [this] { return lbMain; };
  FindXMLObject->EvGetRoot = [this] { return root; };
}

// Takes the same path as the menu handlers: an unknown item name or a closed window returns false
// and runs nothing.
Boolean WinXHTMLEditor::DoCommand(const String& itemName) {
  const auto it = Handlers().find(itemName);
  if (it == Handlers().end() || Closed) return false;
  it->second(*this);
  return true;
}

// ---- The enabling pass -----------------------------------------------------------------------

std::vector<std::pair<String, WinXHTMLEditor::ItemState>> WinXHTMLEditor::MenuStates(const MenuState& s) {
  // Each name is set once, and checked defaults to false. Undo and Redo need their next number
  // within 0..lastUndo: for example, lastUndo 4 with nextUndo 5 leaves Undo off.
  std::vector<std::pair<String, ItemState>> items;
  const auto set = [&](const char* name, bool enabled, bool checked = false) {
    items.emplace_back(name, ItemState{enabled, checked});
  };
  // The local tree is derived only from the source flag, while s.tree is the XML mode flag; the
  // Edit items use the local one.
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
  set("ToolsNewComment", s.source || (s.tree && !AppEditorModule::ViewHideComments));
  set("ToolsDuplicate", (s.tree && selected) || (s.source && s.sourceHasText));
  set("ToolsValidateWithoutDTD", checkWF);
  set("ToolsCleanXML", s.source && s.sourceHasText);
  set("ToolsVerify", checkWF);
  set("ToolsViewRender", selected);
  // Expand needs exactly one element with children. Expand All follows it when an element is
  // selected; otherwise it is on for zero or one selected rows and off for two or more, e.g.
  // selCount 3 gives false.
  const bool expandable = s.tree && s.elementSelected && s.elementHasChildren;
  set("ToolsExpandTag", expandable);
  set("ToolsExpandAll", s.elementSelected ? expandable : !multi);
  set("ToolsViewSettings", s.tree);
  set("ViewSettingsAttributes", s.tree, AppEditorModule::TreeViewAttributes);
  set("ViewSettingsText", s.tree, AppEditorModule::TreeViewText);
  set("ViewSettingsHideComments", s.tree, AppEditorModule::ViewHideComments);
  set("ViewSettingsHideNameSpaces", s.tree, AppEditorModule::ViewHideNameSpaces);
  set("ViewSettingsInlineElements", s.tree, AppEditorModule::TreeViewInlineElements);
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
  return items;
}

WinXHTMLEditor::MenuState WinXHTMLEditor::CurrentMenuState() {
  MenuState s;
  s.source = ModeIsSource;
  s.tree = ModeIsXML;
  if (lbMain) {
    s.selCount = lbMain->SelCount();
    s.rowCount = lbMain->ListCount();
    // The element flags are filled only for a single selected row; with several rows selected they
    // stay false.
    if (s.selCount == 1) {
      const TreeVarRef node = lbMain->SelectedElement();
      // The dynamic_cast tells element nodes apart from the tree's other node kinds.
      s.elementSelected = node && dynamic_cast<XML_Element*>(node.Get());
      s.elementHasChildren = s.elementSelected && node->IsParent();
    }
  }
  s.rootHasChildren = root && root->IsParent();
  s.sourceHasText = efMain && efMain->Length() > 0;
  s.hasDocType = root && root->DocType();
  // ReclaimReplacedFile may swap MyFile for another item; this runs before the file flags so that
  // they describe the item it returns.
  MyFile = FolderStuff::ReclaimReplacedFile(MyFile);
  s.hasFile = MyFile != nullptr;
  s.fileExists = MyFile && MyFile->Exists();
  // FileChangedOnDisk compares against the stamp taken at load, so a document with no recorded
  // stamp never enables Reload.
  s.fileNewer = MyFile && FileChangedOnDisk();
  s.altered = AlteredFromFile;
  s.findWindowOpen = FindSource() != nullptr;
  s.validateChange = ValidateChange;
  s.validateMouseOver = ValidateMouseOver;
  s.nextUndo = GetNextUndoNum();
  s.nextRedo = GetNextRedoNum();
  s.lastUndo = UndoPrevStates.Ubound();
  return s;
}

void WinXHTMLEditor::EnableMenuItems() {
  // Skipped for a closed window and while the application's closing disabler is set.
  if (Closed || AppEditorModule::WinClosingMenuDisabler) return;
  // Only the frontmost non-floating window sets up the shared menu bar; when another document is
  // in front, it is left alone.
  if (const Ref<Window> front = MainWindowList::FrontNonFloater(); front && front.Get() != this) return;
  if (pbPath) pbPath->SetEnabled(MyFile != nullptr);
  const Ref<MenuBar> bar = MenuDispatch::CurrentMenuBar();
  if (!bar) return;
  // Items are only enabled here: a false state leaves the item as it was, while the check mark is
  // set both ways. Names the bar lacks are skipped.
  for (const auto& [name, state] : MenuStates(CurrentMenuState())) {
    if (Ref<MenuItem> item = bar->Lookup(name)) {
      if (state.enabled) item->Enable();
      item->SetChecked(state.checked);
    }
  }
  // The New items, Duplicate, Check Well-Formedness and Clean XML follow the tool bar's
  // buttons; Validate goes with Check Well-Formedness.
  if (const Ref<WinBar> toolBar = FrontBar()) {
    // The tool bar's own pass runs after the table, so its settings win for the items it covers.
    // Verify then copies the enabled state of Check Well-Formedness.
    toolBar->EnableMenusForDocWin(Ref<Window>(this));
    const Ref<MenuItem> wellFormed = bar->Lookup("ToolsValidateWithoutDTD");
    if (Ref<MenuItem> verify = bar->Lookup("ToolsVerify"); verify && wellFormed)
      verify->SetEnabled(wellFormed->Enabled());
  }
  // Undo and Redo of the source view follow the field's own snapshots.
  EnableUndoMenuItems();
}

// ---- Commands ------------------------------------------------------------------------------

void WinXHTMLEditor::ToggleViewSetting(Boolean& setting) {
  // Flips the module-level setting, but only this window's list is refreshed.
  setting = !setting;
  if (lbMain) lbMain->CustomRefresh();
}

// With no selection nothing is shown.
void WinXHTMLEditor::mViewRender() {
  if (!lbMain || lbMain->SelCount() == 0) return;
  if (lbMain->SelCount() > 1) {
    Array<TreeVarRef> selected;
    lbMain->GetSelected(selected);
    // Several selected nodes are appended under a fresh holder element, so the viewer receives a
    // single root; the holder is unreferenced once it has been handed over.
    const XML_ElementRef holder = New<XML_Element>();
    for (const TreeVarRef& node : selected) holder->AppendToChildren(node);
    AppEditorModule::ViewXMLInViewer(this, holder);
    holder->UnReference();
    return;
  }
  AppEditorModule::ViewXMLInViewer(this, lbMain->SelectedElement());
}

void WinXHTMLEditor::mShowInBrowser() {
  if (!MyFile) return;
  // The default browser of the tool bar's list; the file as last saved.
  if (Ref<BrowserOpener> browsers = WinBrowserOpener::ToolBarBO())
    browsers->ShowInBrowser(MyFile, 0);
  else
    FolderStuff::FinderOpenFile(MyFile);
}

// With no file there is nothing to touch.
void WinXHTMLEditor::mTouch() {
  if (!MyFile) return;
  // The file's modification time becomes now; the window's copy is as new, so Reload stays
  // off, and the document counts as modified, so Save becomes available.
  if (::utimes(MyFile->NativePath().c_str(), nullptr) == 0) FileStampRead = MyFile->FileStamp();
  // The document is marked altered even when utimes fails; in that case FileStampRead keeps its
  // old value.
  SetAlteredFromFile(true);
}

void WinXHTMLEditor::mSort() {
  // The sort window is hidden and then given this document to sort.
  const Ref<WinSortXML> sort = WinSortXML::Instance();
  sort->Hide();
  sort->SortMe(this);
}

void WinXHTMLEditor::TogglePropertyEditor() {
  const Boolean wasOpen = MainPropertyViewer::PropertyViewerOpen();
  MainPropertyViewer::EditPropertySetIsOpen(!wasOpen);
  // The open state is read again after the request, so the property editor is selected and placed
  // beside only when it really opened.
  if (!wasOpen && MainPropertyViewer::PropertyViewerOpen()) {
    SetPropertyEditor(-1);
    KeepBeside(MainPropertyViewer::PropertyViewer());
  }
}

void WinXHTMLEditor::KeepBeside(const Ref<Window>& w) {
  // Does nothing for a missing window, for this window itself, for a closed window, or while this
  // window is hidden; a window is moved beside this one only when the two overlap.
  if (!w || w.Get() == this || !Visible() || w->IsClosed()) return;
  if (ScreenWindowModule::Overlaps(*w, *this)) ScreenWindowModule::PlaceBeside(*w, *this);
}

Ref<Window> WinXHTMLEditor::FindSource() { return MainWindowList::FindWinFindString(); }

void WinXHTMLEditor::mFind() {
  // In the tree view the XML object finder opens and nothing else happens; the text find window is
  // used only in the source view.
  if (ModeIsXML) {
    if (FindXMLObject) {
      FindXMLObject->OpenFind();
      KeepBeside(FindXMLObject->WinFind);
    }
    return;
  }
  Ref<Window> w = FindSource();
  // A missing text find window is created; an existing one is expanded and brought forward. Focus
  // then goes to its search field when it is a WinFindReplace.
  if (!w)
    w = WinFindReplace::Instance();
  else
    MainWindowList::ExpandAndShowWindow(w);
  KeepBeside(w);
  if (auto* text = dynamic_cast<WinFindReplace*>(w.Get()))
    if (text->efFind) text->efFind->SetFocus();
}
