/*
 * Implements the application object. It runs start-up on the first Open event, enables the menus,
 * handles the menu commands, keeps the recent and holder file lists, and opens, closes and quits.
 * Event_Open runs the start-up steps once in a fixed order: the preferences are read before the
 * lists built from them, and the holder list is built before holders are reopened. Opening a
 * document goes through OpenFileWorked, which brings an existing window forward, lets a holder
 * window give way to a document, or else asks the windows host for a new window. The registered
 * object is kept in gMain and reached through App().
 */
#include "shell/EditorApp.h"

#include <algorithm>
#include <memory>
#include <vector>

#include "services/AppDataFolders.h"
#include "services/SystemFlags.h"
#include "services/MenuDisabling.h"
#include "services/Messages.h"
#include "services/PreferenceStore.h"
#include "services/WindowFrames.h"
#include "services/Settings.h"
#include "services/Numbers.h"
#include "services/AppShellHost.h"
#include "services/AppWindowRoles.h"
#include "services/AppWindowsHost.h"
#include "services/HolderFileNames.h"
#include "services/MainDocumentMenu.h"
#include "services/MenuItems.h"
#include "services/NamedPictures.h"
#include "platform/gui/Dialogs.h"
#include "platform/gui/Keyboard.h"
#include "platform/gui/Launch.h"
#include "platform/gui/MenuDispatch.h"
#include "platform/gui/WindowList.h"
#include "platform/runtime/RuntimeException.h"
#include "platform/runtime/RuntimeHost.h"
#include "platform/runtime/StandardFolders.h"
#include "text/EncodingCatalog.h"
#include "text/Files.h"
#include "validation/DocumentValidation.h"
#include "validation/EventSocket.h"
#include "validation/ValidationJob.h"
#include "validation/GuiValidationHost.h"
#include "validation/DtdResolver.h"
#include "validation/DtdResolverEditMenu.h"
#include "validation/ValidationMenuHandlers.h"
#include "validation/BatchValidateWindow.h"
#include "xml/XmlText.h"
#include "xml/XML_Constants.h"

namespace {

// The registered application object: set by Register, answered by App(), and cleared only by the
// destructor of that same object.
EditorApp* gMain = nullptr;

// The two parts are joined around a file name: "The file '" + name + "' could not be found."
const char* const kNotFoundPrefix = "The file '";
const char* const kNotFoundSuffix = "' could not be found.";
const char* const kHolderFolderName = "Holders";
const char* const kHolderPicturesName = "HolderPictures";
const char* const kHolderFolderOccupied =
    "Can't create the custom element folder as there is another file occupying it's place. Remove this "
    "file please.";

// The name holds something besides spaces.
bool HasVisibleText(const String& text) { return text.find_first_not_of(' ') != String::npos; }

void Step(const char* name) {
  if (EditorApp::StartupStep) EditorApp::StartupStep(name);
}

// Closes the members of a run-time list made last time, highest Index first.
void CloseListMembers(Ref<MenuItem> (*member)(Integer), Integer& count) {
  // Member 0 is the design-time item that OpenMenuVises hides, and it stays. The items made at run
  // time are numbered 1 to count and are closed from the highest down. count goes back to 0 for
  // the next build.
  for (Integer i = count; i >= 1; --i)
    if (Ref<MenuItem> item = member(i)) item->Close();
  count = 0;
}

}  // namespace

// Nil unless a caller sets it; Step passes the name of each start-up step to it.
std::function<void(const char* step)> EditorApp::StartupStep;
const char* const EditorApp::kTooManyWindows =
    "You have too many open windows to open a new window. Close some to continue.";

// The validation service of the running program: its host and the event socket.
struct EditorApp::Service {
  GuiValidationHost host;
  // The host that was installed before this one; StopService puts it back.
  ValidationHost* previousHost = nullptr;
  EventSocket::EventServer server;
};

EditorApp::EditorApp(int& argc, char** argv) : Application(argc, argv) {}

EditorApp::~EditorApp() {
  // The service stops first. The globals are cleared only while this object is still the
  // registered one, so an object registered later keeps its hooks.
  StopService();
  if (gMain == this) {
    gMain = nullptr;
    SetAppRequests(nullptr);
    Files::SetAfterMessageHook(nullptr);
  }
}

void EditorApp::StopService() {
  // No job outlives the hosts and windows it hands its work to.
  ValidationJobs::CancelAll();
  // Jobs are cancelled on every call. The rest runs only while a service exists, and afterwards
  // service_ is nil, so a second call only cancels jobs.
  if (!service_) return;
  service_->server.Stop();
  // The earlier host is installed again before the service that holds the current host is deleted.
  InstallValidationHost(service_->previousHost);
  delete service_;
  service_ = nullptr;
}

EditorApp* App() { return gMain; }

void EditorApp::Register() {
  // From here on App() answers this object, which _ApplicationAddMenuHandlers checks for.
  gMain = this;
  SetAppRequests(this);
  // After every message box the menus come up to date, the document windows' items held off.
  Files::SetAfterMessageHook([] { MenuDisabling::DisableMenus(); });
}

void EditorApp::SetMenuBar(const Ref<Menu>& bar) {
  menuBar_ = bar;
  // The reference is kept for BuildDTDEditMenu, and the same bar goes to the menu dispatch.
  MenuDispatch::SetMenuBar(bar);
}

// ---- Events ------------------------------------------------------------------------------

