/*
 * Runs the application object. Event_Open does the one-time start-up in a fixed order
 * (preferences, DTD matching, entities, holders, recent files, the start-up choice, reopened
 * holders, the validation service) and then makes sure a document window exists. Menu commands
 * reach the _..._Action methods through the name-to-handler bindings in
 * _ApplicationAddMenuHandlers, while Event_EnableMenuItems enables items and rebuilds the run-time
 * recent, holder, Windows and DTD lists on each pass. Opening goes through AttemptOpenWorked,
 * which brings forward a window already showing the file and otherwise hands the file to the
 * windows host as a document or a holder. RecentFiles, CustomTagFiles and CustomTagNames are
 * shared lists refreshed by the Build methods and read by the menus, and quitting runs through
 * TryQuit, leaving Event_Close to write the preferences.
 */
#include "services/Main.h"

#include <algorithm>
#include <memory>
#include <vector>

#include "services/AppDataFolders.h"
#include "services/AppEditorModuleMedia.h"
#include "services/AppEditorModuleMenus.h"
#include "services/AppEditorModuleMessages.h"
#include "services/AppEditorModulePrefs.h"
#include "services/AppEditorModuleSettings.h"
#include "services/AppEditorModuleValues.h"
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
#include "text/BetterEncodingStuff.h"
#include "text/FolderStuff.h"
#include "validation/AppEditorValidation.h"
#include "validation/EventSocket.h"
#include "validation/GuiCancelKeys.h"
#include "validation/GuiValidationHost.h"
#include "validation/MainDTD.h"
#include "validation/MainDTDEditMenu.h"
#include "validation/ValidationMenuHandlers.h"
#include "validation/WinBatchValidate.h"
#include "xml/XML_Commands.h"
#include "xml/XML_Constants.h"

namespace {

// The registered application: Register sets it, and the destructor clears it only while it still
// points at that object. App() returns it and is null before Register.
Main* gMain = nullptr;

// The not-found message is built as prefix + file name + suffix, e.g. "The file 'a.xml' could not
// be found."
const char* const kNotFoundPrefix = "The file '";
const char* const kNotFoundSuffix = "' could not be found.";
// Names of the holder folder inside the application data folder and of its pictures subfolder.
const char* const kHolderFolderName = "Holders";
const char* const kHolderPicturesName = "HolderPictures";
const char* const kHolderFolderOccupied =
    "Can't create the custom element folder as there is another file occupying it's place. Remove this "
    "file please.";

// The name holds something besides spaces.
bool HasVisibleText(const String& text) { return text.find_first_not_of(' ') != String::npos; }

// Hands each start-up step's name to the optional StartupStep hook; with no hook installed it does
// nothing.
void Step(const char* name) {
  if (Main::StartupStep) Main::StartupStep(name);
}

// Closes the members of a run-time list made last time, highest Index first.
void CloseListMembers(Ref<MenuItem> (*member)(Integer), Integer& count) {
  // Members run from Index count down to 1, so each list's Index 0 member stays. A null member is
  // skipped, and count goes back to 0 so the next Build can count the members it makes.
  for (Integer i = count; i >= 1; --i)
    if (Ref<MenuItem> item = member(i)) item->Close();
  count = 0;
}

}  // namespace

// Optional hook that Step calls with the name of each start-up step.
std::function<void(const char* step)> Main::StartupStep;
// When set, points at a flag that keeps a custom Open File From Selection caption for one
// menu-enabling pass; Event_EnableMenuItems clears the flag afterwards.
Boolean* Main::SelOpenFileCaptionChanged = nullptr;
const char* const Main::kTooManyWindows =
    "You have too many open windows to open a new window. Close some to continue.";

// The validation service of the running program: its host and the event socket.
struct Main::Service {
  // Answers the validation code's questions through lambdas set in Event_Open. The hosts it
  // replaces are kept so that StopService can put them back.
  GuiValidationHost host;
  ValidationHost* previousHost = nullptr;
  EventSocket::EventServer server;
  // Escape or Control-period cancels a long DTD parse.
  GuiCancelKeys cancelKeys;
  DTDKeyboardHost* previousKeys = nullptr;
};

// Any argument that is not empty and does not begin with '-' counts as a document. For example
// "app -x doc.xml" sets documentsHandedOver_, which keeps Event_Open from making an untitled
// window and StartUp from acting on its preference.
Main::Main(int& argc, char** argv) : Application(argc, argv) {
  for (int i = 1; i < argc; ++i)
    if (argv[i] && argv[i][0] != '-' && argv[i][0] != 0) documentsHandedOver_ = true;
}

// The global and the after-message hook are reset only when this object is the registered one, so
// destroying any other Main leaves them alone.
Main::~Main() {
  StopService();
  if (gMain == this) {
    gMain = nullptr;
    FolderStuff::SetAfterMessageHook(nullptr);
  }
}

// Stops the event server before putting back the hosts it replaced, then frees the Service. With
// no service it returns at once, so a second call does nothing.
void Main::StopService() {
  if (!service_) return;
  service_->server.Stop();
  InstallValidationHost(service_->previousHost);
  DTDModule::InstallKeyboardHost(service_->previousKeys);
  delete service_;
  service_ = nullptr;
}

Main* App() { return gMain; }

// Must run before _ApplicationAddMenuHandlers, which throws unless App() is this object.
void Main::Register() {
  gMain = this;
  // After every message box the menus come up to date, the document windows' items held off.
  FolderStuff::SetAfterMessageHook([] { AppEditorModule::DisableMenus(); });
}