void EditorApp::Event_Open() {
  try {
    // opened_ is set only after the last step. A RuntimeException partway through leaves it false,
    // so the next Open event runs every step again.
    if (!opened_) {
      Step("MessageWindowLog");
      // From now on what is logged for the message window shows there.
      Messages::InstallMessageWindowLog();
      Step("ShippedData");
      (void)NamedPictures::ShippedPicturesLoad();
      Step("BuildDefaultEncodings");
      // Filled once per process, also when start-up runs again.
      if (EncodingCatalog::Count() < 0) BuildDefaultEncodings();
      Step("CreateTheXmlTables");
      XML_Constants::CreateTheXmlTables();
      WindowFrames::toolBarBottom = 86;
      Step("OpenMenuVises");
      OpenMenuVises();
      Step("InitXMLPrefs");
      // The store is set up before the file is read, and both come before the lists built from the
      // preferences: DTD matches, recent files and open holders.
      PreferenceStore::InitXMLPrefs(kPrefFileName);
      Step("ReadPrefFile");
      ReadPrefFile();
      Step("InitXMLCMM");
      MainDocumentMenu::Build();
      // The Edit DTD entries open their files as documents, as every other place does.
      DtdResolver::OpenAsDocument = [this](const Ref<FileRef>& file) {
        return OpenFileWorked(file, OpenAs::kDocument);
      };
      Step("BuildDTDMatching");
      BuildDTDMatching();
      Step("BuildISOEntities");
      BuildISOEntities();
      Step("BuildCustomTagFiles");
      BuildCustomTagFiles();
      Step("BuildRecentFiles");
      BuildRecentFiles();
      Step("StartUp");
      // Opens a document that Event_OpenDocument stored before opened_ was set, or else follows
      // the start-up preference.
      StartUp();
      // Needs CustomTagFiles, built by BuildCustomTagFiles above, to match the stored titles.
      Step("ReOpenCTags");
      ReOpenCTags();
      Step("ValidationService");
      // Any earlier service is stopped first, so at most one host and one server exist at a time.
      StopService();
      service_ = new Service;
      // The host's callbacks reach the settings, the shell and the preferences window through this
      // object.
      service_->host.beepYesNo = [](const String& q) { return CurrentAppShellHost().BeepYesNo(q); };
      service_->host.fastDTDParse = [] { return Settings::FastDTDParse; };
      service_->host.viewIgnoreWhiteSpace = [] { return Settings::ViewIgnoreWhiteSpace; };
      service_->host.askUserFreeMemory = [](Integer minimum, Integer recommended, const String& action) {
        return AskUserFreeMemoryKBProceed(minimum, recommended, action);
      };
      service_->host.showPreferences = [this] { _EditPreferences_Action(); };
      // InstallValidationHost answers the host it replaces, and StopService puts that host back.
      service_->previousHost = InstallValidationHost(&service_->host);
      service_->server.Start();
      Step("WinBar");
      if (Ref<Window> bar = AppWindowRoles::ToolBarWindow()) (void)bar;
      Step("WinPropertyViewer");
      // PropertyViewer makes the viewer when none exists; here it starts hidden.
      if (Ref<Window> viewer = PropertyViewer()) viewer->Hide();
      opened_ = true;
    }
    // Start-up ends with a document window: an untitled one when none is open (whatever
    // the start-up preference did before). Documents named on the command line open next,
    // so none is made for them.
    if (!FindDocumentWindow() && DocumentArguments().empty()) {
      Step("NewDoc");
      NewDoc();
      if (AppWindowsHost::MakeQuitTimer) lol = AppWindowsHost::MakeQuitTimer();
    }
    // This runs on every Open event, also after start-up is done.
    MenuDispatch::UpdateMenus();
  } catch (const RuntimeException& e) {
    XmlText::XMLMsgException(e, "Main Open");
  }
}

void EditorApp::Event_Close() {
  try {
    // Every window has closed by now. TryQuit kept the holder titles before it closed
    // them; the preferences are written once, here.
    if (!tryQuitting_) WriteOpenTH();
    // The preferences are written after the holder titles, so they hold the current list.
    WritePrefs();
    if (MainDocumentMenu::Shared) {
      MainDocumentMenu::Shared->Dispose();
      MainDocumentMenu::Shared = nullptr;
    }
  } catch (const RuntimeException& e) {
    Messages::MsgExType(e, "App.Close event.");
  }
  // This is outside the try, so the service stops even when writing the preferences threw.
  StopService();
}

void EditorApp::Event_OpenDocument(const String& path) {
  Ref<FileRef> file = New<FileRef>(path);
  // Before start-up only the last file sent is kept, and StartUp opens it.
  if (!opened_) {
    OpenedDocOnStartup = file;
    return;
  }
  // A name typed on the command line may be wrong: say so rather than stay silent.
  if (!file->Exists()) {
    Files::BeepBox(kNotFoundPrefix + file->Name() + kNotFoundSuffix);
    return;
  }
  OpenFile(file, OpenAs::kDocument);
}

void EditorApp::Event_NewDocument() {
  // The first call is skipped; every later call makes an untitled document.
  if (notFirstNewDoc_) NewDoc();
  notFirstNewDoc_ = true;
}

void EditorApp::SetActivated(Boolean active) {
  // The bar is made at start-up; coming to the front only shows it.
  if (!active || !opened_ || !HasToolBarWindow()) return;
  if (ToolBarWindowRole* bar = AppWindowRoles::AsToolBar(AppWindowRoles::ToolBarWindow())) bar->BarShow();
}

void EditorApp::OpenDocumentLater(const String& path) {
  // Paths collect while the timer waits, so several events in a row open in one firing.
  pendingDocuments_.Append(path);
  if (!openLater_) {
    // The timer is made once per object and reused for every later request.
    openLater_ = New<Timer>();
    openLater_->SetPeriod(0);
    openLater_->onAction = [this] {
      // The list is copied and emptied before any file opens, so a path added while a file opens
      // waits for the next firing.
      const Array<String> paths = pendingDocuments_;
      pendingDocuments_.Clear();
      for (Integer i = 0; i <= paths.Ubound(); ++i) Event_OpenDocument(paths[i]);
    };
  }
  // Each request sets single mode again, so the timer fires once more.
  openLater_->SetMode(Timer::kModeSingle);
}

void EditorApp::Event_EnableMenuItems() {
  // While quitting, or while the DTD matching window is in front, no item is enabled here.
  if (IsQuitting() || DTDMatchInFront()) return;
  // Windows in sight only: the property viewer and other windows kept hidden close nothing.
  if (FrontNonFloater()) {
    FileClose()->Enable();
    FileCloseAll()->Enable();
  } else if (WindowToClose()) {
    FileClose()->Enable();
  }
  EditShowClipboard()->Enable();
  if (HasToolBarWindow()) {
    const Ref<Window> bar = AppWindowRoles::ToolBarWindow();
    if (ToolBarWindowRole* role = AppWindowRoles::AsToolBar(bar)) {
      // The detach item is enabled to match the bar's visibility, and its caption matches the
      // bar's attached state.
      WindowsDetachToolbar()->SetEnabled(bar->Visible());
      WindowsDetachToolbar()->SetText(role->Detached() ? "Attach Toolbar To Menu" : "Detach Toolbar");
    }
  }
  // Giving files a creator code is a service of the Mac's file system: left disabled.
  ToolsBatchValidate()->Enable();
  // The cache items are enabled only when there is a cache to clear or one that can be saved.
  if (DocumentValidation::DTDCache()) MenuClearDTDCache()->Enable();
  if (DtdResolver::CanCacheDTD()) DTDSaveDTDCacheToDisk()->Enable();
  MenuQuit()->Enable();
  FileNew()->Enable();
  FileOpen()->Enable();
  TagsShowTagFolder()->Enable();
  CustomTagsNew()->Enable();
  FileOpenAny()->Enable();
  // The weekly check runs by itself; the item asks for one now.
  if (Ref<MenuItem> updates = FileCheckForUpdates()) updates->Enable();
  ToolsDTD()->Enable();
  FileDTDMatching()->Enable();
  HoldersDTDToHolder()->Enable();
  HoldersHolderTools()->Enable();
  HolderToolsRebuildMenu()->Enable();
  FileShowDTDFolder()->Enable();
  // A window that sets *SelOpenFileCaptionChanged keeps its own caption for this pass only. The
  // flag is then cleared, so the next pass restores the default text unless the flag is set again.
  if (!SelOpenFileCaptionChanged || !*SelOpenFileCaptionChanged)
    MenuSelOpenFile()->SetText("Open File From Selection");
  if (SelOpenFileCaptionChanged) *SelOpenFileCaptionChanged = false;
  EditPreferences()->Enable();
  // The holder items, and the host's own holder menus, follow the front holder window.
  if (Ref<Window> holder = FrontHolder()) {
    MenuEditFrontHolder()->Enable();
    HoldersEdit()->Enable();
    CurrentAppWindowsHost().EnableHolderMenus(holder);
  }
  WindowsToggleToolBar()->Enable();
  if (Ref<MenuItem> counts = MenuBar()->Lookup("WindowsObjectCounts")) counts->Enable();
  AppleSupport()->Enable();
  MenuAbout()->Enable();
  // The run-time menu lists are rebuilt on every enabling pass.
  BuildWindowsMenu();
  BuildRecentMenu();
  BuildCustomTagMenu();
  BuildDTDEditMenu();
}

// ---- Binding the handlers ----------------------------------------------------------------