// Keeps the bar for BuildDTDEditMenu and hands it to MenuDispatch.
void Main::SetMenuBar(const Ref<Menu>& bar) {
  menuBar_ = bar;
  MenuDispatch::SetMenuBar(bar);
}

// ---- Events ------------------------------------------------------------------------------

void Main::Event_Open() {
  // An exception from any step ends in one message naming Main Open, and the steps after it are
  // skipped. opened_ then stays false, so the next call starts the one-time work again from the
  // top.
  try {
    // The order matters here. The preferences are set up and read before the DTD matches, recent
    // files and start-up choice that read them, and BuildCustomTagFiles lists the holders before
    // ReOpenCTags looks for them.
    if (!opened_) {
      Step("MessageWindowLog");
      // From now on what is logged for the message window shows there.
      AppEditorModule::InstallMessageWindowLog();
      Step("ShippedData");
      (void)NamedPictures::ShippedPicturesLoad();
      Step("BuildDefaultEncodings");
      // Filled once per process, also when start-up runs again.
      if (BetterEncodingStuff::Count() < 0) BuildDefaultEncodings();
      Step("CreateXMLGlobals");
      XML_Constants::CreateXMLGlobals();
      AppEditorModule::kWinderTop = 86;
      Step("SetIsOnOSX");
      AppEditorModule::SetIsOnOSX();
      Step("OpenMenuVises");
      OpenMenuVises();
      Step("InitXMLPrefs");
      AppEditorModule::InitXMLPrefs(kPrefFileName);
      Step("ReadPrefFile");
      ReadPrefFile();
      Step("InitXMLCMM");
      MainDocumentMenu::InitXMLCMM();
      // The Edit DTD entries open their files as documents, as every other place does.
      MainDTD::AttemptOpenWorked = [this](const Ref<FolderItem>& file, Boolean) {
        return AttemptOpenWorked(file, true);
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
      StartUp();
      Step("ReOpenCTags");
      ReOpenCTags();
      Step("ValidationService");
      // Any service left from an earlier run is stopped first, so its hosts are put back and its
      // Service freed before new ones are installed.
      StopService();
      service_ = new Service;
      service_->host.beepYesNo = [](const String& q) { return CurrentAppShellHost().BeepYesNo(q); };
      service_->host.fastDTDParse = [] { return AppEditorModule::FastDTDParse; };
      service_->host.viewIgnoreWhiteSpace = [] { return AppEditorModule::ViewIgnoreWhiteSpace; };
      service_->host.askUserFreeMemory = [](Integer minimum, Integer recommended, const String& action) {
        return AskUserFreeMemoryKBProceed(minimum, recommended, action);
      };
      service_->host.showPreferences = [this] { _EditPreferences_Action(); };
      // Install returns the host it replaces; storing it lets StopService restore it.
      service_->previousHost = InstallValidationHost(&service_->host);
      service_->previousKeys = DTDModule::InstallKeyboardHost(&service_->cancelKeys);
      service_->server.Start();
      Step("WinBar");
      if (Ref<Window> bar = AppWindowRoles::WinBar()) (void)bar;
      Step("WinPropertyViewer");
      if (Ref<Window> viewer = PropertyViewer()) viewer->Hide();
      opened_ = true;
    }
    // Start-up ends with a document window: an untitled one when none is open (whatever
    // the start-up preference did before). Documents named on the command line open next,
    // so none is made for them.
    if (!FindWinXHTMLEditor() && !documentsHandedOver_) {
      Step("NewDoc");
      NewDoc();
      if (AppWindowsHost::MakeQuitTimer) lol = AppWindowsHost::MakeQuitTimer();
    }
    MenuDispatch::UpdateMenus();
  } catch (const RuntimeException& e) {
    XML_Commands::XMLMsgException(e, "Main Open");
  }
}

// Writes the holder titles unless TryQuit already did, writes the preferences, and disposes the
// contextual menu.
void Main::Event_Close() {
  try {
    // Every window has closed by now. TryQuit kept the holder titles before it closed
    // them; the preferences are written once, here.
    if (!tryQuitting_) WriteOpenTH();
    WritePrefs();
    if (AppEditorModule::XCMM) {
      AppEditorModule::XCMM->Dispose();
      AppEditorModule::XCMM = nullptr;
    }
  } catch (const RuntimeException& e) {
    AppEditorModule::MsgExType(e, "App.Close event.");
  }
  // Outside the try, so the service stops even after an exception above.
  StopService();
}

// Until start-up has finished, the file is only stored for StartUp to open. A later request in
// that time replaces it, so only the last one is kept.
void Main::Event_OpenDocument(const String& path) {
  Ref<FolderItem> file = New<FolderItem>(path);
  if (!opened_) {
    OpenedDocOnStartup = file;
    return;
  }
  // A name typed on the command line may be wrong: say so rather than stay silent.
  if (!file->Exists()) {
    FolderStuff::BeepBox(kNotFoundPrefix + file->Name() + kNotFoundSuffix);
    return;
  }
  AttemptOpen(file, true);
}

// The first NewDocument event only sets the flag and makes no window; each later one makes an
// untitled document.
void Main::Event_NewDocument() {
  if (notFirstNewDoc_) NewDoc();
  notFirstNewDoc_ = true;
}

void Main::SetActivated(Boolean active) {
  // The bar is made at start-up; coming to the front only shows it.
  if (!active || !opened_ || !HasWinBar()) return;
  if (ToolBarWindowRole* bar = AppWindowRoles::AsToolBar(AppWindowRoles::WinBar())) bar->BarShow();
}

// The project's version, as the build states it.
Double Main::Version() { return ARBOLET_VERSION; }

// On exactly while some window is an ObjectCountWindow; the windows are checked again on every
// call.
Boolean Main::DebugModeOn() {
  AppWindowsHost& host = CurrentAppWindowsHost();
  for (Integer i = 0; i < WindowCount(); ++i)
    if (host.IsWindowOf(WindowAt(i), "ObjectCountWindow")) return true;
  return false;
}

// Queues the path and arms a single timer with period 0, made on first use. Each call sets single
// mode again, so paths queued together open in one firing. The action copies and clears the queue
// before opening, so paths queued during the opening wait for the next firing.
void Main::OpenDocumentLater(const String& path) {
  pendingDocuments_.Append(path);
  if (!openLater_) {
    openLater_ = New<Timer>();
    openLater_->SetPeriod(0);
    openLater_->onAction = [this] {
      const Array<String> paths = pendingDocuments_;
      pendingDocuments_.Clear();
      for (Integer i = 0; i <= paths.Ubound(); ++i) Event_OpenDocument(paths[i]);
    };
  }
  openLater_->SetMode(Timer::kModeSingle);
}

// Nothing below runs while quitting or while the DTD match window is in front. Otherwise the
// method enables the items that need no document and rebuilds the run-time Windows, recent, holder
// and DTD lists.
void Main::Event_EnableMenuItems() {
  if (IsQuitting() || DTDMatchInFront()) return;
  // Windows in sight only: the property viewer and other windows kept hidden close nothing.
  if (FrontNonFloater()) {
    FileClose()->Enable();
    FileCloseAll()->Enable();
  } else if (WindowToClose()) {
    FileClose()->Enable();
  }
  EditShowClipboard()->Enable();
  if (HasWinBar()) {
    const Ref<Window> bar = AppWindowRoles::WinBar();
    if (ToolBarWindowRole* role = AppWindowRoles::AsToolBar(bar)) {
      // Detach is enabled only while the bar is visible, and its caption follows the bar's
      // detached state.
      WindowsDetatchToolbar()->SetEnabled(bar->Visible());
      WindowsDetatchToolbar()->SetText(role->Detatched() ? "Attach Toolbar To Menu" : "Detach Toolbar");
    }
  }
  // Giving files a creator code is a service of the Mac's file system: left disabled.
  ToolsBatchValidate()->Enable();
  if (AppEditorModule::DTDCache) MenuClearDTDCache()->Enable();
  if (MainDTD::CanCacheDTD()) DTDSaveDTDCacheToDisk()->Enable();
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
  // A null flag pointer or a false flag restores the default caption. A true flag leaves the
  // custom caption and is cleared below, so it lasts one pass.
  if (!SelOpenFileCaptionChanged || !*SelOpenFileCaptionChanged)
    MenuSelOpenFile()->SetText("Open File From Selection");
  if (SelOpenFileCaptionChanged) *SelOpenFileCaptionChanged = false;
  EditPreferences()->Enable();
  // Holder items are enabled only while a holder window is in front; the host enables that
  // holder's own items.
  if (Ref<Window> holder = FrontHolder()) {
    MenuEditFrontHolder()->Enable();
    HoldersEdit()->Enable();
    CurrentAppWindowsHost().EnableHolderMenus(holder);
  }
  WindowsToggleToolBar()->Enable();
  if (Ref<MenuItem> counts = MenuBar()->Lookup("WindowsObjectCounts")) counts->Enable();
  AppleSupport()->Enable();
  MenuAbout()->Enable();
  BuildWindowsMenu();
  BuildRecentMenu();
  BuildCustomTagMenu();
  BuildDTDEditMenu();
}

// ---- Binding the handlers ----------------------------------------------------------------

void Main::_ApplicationAddMenuHandlers() {
  // App() must be this object, which Register ensures.
  if (App() != this) throw NilObjectException("_ApplicationAddMenuHandlers");
  // plain binds a member handler that takes no argument. indexed binds one that gets the member's
  // index in a run-time list (recent files, holders, DTD edit entries).
  auto plain = [this](const char* name, Boolean (Main::*handler)()) {
    AddMenuHandler(name, std::function<bool()>([this, handler] { return (this->*handler)(); }));
  };
  auto indexed = [this](const char* name, Boolean (Main::*handler)(Integer)) {
    AddMenuHandler(name,
                   MenuHandlerTarget::Handler([this, handler](Integer i) { return (this->*handler)(i); }));
  };
  plain("FileClose", &Main::_FileClose_Action);
  indexed("MenuRecentArray", &Main::_MenuRecentArray_Action);
  AddMenuHandler("WindowsMenu", MenuHandlerTarget::Handler([](Integer i) { return _WindowsMenu_Action(i); }));
  plain("EditShowClipboard", &Main::_EditShowClipboard_Action);
  plain("FileNew", &Main::_FileNew_Action);
  plain("MenuQuit", &Main::_MenuQuit_Action);
  plain("EditPreferences", &Main::_EditPreferences_Action);
  plain("FileOpen", &Main::_FileOpen_Action);
  indexed("CustomTagArray", &Main::_CustomTagArray_Action);
  plain("CustomTagsNew", &Main::_CustomTagsNew_Action);
  plain("TagsShowTagFolder", &Main::_TagsShowTagFolder_Action);
  plain("FileOpenAny", &Main::_FileOpenAny_Action);
  plain("FileDTDMatching", &Main::_FileDTDMatching_Action);
  plain("HoldersDTDToHolder", &Main::_HoldersDTDToHolder_Action);
  plain("MenuAbout", &Main::_MenuAbout_Action);
  plain("HolderToolsRebuildMenu", &Main::_HolderToolsRebuildMenu_Action);
  plain("FileShowDTDFolder", &Main::_FileShowDTDFolder_Action);
  plain("AppleSupport", &Main::_AppleSupport_Action);
  // No item of the menu bar bears these two names: the commands are there for a caller
  // that asks for them by name.
  AddMenuHandler("FileShowEntitiesFolder",
                 std::function<bool()>([] { return _FileShowEntitiesFolder_Action(); }));
  AddMenuHandler("EntitiesRebuildEntities",
                 std::function<bool()>([] { return _EntitiesRebuildEntities_Action(); }));
  indexed("MenuEditDTD", &Main::_MenuEditDTD_Action);
  plain("FileCloseAll", &Main::_FileCloseAll_Action);
  plain("MenuFolderCreator", &Main::_MenuFolderCreator_Action);
  plain("ToolsBatchValidate", &Main::_ToolsBatchValidate_Action);
  plain("MenuClearDTDCache", &Main::_MenuClearDTDCache_Action);
  plain("MenuEditFrontHolder", &Main::_MenuEditFrontHolder_Action);
  plain("ViewSettingsHideComments", &Main::_ViewSettingsHideComments_Action);
  plain("DTDSaveDTDCacheToDisk", &Main::_DTDSaveDTDCacheToDisk_Action);
  plain("HolderToolsNewHolderGroup", &Main::_HolderToolsNewHolderGroup_Action);
  plain("HolderToolsRenameHolderGroup", &Main::_HolderToolsRenameHolderGroup_Action);
  plain("HolderToolsDeleteHolderGroup", &Main::_HolderToolsDeleteHolderGroup_Action);
  AddMenuHandler("WindowsToggleToolBar",
                 std::function<bool()>([] { return _WindowsToggleToolBar_Action(); }));
  plain("fileCheckForUpdates", &Main::_fileCheckForUpdates_Action);
  plain("viewSettingsHideNameSpaces", &Main::_viewSettingsHideNameSpaces_Action);
  AddMenuHandler("WindowsDetatchToolbar",
                 std::function<bool()>([] { return _WindowsDetatchToolbar_Action(); }));
  AddMenuHandler("WindowsObjectCounts", std::function<bool()>([] { return _WindowsObjectCounts_Action(); }));
  // The DTD windows' commands come from their own module (the same work as the handlers
  // above that call them).
  ValidationMenuHandlers::AddMenuHandlers(*this);
}

// ---- The handlers ------------------------------------------------------------------------

// A floating window the person types in closes first (the message window, a holder);
// otherwise the front window that is not floating.
Ref<Window> Main::WindowToClose() {
  const Ref<Window> key = Window::KeyWindow();
  if (key && key->IsFloating()) return key;
  return FrontNonFloater();
}

// A document window is told that the menu closes it before Close is called. With no window to
// close it still answers true, as each handler here does.
Boolean Main::_FileClose_Action() {
  Ref<Window> w = WindowToClose();
  if (!w) return true;
  if (DocumentWindowRole* document = AppWindowRoles::AsDocumentWindow(w)) document->SetClosingByMenu();
  w->Close();
  return true;
}

// The index is 1-based, e.g. index 1 opens RecentFiles[0]. A null or vanished file beeps and is
// removed from the list. A file that fails to open brings a message, and the list is rebuilt from
// the recentfiles preference.
Boolean Main::_MenuRecentArray_Action(Integer index) {
  const Integer at = index - 1;
  if (at < 0 || at > RecentFiles.Ubound() || !RecentFiles[at] || !RecentFiles[at]->Exists()) {
    Beep();
    if (at >= 0 && at <= RecentFiles.Ubound()) RecentFiles.Remove(at);
    return true;
  }
  const Ref<FolderItem> file = RecentFiles[at];
  if (!AttemptOpenWorked(file, true)) {
    FolderStuff::BeepBox(kNotFoundPrefix + file->Name() + kNotFoundSuffix);
    BuildRecentFiles();
  }
  return true;
}

// Toggles the clipboard window: it closes the first one found, otherwise it makes and shows a new
// one.
Boolean Main::_EditShowClipboard_Action() {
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

Boolean Main::_FileNew_Action() {
  NewDoc();
  return true;
}

Boolean Main::_MenuQuit_Action() {
  TryQuit();
  return true;
}

Boolean Main::_EditPreferences_Action() {
  if (Ref<Window> w = CurrentAppWindowsHost().MakeWindow("WinPreferences")) ExpandAndShowWindow(w);
  return true;
}

Boolean Main::_FileOpen_Action() {
  OpenXMLDocSelector();
  return true;
}

// 1-based index into CustomTagFiles; an index out of range does nothing. The file opens as a
// holder unless the Option key is down.
Boolean Main::_CustomTagArray_Action(Integer index) {
  const Integer at = index - 1;
  if (at >= 0 && at <= CustomTagFiles.Ubound()) OpenFileAsHolder(CustomTagFiles[at], false);
  return true;
}

Boolean Main::_CustomTagsNew_Action() {
  // The holders' host asks for the name, makes the file, rescans and opens it.
  CurrentAppWindowsHost().NewHolder();
  return true;
}

// Lists the holders first when the folder is not yet known, since BuildCustomTagFiles is what sets
// CustomTagFolder.
Boolean Main::_TagsShowTagFolder_Action() {
  if (!CustomTagFolder) BuildCustomTagFiles();
  FolderStuff::ShowFolder(CustomTagFolder);
  return true;
}

Boolean Main::_FileOpenAny_Action() {
  // A null result is turned down by AttemptOpenWorked without a message.
  AttemptOpen(GetOpenFolderItem("any"), true);
  return true;
}

Boolean Main::_FileDTDMatching_Action() {
  // The window fills itself from the match table once and comes to the front.
  if (Ref<Window> w = CurrentAppWindowsHost().MakeWindow("WinDTDMatch")) ExpandAndShowWindow(w);
  return true;
}

Boolean Main::_HoldersDTDToHolder_Action() {
  if (Ref<Window> w = CurrentAppWindowsHost().MakeWindow("WinDTDToHolder")) ExpandAndShowWindow(w);
  return true;
}

Boolean Main::_MenuAbout_Action() {
  if (Ref<Window> w = CurrentAppWindowsHost().MakeWindow("WinAbout")) ExpandAndShowWindow(w);
  return true;
}

Boolean Main::_HolderToolsRebuildMenu_Action() {
  BuildCustomTagFiles();
  return true;
}

Boolean Main::_FileShowDTDFolder_Action() { return MainDTD::FileShowDTDFolder_Action(); }

Boolean Main::_AppleSupport_Action() {
  // The address goes to the desktop's URL opener as one argument, never through a shell.
  ShowURL(String("mailto:") + AppEditorModule::SupportAddress);
  return true;
}

Boolean Main::_MenuEditDTD_Action(Integer index) { return MainDTD::_MenuEditDTD_Action(index); }

Boolean Main::_FileCloseAll_Action() {
  CloseAllWindows();
  return true;
}

// Only the folder's own items are visited, last to first. Each visible file that is not a folder
// and has type TEXT gets the creator Vmko, unless it already has it.
Boolean Main::_MenuFolderCreator_Action() {
  MsgBox("Choose a folder containing text files that you want to be Arbolet files.");
  Ref<FolderItem> folder = SelectFolder();
  if (!folder || !folder->Directory()) return true;
  for (Integer i = folder->Count(); i >= 1; --i) {
    Ref<FolderItem> f = folder->Item(i);
    if (!f || !f->Visible() || f->Directory()) continue;
    if (f->MacType() == "TEXT" && f->MacCreator() != "Vmko") f->SetMacCreator("Vmko");
  }
  return true;
}

Boolean Main::_ToolsBatchValidate_Action() { return WinBatchValidate::ToolsBatchValidate_Action(); }

Boolean Main::_MenuClearDTDCache_Action() { return MainDTD::MenuClearDTDCache_Action(); }

// The holder window is closed. Only if no front holder still shows the same file (that is, the
// close was not refused) is the file opened as a document and recorded with SetOpenedAsHolder.
Boolean Main::_MenuEditFrontHolder_Action() {
  AppWindowsHost& host = CurrentAppWindowsHost();
  Ref<Window> holder = FrontHolder();
  if (!holder) return true;
  Ref<FolderItem> file = host.HolderFile(holder);
  holder->Close();
  Ref<Window> front = FrontHolder();
  if (file && !(front && FolderStuff::FilesAreSame(host.HolderFile(front), file))) {
    OpenFileAsHolder(file, true);
    host.SetOpenedAsHolder(file);
  }
  return true;
}

// Toggles the global flag, then redraws the document views and the tool bar to match.
Boolean Main::_ViewSettingsHideComments_Action() {
  AppEditorModule::ViewHideComments = !AppEditorModule::ViewHideComments;
  RefreshArbolets();
  RefreshToolBar();
  return true;
}

Boolean Main::_DTDSaveDTDCacheToDisk_Action() { return MainDTD::DTDSaveDTDCacheToDisk_Action(); }

Boolean Main::_HolderToolsNewHolderGroup_Action() {
  if (Ref<Window> holder = FrontHolder()) CurrentAppWindowsHost().HolderCommand(holder, "mNewGroup");
  return true;
}

Boolean Main::_HolderToolsRenameHolderGroup_Action() {
  if (Ref<Window> holder = FrontHolder()) CurrentAppWindowsHost().HolderCommand(holder, "mRenameGroup");
  return true;
}

Boolean Main::_HolderToolsDeleteHolderGroup_Action() {
  if (Ref<Window> holder = FrontHolder()) CurrentAppWindowsHost().HolderCommand(holder, "mDeleteGroup");
  return true;
}

Boolean Main::_fileCheckForUpdates_Action() {
  CurrentAppWindowsHost().CheckForUpdates();
  return true;
}

Boolean Main::_viewSettingsHideNameSpaces_Action() {
  AppEditorModule::ViewHideNameSpaces = !AppEditorModule::ViewHideNameSpaces;
  RefreshArbolets();
  RefreshToolBar();
  return true;
}

// ---- Start-up work -----------------------------------------------------------------------

void Main::OpenMenuVises() {
  ::WindowsMenu(0)->SetVisible(false);
  ::MenuRecentArray(0)->SetVisible(false);
  ::CustomTagArray(0)->SetVisible(false);
  ::MenuEditDTD(0)->SetVisible(false);
  // The Index 0 member of each run-time list is hidden above, so only the members made by the
  // Build methods show. Where the system menu carries Quit and Preferences, the application's own
  // items and their separators are hidden too.
  if (AppEditorModule::SystemMenuHoldsQuitAndPrefs) {
    MenuQuit()->SetVisible(false);
    menusepquit()->SetVisible(false);
    menuseprefs()->SetVisible(false);
    EditPreferences()->SetVisible(false);
  }
}

// Passes the saved DTDMatches preference, or null when there is none.
void Main::BuildDTDMatching() {
  MainDTD::BuildDTDMatching(
      AppEditorModule::PrefExists("DTDMatches") ? AppEditorModule::GetPrefXML("DTDMatches") : nullptr);
}

// Both lists are cleared first, so a failure leaves them empty; CustomTagNames[i] is the shown
// name of CustomTagFiles[i]. A missing folder is made. A file in the folder's place brings a
// message, and no holders are listed.
void Main::BuildCustomTagFiles() {
  CustomTagFiles.Clear();
  CustomTagNames.Clear();
  try {
    if (!CustomTagFolder) CustomTagFolder = AppDataFolders::Item(kHolderFolderName);
    if (!CustomTagFolder) return;
    if (!CustomTagFolder->Exists()) {
      SpecialFolder::MakeFolders(CustomTagFolder);
    } else if (!CustomTagFolder->Directory()) {
      FolderStuff::BeepBox(kHolderFolderOccupied);
      return;
    }
    // A file in the pictures folder's place leaves HolderPictures null rather than stopping the
    // scan.
    HolderPictures = CustomTagFolder->Child(kHolderPicturesName);
    if (HolderPictures && !HolderPictures->Exists())
      HolderPictures->CreateAsFolder();
    else if (HolderPictures && !HolderPictures->Directory())
      HolderPictures = nullptr;
    const Integer count = CustomTagFolder->Count();
    // Items are 1-based. Subfolders, unreadable files and names not ending in .ctg are skipped.
    for (Integer i = 1; i <= count; ++i) {
      Ref<FolderItem> f = CustomTagFolder->Item(i);
      if (!f || !f->Exists() || f->Directory()) continue;
      if (!HolderFileNames::IsCustomTagFile(f) || !FolderStuff::CanReadFile(f)) continue;
      CustomTagFiles.Append(f);
      CustomTagNames.Append(HolderFileNames::ctfFileName(f));
    }
  } catch (const RuntimeException& e) {
    XML_Commands::XMLMsgException(e, "BuildCustomTagFiles");
  }
}

// Each filepath child of the recentfiles preference whose path resolves becomes a file, in saved
// order; the others are skipped, then the list is trimmed.
void Main::BuildRecentFiles() {
  RecentFiles.Clear();
  if (!AppEditorModule::PrefExists("recentfiles")) return;
  XML_ElementRef list = AppEditorModule::GetPrefXML("recentfiles");
  for (Integer i = 0; i <= list->UboundChild(); ++i) {
    XML_ElementRef entry = list->XMLChild(i);
    if (!entry || entry->Name().ToString() != "filepath") continue;
    const String path = AppEditorModule::GetPrefXMLVal(entry);
    if (Ref<FolderItem> file = FolderStuff::tGetFileFromPath(Tessel(path), false)) RecentFiles.Append(file);
  }
  TrimRecentFiles();
}

// A negative limit counts as 0. Null entries go first, then the oldest entries at the front: with
// MaxRMenuSize 3 and five files, index 0 is removed twice, keeping the last three.
void Main::TrimRecentFiles() {
  if (MaxRMenuSize < 0) MaxRMenuSize = 0;
  for (Integer i = RecentFiles.Ubound(); i >= 0; --i)
    if (!RecentFiles[i]) RecentFiles.Remove(i);
  while (RecentFiles.Count() > MaxRMenuSize) RecentFiles.Remove(0);
}

// A file already listed keeps its place. A new one goes to the end, which trimming keeps longest.
void Main::AddRecentFile(const Ref<FolderItem>& file) {
  if (!file || !file->Exists()) return;
  bool listed = false;
  for (Integer i = RecentFiles.Ubound(); i >= 0 && !listed; --i) listed = IsSameFile(RecentFiles[i], file);
  if (!listed) RecentFiles.Append(file);
  TrimRecentFiles();
}

// Empty or all-space names, e.g. "   ", show as Unnamed.
String Main::RecentMenuTitle(const Ref<FolderItem>& file) {
  if (!file) return String();
  const String name = file->Name();
  return HasVisibleText(name) ? name : String("Unnamed");
}

// OnStartUp is limited by InNumericLimits with 0 and 2. A value of 1 shows the open dialog, 2
// makes a new document, and any other value does nothing. A document stored before start-up
// finished takes precedence over both and is cleared so that it opens once.
void Main::StartUp() {
  OnStartUp = AppEditorModule::InNumericLimits(0, OnStartUp, 2);
  if (OpenedDocOnStartup) {
    const Ref<FolderItem> file = OpenedDocOnStartup;
    OpenedDocOnStartup = nullptr;
    AttemptOpen(file, true);
    return;
  }
  // Files named on the command line open right after start-up: no dialog for them.
  if (documentsHandedOver_) return;
  if (OnStartUp == 1)
    OpenXMLDocSelector();
  else if (OnStartUp == 2)
    NewDoc();
}

// Saved ctag titles are walked from the last entry. Each title is matched against the shown names
// of the listed holders, from the end, and the first match opens as a holder. A title with no
// holder file is passed over.
void Main::ReOpenCTags() {
  if (!AppEditorModule::PrefExists("openctags")) return;
  XML_ElementRef list = AppEditorModule::GetPrefXML("openctags");
  for (Integer i = list->UboundChild(); i >= 0; --i) {
    XML_ElementRef entry = list->XMLChild(i);
    if (!entry || !entry->Name().Equals(Tessel("ctag"))) continue;
    const Tessel title(AppEditorModule::GetPrefXMLVal(entry));
    for (Integer k = CustomTagFiles.Ubound(); k >= 0; --k) {
      if (Tessel(HolderFileNames::ctfFileName(CustomTagFiles[k])).Operator_Compare(title) != 0) continue;
      AttemptOpen(CustomTagFiles[k], false);
      break;
    }
  }
}

// Trims first, so the menu never holds more than MaxRMenuSize entries. recentMenuCount_ counts the
// members made so that the next pass can close them, and the Recent item is enabled only when
// there are files.
void Main::BuildRecentMenu() {
  TrimRecentFiles();
  CloseListMembers(::MenuRecentArray, recentMenuCount_);
  if (RecentFiles.Count() == 0) return;
  FileRecent()->Enable();
  for (Integer i = 0; i <= RecentFiles.Ubound(); ++i) {
    Ref<MenuItem> entry = MenuListItems::MenuRecentArray::Make();
    entry->SetText(RecentMenuTitle(RecentFiles[i]));
    entry->Enable();
    ++recentMenuCount_;
  }
  ::MenuRecentArray(0)->Enable();
}

// Falls back to the file name when CustomTagNames is shorter than CustomTagFiles. The separator
// shows only when there is at least one holder.
void Main::BuildCustomTagMenu() {
  CloseListMembers(::CustomTagArray, customTagMenuCount_);
  ctagsep()->SetVisible(CustomTagFiles.Count() > 0);
  for (Integer i = 0; i <= CustomTagFiles.Ubound(); ++i) {
    Ref<MenuItem> entry = MenuListItems::CustomTagArray::Make();
    entry->SetText(i <= CustomTagNames.Ubound() ? CustomTagNames[i] : CustomTagFiles[i]->Name());
    entry->Enable();
    ++customTagMenuCount_;
  }
}

void Main::BuildDTDEditMenu() {
  if (menuBar_) MainDTD::BuildDTDEditMenu(*menuBar_);
}

// ---- Documents and holders -----------------------------------------------------------------

String Main::UntitledTitle() const {
  // A count of 0 or 1 gives "untitled" and 3 gives "untitled 3".
  return NewDocCount < 2 ? String("untitled") : "untitled " + AppEditorModule::IntStr(NewDocCount);
}

void Main::NewDoc() {
  // Beyond kMaxWindowsForNew windows no document is made. The memory check passes 200 as the
  // minimum and 350 as the recommended amount, and NewDocCount grows before the host makes the
  // window.
  if (WindowCount() > kMaxWindowsForNew) {
    FolderStuff::BeepBox(kTooManyWindows);
    return;
  }
  if (!AskUserFreeMemoryKBProceed(200, 350, "open a new window")) return;
  ++NewDocCount;
  CurrentAppWindowsHost().NewDoc();
}

void Main::AttemptOpen(const Ref<FolderItem>& file, Boolean asDocument) {
  (void)AttemptOpenWorked(file, asDocument);
}

// Searches from the last window index down and returns the first document or holder window whose
// file is the same object or has the same canonical path. isHolder tells which kind it is and has
// meaning only when a window is returned.
Ref<Window> Main::WindowShowing(const Ref<FolderItem>& file, Boolean& isHolder) {
  AppWindowsHost& host = CurrentAppWindowsHost();
  const String wanted = CanonicalPath(file);
  for (Integer i = WindowCount() - 1; i >= 0; --i) {
    Ref<Window> w = WindowAt(i);
    if (!w) continue;
    Ref<FolderItem> own;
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

// Null or missing files give false. With asDocument false, a .ctg file is meant as a holder. A
// window already showing the file comes forward. A holder window showing a file wanted as a
// document is closed instead and the search repeats; if that holder refuses to close, it is shown.
Boolean Main::AttemptOpenWorked(const Ref<FolderItem>& file, Boolean asDocument) {
  if (!file || !file->Exists()) return false;
  const Boolean openAsHolder = IsCustomTagFile(file) && !asDocument;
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
  if (!FolderStuff::CanReadFile(file)) {
    FolderStuff::BeepBox("The file ' " + file->Name() + " ' couldn't be read.");
    return false;
  }
  if (!AskUserFreeMemoryKBProceed(200, 350, "open a file")) return false;
  AppWindowsHost& host = CurrentAppWindowsHost();
  // A holder file opens as a holder only when it is among the listed holders; otherwise it opens
  // as a document. CloseFirstUntitledWindow then runs whatever the result.
  if (openAsHolder)
    for (Integer i = CustomTagFiles.Ubound(); i >= 0; --i)
      if (IsSameFile(CustomTagFiles[i], file)) return host.AttemptOpenWorked(file, true);
  const Boolean opened = host.AttemptOpenWorked(file, false);
  CloseFirstUntitledWindow();
  return opened;
}

void Main::OpenXMLDocSelector() { AttemptOpen(GetOpenFolderItem("Arbolet Document"), true); }

// Walks window indices from the end, passing over indices that closing has moved past the count.
// Each document window that reports FirstUntitled is closed, and the loop yields between windows.
void Main::CloseFirstUntitledWindow() {
  for (Integer i = WindowCount() - 1; i >= 0; --i) {
    if (i >= WindowCount()) continue;
    Ref<Window> w = WindowAt(i);
    DocumentWindowRole* document = AppWindowRoles::AsDocumentWindow(w);
    if (document && document->FirstUntitled()) w->Close();
    YieldToBackground();
  }
}

Boolean Main::IsCustomTagFile(const Ref<FolderItem>& file) { return HolderFileNames::IsCustomTagFile(file); }

// Opens an existing file as a holder through the host, without the checks that AttemptOpenWorked
// makes.
void Main::MakeNewCustomTagWindow(const Ref<FolderItem>& file) {
  if (file && file->Exists()) CurrentAppWindowsHost().AttemptOpenWorked(file, true);
}

// Holding the Option key turns a holder open into a document open. On failure it beeps and rescans
// the holder folder, so the menu drops files that are gone.
void Main::OpenFileAsHolder(const Ref<FolderItem>& file, Boolean asDocument) {
  if (!AttemptOpenWorked(file, asDocument || Keyboard::AsyncOptionKey())) {
    Beep();
    BuildCustomTagFiles();
  }
}

// Returns false at the first refusal; the windows closed before it stay closed.
Boolean Main::CloseDocumentsAndHolders() {
  // Back to front, so that the front-most document is asked last; an index past the
  // count is passed over, since closing one window may take others with it.
  AppWindowsHost& host = CurrentAppWindowsHost();
  for (Integer i = WindowCount() - 1; i >= 0; --i) {
    if (i >= WindowCount()) continue;
    Ref<Window> w = WindowAt(i);
    if (!w || !(AppWindowRoles::AsDocumentWindow(w) || host.IsWindowOf(w, "WinCustomTags"))) continue;
    if (!CouldCloseWin(w)) return false;
  }
  return true;
}

// Floating windows are never asked.
Boolean Main::CloseAllWindows() {
  try {
    if (!CloseDocumentsAndHolders()) return false;
    // Then the other windows that show, front to back. The property viewer and the like
    // hide instead of closing outside a quit: gone from sight, they count as closed. A
    // window that stays in sight refused. Each window is asked once, which bounds the loop.
    std::vector<Window*> asked;
    for (;;) {
      Ref<Window> front;
      for (Integer i = 0; i < WindowCount() && !front; ++i) {
        Ref<Window> w = WindowAt(i);
        if (w && !w->IsFloating() && w->Visible() &&
            std::find(asked.begin(), asked.end(), w.Get()) == asked.end())
          front = w;
      }
      if (!front) return true;
      // The window is recorded before it is asked, so one that hides or stays is not asked again.
      asked.push_back(front.Get());
      if (!CouldCloseWin(front) && front->Visible()) return false;
    }
  } catch (const RuntimeException& e) {
    XML_Commands::XMLMsgException(e, "App.CloseAllWindows");
    return false;
  }
}

// The flag stops a second quit from starting while one is under way, and tells Event_Close that
// the holder titles are already written.
void Main::TryQuit() {
  if (tryQuitting_) return;
  tryQuitting_ = true;
  // Every document is asked first; one that the user keeps open cancels the quit before
  // any window has closed, and the others forget the answers they gave.
  auto cancel = [this] {
    for (Integer i = 0; i < WindowCount(); ++i)
      if (DocumentWindowRole* document = AppWindowRoles::AsDocumentWindow(WindowAt(i))) document->QuitCancelled();
    tryQuitting_ = false;
  };
  for (Integer i = 0; i < WindowCount(); ++i) {
    DocumentWindowRole* document = AppWindowRoles::AsDocumentWindow(WindowAt(i));
    if (document && !document->ReadyToQuit()) return cancel();
  }
  // Holder titles are recorded while the holders are still open.
  WriteOpenTH();
  // The documents and holders close (a holder may still refuse); then the quit closes
  // every other window with the quitting flag (the tool bar, the property viewer and the
  // palettes let themselves go only then), writes the preferences once (Event_Close) and
  // leaves the event loop with status 0.
  if (CloseDocumentsAndHolders() && Quit()) return;
  // Either a holder refused or Quit returned false. Every document forgets its answer, and
  // quitting may start again.
  cancel();
}

// Stores the titles of the open holders in OpenTagHolders.
void Main::WriteOpenTH() { OpenTagHolders = CurrentAppWindowsHost().OpenHolderTitles(); }

Ref<Window> Main::FrontHolder() { return CurrentAppWindowsHost().FrontHolder(); }

// The front-most window a person works in: the tool bar, which carries the menus, comes to
// the front when the menus are used and does not count.
Boolean Main::DTDMatchInFront() {
  // True when the front non-floating window is the DTD match window.
  const Ref<Window> front = FrontNonFloater();
  return front && CurrentAppWindowsHost().IsWindowOf(front, "WinDTDMatch");
}