void EditorApp::_ApplicationAddMenuHandlers() {
  // Register must already have made this object App() before the handlers are bound.
  if (App() != this) throw NilObjectException("_ApplicationAddMenuHandlers");
  // Each wrapper binds a member handler to this object; indexed handlers also receive the index of
  // the chosen item.
  auto plain = [this](const char* name, Boolean (EditorApp::*handler)()) {
    AddMenuHandler(name, std::function<bool()>([this, handler] { return (this->*handler)(); }));
  };
  auto indexed = [this](const char* name, Boolean (EditorApp::*handler)(Integer)) {
    AddMenuHandler(name,
                   MenuHandlerTarget::Handler([this, handler](Integer i) { return (this->*handler)(i); }));
  };
  plain("FileClose", &EditorApp::_FileClose_Action);
  indexed("MenuRecentArray", &EditorApp::_MenuRecentArray_Action);
  AddMenuHandler("WindowsMenu", MenuHandlerTarget::Handler([](Integer i) { return _WindowsMenu_Action(i); }));
  plain("EditShowClipboard", &EditorApp::_EditShowClipboard_Action);
  plain("FileNew", &EditorApp::_FileNew_Action);
  plain("MenuQuit", &EditorApp::_MenuQuit_Action);
  plain("EditPreferences", &EditorApp::_EditPreferences_Action);
  plain("FileOpen", &EditorApp::_FileOpen_Action);
  indexed("CustomTagArray", &EditorApp::_CustomTagArray_Action);
  plain("CustomTagsNew", &EditorApp::_CustomTagsNew_Action);
  plain("TagsShowTagFolder", &EditorApp::_TagsShowTagFolder_Action);
  plain("FileOpenAny", &EditorApp::_FileOpenAny_Action);
  plain("FileDTDMatching", &EditorApp::_FileDTDMatching_Action);
  plain("HoldersDTDToHolder", &EditorApp::_HoldersDTDToHolder_Action);
  plain("MenuAbout", &EditorApp::_MenuAbout_Action);
  plain("HolderToolsRebuildMenu", &EditorApp::_HolderToolsRebuildMenu_Action);
  plain("FileShowDTDFolder", &EditorApp::_FileShowDTDFolder_Action);
  plain("AppleSupport", &EditorApp::_AppleSupport_Action);
  // No item of the menu bar bears these two names: the commands are there for a caller
  // that asks for them by name.
  AddMenuHandler("FileShowEntitiesFolder",
                 std::function<bool()>([] { return _FileShowEntitiesFolder_Action(); }));
  AddMenuHandler("EntitiesRebuildEntities",
                 std::function<bool()>([] { return _EntitiesRebuildEntities_Action(); }));
  indexed("MenuEditDTD", &EditorApp::_MenuEditDTD_Action);
  plain("FileCloseAll", &EditorApp::_FileCloseAll_Action);
  plain("MenuFolderCreator", &EditorApp::_MenuFolderCreator_Action);
  plain("ToolsBatchValidate", &EditorApp::_ToolsBatchValidate_Action);
  plain("MenuClearDTDCache", &EditorApp::_MenuClearDTDCache_Action);
  plain("MenuEditFrontHolder", &EditorApp::_MenuEditFrontHolder_Action);
  plain("ViewSettingsHideComments", &EditorApp::_ViewSettingsHideComments_Action);
  plain("DTDSaveDTDCacheToDisk", &EditorApp::_DTDSaveDTDCacheToDisk_Action);
  plain("HolderToolsNewHolderGroup", &EditorApp::_HolderToolsNewHolderGroup_Action);
  plain("HolderToolsRenameHolderGroup", &EditorApp::_HolderToolsRenameHolderGroup_Action);
  plain("HolderToolsDeleteHolderGroup", &EditorApp::_HolderToolsDeleteHolderGroup_Action);
  AddMenuHandler("WindowsToggleToolBar",
                 std::function<bool()>([] { return _WindowsToggleToolBar_Action(); }));
  plain("fileCheckForUpdates", &EditorApp::_fileCheckForUpdates_Action);
  plain("viewSettingsHideNameSpaces", &EditorApp::_viewSettingsHideNameSpaces_Action);
  AddMenuHandler("WindowsDetatchToolbar",
                 std::function<bool()>([] { return _WindowsDetachToolbar_Action(); }));
  AddMenuHandler("WindowsObjectCounts", std::function<bool()>([] { return _WindowsObjectCounts_Action(); }));
  // The DTD windows' commands come from their own module (the same work as the handlers
  // above that call them).
  ValidationMenuHandlers::AddMenuHandlers(*this);
}

// ---- The handlers ------------------------------------------------------------------------

// A floating window the person types in closes first (the message window, a holder);
// otherwise the front window that is not floating.
Ref<Window> EditorApp::WindowToClose() {
  // The key window is answered only when it floats. Otherwise the answer is the front non-floating
  // window, which may be nil.
  const Ref<Window> key = Window::KeyWindow();
  if (key && key->IsFloating()) return key;
  return FrontNonFloater();
}

Boolean EditorApp::_FileClose_Action() {
  Ref<Window> w = WindowToClose();
  // Every handler answers true: the command counts as handled even when nothing happened.
  if (!w) return true;
  w->Close();
  return true;
}

Boolean EditorApp::_MenuRecentArray_Action(Integer index) {
  // Menu indexes start at 1, so item 3 is RecentFiles[2].
  const Integer at = index - 1;
  // An index out of range, a nil entry, or a file gone from disk gives a beep. An entry whose
  // index is in range is also removed from the list.
  if (at < 0 || at > RecentFiles.Ubound() || !RecentFiles[at] || !RecentFiles[at]->Exists()) {
    Beep();
    if (at >= 0 && at <= RecentFiles.Ubound()) RecentFiles.Remove(at);
    return true;
  }
  const Ref<FileRef> file = RecentFiles[at];
  // A file that exists but fails to open shows the not-found message.
  if (!OpenFileWorked(file, OpenAs::kDocument)) {
    Files::BeepBox(kNotFoundPrefix + file->Name() + kNotFoundSuffix);
    // The list is read again from the recent files preference.
    BuildRecentFiles();
  }
  return true;
}

Boolean EditorApp::_EditShowClipboard_Action() {
  // Using the command again closes the clipboard window it opened, so the item toggles that
  // window.
  AppWindowsHost& host = CurrentAppWindowsHost();
  for (Integer i = 0; i < WindowCount(); ++i) {
    Ref<Window> w = WindowAt(i);
    if (w && host.IsWindowOf(w, "WinClipBoard")) {
      w->Close();
      return true;
    }
  }
  if (Ref<Window> clip = host.MakeWindow("WinClipBoard")) ExpandAndShowWindow(clip);
  return true;
}

Boolean EditorApp::_FileNew_Action() {
  NewDoc();
  return true;
}

Boolean EditorApp::_MenuQuit_Action() {
  TryQuit();
  return true;
}

Boolean EditorApp::_EditPreferences_Action() {
  // Each window command makes the named window through the host and brings it forward; a nil
  // window is ignored.
  if (Ref<Window> w = CurrentAppWindowsHost().MakeWindow("WinPreferences")) ExpandAndShowWindow(w);
  return true;
}

Boolean EditorApp::_FileOpen_Action() {
  OpenXMLDocSelector();
  return true;
}

Boolean EditorApp::_CustomTagArray_Action(Integer index) {
  const Integer at = index - 1;
  // Indexes start at 1, as in the recent list, and an index out of range is ignored. false asks
  // for a holder window, unless the Option key is held.
  if (at >= 0 && at <= CustomTagFiles.Ubound()) OpenFileAsHolder(CustomTagFiles[at], false);
  return true;
}

Boolean EditorApp::_CustomTagsNew_Action() {
  // The holders' host asks for the name, makes the file, rescans and opens it.
  CurrentAppWindowsHost().NewHolder();
  return true;
}

Boolean EditorApp::_TagsShowTagFolder_Action() {
  // The folder is looked up, and made if needed, only when it is not yet known.
  if (!CustomTagFolder) BuildCustomTagFiles();
  Files::ShowFolder(CustomTagFolder);
  return true;
}

Boolean EditorApp::_FileOpenAny_Action() {
  // A nil file goes into OpenFileWorked, which then opens nothing.
  OpenFile(GetOpenFileRef("any"), OpenAs::kDocument);
  return true;
}

Boolean EditorApp::_FileDTDMatching_Action() {
  // The window fills itself from the match table once and comes to the front.
  if (Ref<Window> w = CurrentAppWindowsHost().MakeWindow("WinDTDMatch")) ExpandAndShowWindow(w);
  return true;
}

Boolean EditorApp::_HoldersDTDToHolder_Action() {
  if (Ref<Window> w = CurrentAppWindowsHost().MakeWindow("WinDTDToHolder")) ExpandAndShowWindow(w);
  return true;
}

Boolean EditorApp::_MenuAbout_Action() {
  if (Ref<Window> w = CurrentAppWindowsHost().MakeWindow("WinAbout")) ExpandAndShowWindow(w);
  return true;
}

Boolean EditorApp::_HolderToolsRebuildMenu_Action() {
  BuildCustomTagFiles();
  return true;
}

Boolean EditorApp::_FileShowDTDFolder_Action() { return DtdResolver::FileShowDTDFolder_Action(); }

Boolean EditorApp::_AppleSupport_Action() {
  // The address goes to the desktop's URL opener as one argument, never through a shell.
  ShowURL(String("mailto:") + Settings::SupportAddress);
  return true;
}

Boolean EditorApp::_MenuEditDTD_Action(Integer index) { return DtdResolver::_MenuEditDTD_Action(index); }

Boolean EditorApp::_FileCloseAll_Action() {
  CloseAllWindows();
  return true;
}

Boolean EditorApp::_MenuFolderCreator_Action() {
  MsgBox("Choose a folder containing text files that you want to be Arbolet files.");
  Ref<FileRef> folder = SelectFolder();
  // Nothing happens when no folder is chosen or the chosen item is not a folder.
  if (!folder || !folder->Directory()) return true;
  // Folder items are numbered from 1 to Count.
  for (Integer i = folder->Count(); i >= 1; --i) {
    Ref<FileRef> f = folder->Item(i);
    if (!f || !f->Visible() || f->Directory()) continue;
    // Only visible files of type "TEXT" get the creator, and only when they do not have it
    // already.
    if (f->MacType() == "TEXT" && f->MacCreator() != "Vmko") f->SetMacCreator("Vmko");
  }
  return true;
}

Boolean EditorApp::_ToolsBatchValidate_Action() { return BatchValidateWindow::ToolsBatchValidate_Action(); }

Boolean EditorApp::_MenuClearDTDCache_Action() { return DtdResolver::MenuClearDTDCache_Action(); }

Boolean EditorApp::_MenuEditFrontHolder_Action() {
  AppWindowsHost& host = CurrentAppWindowsHost();
  Ref<Window> holder = FrontHolder();
  if (!holder) return true;
  Ref<FileRef> file = host.HolderFile(holder);
  // The holder closes first, then its file opens again as a document (the true argument). This is
  // skipped when a holder showing the same file is still in front, as happens when the close was
  // refused.
  holder->Close();
  Ref<Window> front = FrontHolder();
  if (file && !(front && Files::FilesAreSame(host.HolderFile(front), file))) {
    OpenFileAsHolder(file, true);
    host.SetOpenedAsHolder(file);
  }
  return true;
}

Boolean EditorApp::_ViewSettingsHideComments_Action() {
  Settings::ViewHideComments = !Settings::ViewHideComments;
  RefreshArbolets();
  RefreshToolBar();
  return true;
}

Boolean EditorApp::_DTDSaveDTDCacheToDisk_Action() { return DtdResolver::DTDSaveDTDCacheToDisk_Action(); }

Boolean EditorApp::_HolderToolsNewHolderGroup_Action() {
  // Each group command goes to the front holder by name; without a front holder nothing happens.
  if (Ref<Window> holder = FrontHolder()) CurrentAppWindowsHost().HolderCommand(holder, "mNewGroup");
  return true;
}

Boolean EditorApp::_HolderToolsRenameHolderGroup_Action() {
  if (Ref<Window> holder = FrontHolder()) CurrentAppWindowsHost().HolderCommand(holder, "mRenameGroup");
  return true;
}

Boolean EditorApp::_HolderToolsDeleteHolderGroup_Action() {
  if (Ref<Window> holder = FrontHolder()) CurrentAppWindowsHost().HolderCommand(holder, "mDeleteGroup");
  return true;
}

Boolean EditorApp::_fileCheckForUpdates_Action() {
  CurrentAppWindowsHost().CheckForUpdates();
  return true;
}

Boolean EditorApp::_viewSettingsHideNameSpaces_Action() {
  Settings::ViewHideNameSpaces = !Settings::ViewHideNameSpaces;
  RefreshArbolets();
  RefreshToolBar();
  return true;
}

// ---- Start-up work -----------------------------------------------------------------------

void EditorApp::OpenMenuVises() {
  ::WindowsMenu(0)->SetVisible(false);
  ::MenuRecentArray(0)->SetVisible(false);
  ::CustomTagArray(0)->SetVisible(false);
  ::MenuEditDTD(0)->SetVisible(false);
  // This flag is false here, so Quit and Preferences stay in the File and Edit menus.
  if (SystemFlags::SystemMenuHoldsQuitAndPrefs) {
    MenuQuit()->SetVisible(false);
    menusepquit()->SetVisible(false);
    menuseprefs()->SetVisible(false);
    EditPreferences()->SetVisible(false);
  }
}

void EditorApp::BuildDTDMatching() {
  // When there is no DTDMatches preference, the resolver builds from nil.
  DtdResolver::BuildDTDMatching(
      PreferenceStore::PrefExists("DTDMatches") ? PreferenceStore::GetPrefXML("DTDMatches") : nullptr);
}

void EditorApp::BuildCustomTagFiles() {
  // The lists are emptied first, so a failure partway through leaves only the files found up to
  // that point.
  CustomTagFiles.Clear();
  CustomTagNames.Clear();
  try {
    // The folder is looked up once and kept in CustomTagFolder.
    if (!CustomTagFolder) CustomTagFolder = AppDataFolders::Item(kHolderFolderName);
    if (!CustomTagFolder) return;
    if (!CustomTagFolder->Exists()) {
      SpecialFolder::MakeFolders(CustomTagFolder);
    } else if (!CustomTagFolder->Directory()) {
      Files::BeepBox(kHolderFolderOccupied);
      return;
    }
    HolderPictures = CustomTagFolder->Child(kHolderPicturesName);
    // The pictures folder is made when it is missing, and set to nil when a file holds its name.
    if (HolderPictures && !HolderPictures->Exists())
      HolderPictures->CreateAsFolder();
    else if (HolderPictures && !HolderPictures->Directory())
      HolderPictures = nullptr;
    const Integer count = CustomTagFolder->Count();
    for (Integer i = 1; i <= count; ++i) {
      Ref<FileRef> f = CustomTagFolder->Item(i);
      if (!f || !f->Exists() || f->Directory()) continue;
      // Only readable holder files are listed; CustomTagNames holds each file's name at the same
      // index.
      if (!HolderFileNames::IsCustomTagFile(f) || !Files::CanReadFile(f)) continue;
      CustomTagFiles.Append(f);
      CustomTagNames.Append(HolderFileNames::ctfFileName(f));
    }
  } catch (const RuntimeException& e) {
    XmlText::XMLMsgException(e, "BuildCustomTagFiles");
  }
}

void EditorApp::BuildRecentFiles() {
  RecentFiles.Clear();
  if (!PreferenceStore::PrefExists("recentfiles")) return;
  MarkupNodeRef list = PreferenceStore::GetPrefXML("recentfiles");
  // Only filepath children count, and a path that no longer resolves is left out.
  for (Integer i = 0; i <= list->UboundChild(); ++i) {
    MarkupNodeRef entry = list->XMLChild(i);
    if (!entry || entry->Name().ToString() != "filepath") continue;
    const String path = PreferenceStore::GetPrefXMLVal(entry);
    if (Ref<FileRef> file = Files::tGetFileFromPath(Tessel(path), false)) RecentFiles.Append(file);
  }
  TrimRecentFiles();
}

void EditorApp::TrimRecentFiles() {
  // A negative maximum counts as 0. Entries are removed from the front, the oldest first: with a
  // maximum of 10 and 12 entries, entries 0 and 1 are removed.
  if (MaxRMenuSize < 0) MaxRMenuSize = 0;
  // Nil entries are removed from back to front, so a removal does not shift the entries still to
  // be checked.
  for (Integer i = RecentFiles.Ubound(); i >= 0; --i)
    if (!RecentFiles[i]) RecentFiles.Remove(i);
  while (RecentFiles.Count() > MaxRMenuSize) RecentFiles.Remove(0);
}

void EditorApp::AddRecentFile(const Ref<FileRef>& file) {
  if (!file || !file->Exists()) return;
  bool listed = false;
  // The loop stops at the first match. A file that is already listed keeps its place and is not
  // moved to the end.
  for (Integer i = RecentFiles.Ubound(); i >= 0 && !listed; --i) listed = IsSameFile(RecentFiles[i], file);
  if (!listed) RecentFiles.Append(file);
  TrimRecentFiles();
}

String EditorApp::RecentMenuTitle(const Ref<FileRef>& file) {
  if (!file) return String();
  const String name = file->Name();
  // An empty name, or one made only of spaces, shows as "Unnamed".
  return HasVisibleText(name) ? name : String("Unnamed");
}

void EditorApp::StartUp() {
  // Values outside 0 to 2 are pulled to the nearest end. 0 opens nothing, 1 shows the open dialog
  // and 2 makes a new document.
  OnStartUp = Numbers::InNumericLimits(0, OnStartUp, 2);
  // A document sent before start-up ended takes precedence over the preference.
  if (OpenedDocOnStartup) {
    const Ref<FileRef> file = OpenedDocOnStartup;
    OpenedDocOnStartup = nullptr;
    OpenFile(file, OpenAs::kDocument);
    return;
  }
  // Files named on the command line open right after start-up: no dialog for them.
  if (!DocumentArguments().empty()) return;
  if (OnStartUp == 1)
    OpenXMLDocSelector();
  else if (OnStartUp == 2)
    NewDoc();
}

void EditorApp::ReOpenCTags() {
  if (!PreferenceStore::PrefExists("openctags")) return;
  MarkupNodeRef list = PreferenceStore::GetPrefXML("openctags");
  // Stored titles are matched to holder names without regard to case. Each title opens at most one
  // file, the last match in the list, because the inner loop stops at the first match found from
  // the end.
  for (Integer i = list->UboundChild(); i >= 0; --i) {
    MarkupNodeRef entry = list->XMLChild(i);
    if (!entry || !entry->Name().Equals(Tessel("ctag"))) continue;
    const Tessel title(PreferenceStore::GetPrefXMLVal(entry));
    for (Integer k = CustomTagFiles.Ubound(); k >= 0; --k) {
      if (Tessel(HolderFileNames::ctfFileName(CustomTagFiles[k])).CompareIgnoringCase(title) != 0) continue;
      OpenFile(CustomTagFiles[k], OpenAs::kHolder);
      break;
    }
  }
}

void EditorApp::BuildRecentMenu() {
  TrimRecentFiles();
  // Last time's items are closed before this pass makes new ones, so the menu holds only this
  // pass's items.
  CloseListMembers(::MenuRecentArray, recentMenuCount_);
  if (RecentFiles.Count() == 0) return;
  FileRecent()->Enable();
  // One item is made per file, in list order; the handler maps item i back to RecentFiles[i-1].
  for (Integer i = 0; i <= RecentFiles.Ubound(); ++i) {
    Ref<MenuItem> entry = MenuListItems::MenuRecentArray::Make();
    entry->SetText(RecentMenuTitle(RecentFiles[i]));
    entry->Enable();
    ++recentMenuCount_;
  }
  ::MenuRecentArray(0)->Enable();
}

void EditorApp::BuildCustomTagMenu() {
  CloseListMembers(::CustomTagArray, customTagMenuCount_);
  // The separator shows only when there is at least one holder file.
  ctagsep()->SetVisible(CustomTagFiles.Count() > 0);
  for (Integer i = 0; i <= CustomTagFiles.Ubound(); ++i) {
    Ref<MenuItem> entry = MenuListItems::CustomTagArray::Make();
    // The file's own name is used when CustomTagNames is shorter than the file list.
    entry->SetText(i <= CustomTagNames.Ubound() ? CustomTagNames[i] : CustomTagFiles[i]->Name());
    entry->Enable();
    ++customTagMenuCount_;
  }
}

void EditorApp::BuildDTDEditMenu() {
  if (menuBar_) DtdResolver::BuildDTDEditMenu(*menuBar_);
}

// ---- Documents and holders -----------------------------------------------------------------

String EditorApp::UntitledTitle() const {
  // A NewDocCount of 0 or 1 gives "untitled", and 3 gives "untitled 3".
  return NewDocCount < 2 ? String("untitled") : "untitled " + Numbers::IntStr(NewDocCount);
}

void EditorApp::NewDoc() {
  // No document is made when there are more windows than kMaxWindowsForNew, or when there is too
  // little memory (200 KB minimum, 350 recommended).
  if (WindowCount() > kMaxWindowsForNew) {
    Files::BeepBox(kTooManyWindows);
    return;
  }
  if (!AskUserFreeMemoryKBProceed(200, 350, "open a new window")) return;
  // The count rises only when a window is actually requested.
  ++NewDocCount;
  CurrentAppWindowsHost().NewDoc();
}

void EditorApp::OpenFile(const Ref<FileRef>& file, OpenAs how) {
  (void)OpenFileWorked(file, how);
}

Ref<Window> EditorApp::WindowShowing(const Ref<FileRef>& file, Boolean& isHolder) {
  AppWindowsHost& host = CurrentAppWindowsHost();
  // A window matches when it holds the same FileRef or a file with the same canonical path.
  const String wanted = CanonicalPath(file);
  // The search runs back to front, and isHolder is reset for each window, so it describes the
  // window that is answered.
  for (Integer i = WindowCount() - 1; i >= 0; --i) {
    Ref<Window> w = WindowAt(i);
    if (!w) continue;
    Ref<FileRef> own;
    isHolder = false;
    if (DocumentWindowRole* document = AppWindowRoles::AsDocumentWindow(w)) {
      own = document->DocumentFile();
    } else if (host.IsWindowOf(w, "WinCustomTags")) {
      own = host.HolderFile(w);
      isHolder = true;
    }
    if (own && (own == file || CanonicalPath(own) == wanted)) return w;
  }
  return nullptr;
}

Boolean EditorApp::OpenFileWorked(const Ref<FileRef>& file, OpenAs how) {
  if (!file || !file->Exists()) return false;
  // A holder window opens only when the file is a holder file and kHolder was asked for; every
  // other case opens a document.
  const Boolean openAsHolder = IsCustomTagFile(file) && how == OpenAs::kHolder;
  // The loop repeats while a holder window shows a file wanted as a document and that window
  // agrees to close. A holder that refuses, like any other window showing the file, is brought
  // forward instead.
  for (;;) {
    Boolean isHolder = false;
    Ref<Window> showing = WindowShowing(file, isHolder);
    if (!showing) break;
    if (isHolder && !openAsHolder) {
      // The holder file is wanted as a document: its holder window gives way.
      if (CouldCloseWin(showing)) continue;
    }
    ExpandAndShowWindow(showing);
    return true;
  }
  // Read permission is checked only when a new window is needed; a window already showing the file
  // is answered without this check.
  if (!Files::CanReadFile(file)) {
    Files::BeepBox("The file ' " + file->Name() + " ' couldn't be read.");
    return false;
  }
  if (!AskUserFreeMemoryKBProceed(200, 350, "open a file")) return false;
  AppWindowsHost& host = CurrentAppWindowsHost();
  // A holder window is made only for a file listed in CustomTagFiles; otherwise the file opens as
  // a document.
  if (openAsHolder)
    for (Integer i = CustomTagFiles.Ubound(); i >= 0; --i)
      if (IsSameFile(CustomTagFiles[i], file)) return host.OpenWindowFor(file, OpenAs::kHolder);
  const Boolean opened = host.OpenWindowFor(file, OpenAs::kDocument);
  // After a document opens, every untitled window that reports FirstUntitled is closed.
  CloseFirstUntitledWindow();
  return opened;
}

void EditorApp::OpenXMLDocSelector() { OpenFile(GetOpenFileRef("Arbolet Document"), OpenAs::kDocument); }

void EditorApp::CloseFirstUntitledWindow() {
  for (Integer i = WindowCount() - 1; i >= 0; --i) {
    // Closing one window may take others with it, so an index past the count is skipped. Every
    // matching window is closed, not only the first.
    if (i >= WindowCount()) continue;
    Ref<Window> w = WindowAt(i);
    DocumentWindowRole* document = AppWindowRoles::AsDocumentWindow(w);
    if (document && document->FirstUntitled()) w->Close();
  }
}

Boolean EditorApp::IsCustomTagFile(const Ref<FileRef>& file) { return HolderFileNames::IsCustomTagFile(file); }

void EditorApp::MakeNewCustomTagWindow(const Ref<FileRef>& file) {
  // Opens without the checks in OpenFileWorked, so no existing window is looked for.
  if (file && file->Exists()) CurrentAppWindowsHost().OpenWindowFor(file, OpenAs::kHolder);
}

void EditorApp::OpenFileAsHolder(const Ref<FileRef>& file, Boolean asDocument) {
  // Holding Option turns a holder open into a document open. A failure beeps and scans the holder
  // folder again.
  if (!OpenFileWorked(file, asDocument || Keyboard::AsyncOptionKey() ? OpenAs::kDocument : OpenAs::kHolder)) {
    Beep();
    BuildCustomTagFiles();
  }
}

Boolean EditorApp::CloseDocumentsAndHolders() {
  // Back to front, so that the front-most document is asked last; an index past the
  // count is passed over, since closing one window may take others with it.
  AppWindowsHost& host = CurrentAppWindowsHost();
  for (Integer i = WindowCount() - 1; i >= 0; --i) {
    if (i >= WindowCount()) continue;
    Ref<Window> w = WindowAt(i);
    if (!w || !(AppWindowRoles::AsDocumentWindow(w) || host.IsWindowOf(w, "WinCustomTags"))) continue;
    // The first refusal stops the loop, and the windows already closed stay closed.
    if (!CouldCloseWin(w)) return false;
  }
  return true;
}

Boolean EditorApp::CloseAllWindows() {
  try {
    if (!CloseDocumentsAndHolders()) return false;
    // Then the other windows that show, front to back. The property viewer and the like
    // hide instead of closing outside a quit: gone from sight, they count as closed. A
    // window that stays in sight refused. Each window is asked once, which bounds the loop.
    std::vector<Window*> asked;
    for (;;) {
      Ref<Window> front;
      // Picks the first visible non-floating window not yet asked; when none is left, Close All
      // has succeeded.
      for (Integer i = 0; i < WindowCount() && !front; ++i) {
        Ref<Window> w = WindowAt(i);
        if (w && !w->IsFloating() && w->Visible() &&
            std::find(asked.begin(), asked.end(), w.Get()) == asked.end())
          front = w;
      }
      if (!front) return true;
      asked.push_back(front.Get());
      // A window that hid itself counts as closed; only a window still visible after being asked
      // stops Close All.
      if (!CouldCloseWin(front) && front->Visible()) return false;
    }
  } catch (const RuntimeException& e) {
    XmlText::XMLMsgException(e, "App.CloseAllWindows");
    return false;
  }
}

void EditorApp::TryQuit() {
  // A quit already in progress is not started again.
  if (tryQuitting_) return;
  tryQuitting_ = true;
  // Every document is asked first; one that the user keeps open cancels the quit before
  // any window has closed, and the others forget the answers they gave.
  auto cancel = [this] {
    // Every document window is told the quit was cancelled, including those that were never asked.
    for (Integer i = 0; i < WindowCount(); ++i)
      if (DocumentWindowRole* document = AppWindowRoles::AsDocumentWindow(WindowAt(i))) document->QuitCancelled();
    tryQuitting_ = false;
  };
  for (Integer i = 0; i < WindowCount(); ++i) {
    DocumentWindowRole* document = AppWindowRoles::AsDocumentWindow(WindowAt(i));
    if (document && !document->ReadyToQuit()) return cancel();
  }
  // The titles of the open holders are taken while the holders are still open.
  WriteOpenTH();
  // The documents and holders close (a holder may still refuse); then the quit closes
  // every other window with the quitting flag (the tool bar, the property viewer and the
  // palettes let themselves go only then), writes the preferences once (Event_Close) and
  // leaves the event loop with status 0.
  if (CloseDocumentsAndHolders() && Quit()) return;
  // A refusing holder or a failed Quit also cancels, but by then the holder titles have already
  // been taken.
  cancel();
}

void EditorApp::WriteOpenTH() { OpenTagHolders = CurrentAppWindowsHost().OpenHolderTitles(); }

Ref<Window> EditorApp::FrontHolder() { return CurrentAppWindowsHost().FrontHolder(); }

// The front-most window a person works in: the tool bar, which carries the menus, comes to
// the front when the menus are used and does not count.
Boolean EditorApp::DTDMatchInFront() {
  // True only when the front non-floating window is the DTD matching window; in that case
  // Event_EnableMenuItems enables nothing.
  const Ref<Window> front = FrontNonFloater();
  return front && CurrentAppWindowsHost().IsWindowOf(front, "WinDTDMatch");
}
