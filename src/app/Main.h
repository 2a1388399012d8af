// The application object: the one instance of Main, made at start-up and reached through
// App(). It carries the menu bar, answers the application's own menu commands (bound to
// the items' names when the program starts), runs the program's initialisation when the
// event loop opens, enables its items before a menu shows, and keeps the run-time lists of
// the menu bar (windows, recent files, holder files, entries of the DTDs folder).
// Windows that other parts of the program define are reached through AppWindowsHost.
#pragma once

#include <functional>

#include "app/MainCore.h"
#include "app/MainWindowList.h"
#include "app/Menu.h"
#include "platform/gui/Application.h"
#include "platform/gui/Timer.h"
#include "platform/runtime/Array.h"
#include "platform/runtime/FolderItem.h"
#include "platform/runtime/Ref.h"
#include "platform/runtime/Types.h"

class Main : public Application, public MainCore, public MainWindowList {
 public:
  Main(int& argc, char** argv);
  ~Main() override;

  // The application's menu bar (set at start-up); the enabling pass and the shortcuts
  // work on it.
  Ref<Menu> MenuBar() const { return menuBar_; }
  void SetMenuBar(const Ref<Menu>& bar);

  // Registers this object as the program's application object (App answers it).
  void Register();

  // ---- Events -----------------------------------------------------------------------------

  // The program's initialisation on the first run (encodings, preferences, the DTD match
  // table, entity maps, holders, recent files, the validation service); then a new
  // document when none is open, and a menu update.
  void Event_Open() override;
  // Writes the preferences and stops the validation service.
  void Event_Close() override;
  void Event_OpenDocument(const String& path) override;
  // Opens the file as Event_OpenDocument does, from the event loop once the caller has
  // returned (a second start of the program is answered at once this way).
  void OpenDocumentLater(const String& path);
  void EnableMenuItems() override { Event_EnableMenuItems(); }
  void Event_EnableMenuItems();

  // The next Event_Open runs the whole initialisation again (a second start-up in the
  // same process, for tests).
  void ForgetOpened() { opened_ = false; }

  // Reports each step of the first Event_Open by name before it runs (tests, tracing).
  static std::function<void(const char* step)> StartupStep;

  // ---- The menu handlers -------------------------------------------------------------------

  // Binds the handlers below to their item names (case is ignored when matching).
  void _ApplicationAddMenuHandlers();

  Boolean _FileClose_Action();
  Boolean _MenuRecentArray_Action(Integer index);
  Boolean _EditShowClipboard_Action();
  Boolean _FileNew_Action();
  Boolean _MenuQuit_Action();
  Boolean _EditPreferences_Action();
  Boolean _FileOpen_Action();
  Boolean _CustomTagArray_Action(Integer index);
  Boolean _CustomTagsNew_Action();
  Boolean _TagsShowTagFolder_Action();
  Boolean _FileOpenAny_Action();
  Boolean _FileDTDMatching_Action();
  Boolean _HoldersDTDToHolder_Action();
  Boolean _MenuAbout_Action();
  Boolean _HolderToolsRebuildMenu_Action();
  Boolean _FileShowDTDFolder_Action();
  Boolean _AppleSupport_Action();
  Boolean _MenuEditDTD_Action(Integer index);
  Boolean _FileCloseAll_Action();
  Boolean _MenuFolderCreator_Action();
  Boolean _ToolsBatchValidate_Action();
  Boolean _MenuClearDTDCache_Action();
  Boolean _MenuEditFrontHolder_Action();
  Boolean _ViewSettingsHideComments_Action();
  Boolean _DTDSaveDTDCacheToDisk_Action();
  Boolean _HolderToolsNewHolderGroup_Action();
  Boolean _HolderToolsRenameHolderGroup_Action();
  Boolean _HolderToolsDeleteHolderGroup_Action();
  Boolean _fileCheckForUpdates_Action();
  Boolean _viewSettingsHideNameSpaces_Action();

  // ---- Start-up work -----------------------------------------------------------------------

  // Hides the four list templates (and nothing else on this desktop).
  void OpenMenuVises();
  // Sets up the DTDs folder and loads the match table from the preferences.
  static void BuildDTDMatching();
  // Rescans the holder folder into CustomTagFiles and CustomTagNames and reloads the
  // entity maps.
  void BuildCustomTagFiles();
  // Loads the recent-files list from the preferences.
  void BuildRecentFiles();
  // Drops recent files that are gone and those beyond MaxRMenuSize.
  void TrimRecentFiles();
  static String RecentMenuTitle(const Ref<FolderItem>& file);
  // What the preference "onstartup" asks for when no document was handed over.
  void StartUp();
  // Reopens the holder windows open at the last quit.
  void ReOpenCTags();

  // The run-time lists of the menu bar.
  void BuildRecentMenu();
  void BuildCustomTagMenu();
  void BuildDTDEditMenu();

  // ---- Documents and holders ---------------------------------------------------------------

  void NewDoc();
  Boolean AttemptOpenWorked(const Ref<FolderItem>& file, Boolean asHolder);
  void OpenFileAsHolder(const Ref<FolderItem>& file, Boolean asDocument);
  // Closes every window, front to back; false when one refused.
  Boolean CloseAllWindows();
  void TryQuit();
  // The front holder window, nil when none.
  Ref<Window> FrontHolder();
  // Whether the front window is the DTD match window.
  Boolean DTDMatchInFront();

  // The holder files and their names, in menu order.
  Array<Ref<FolderItem>> CustomTagFiles;
  Array<String> CustomTagNames;
  // Set for one update: the caption of MenuSelOpenFile is left as a window put it.
  Boolean KeepSelOpenFileCaption = false;

  // The support address of the About box's "Arbolet Support".
  static const char* const kSupportAddress;

 private:
  Ref<Menu> menuBar_;
  Ref<Timer> openLater_;
  Array<String> pendingDocuments_;
  Boolean opened_ = false;
  Boolean documentsHandedOver_ = false;
  Integer recentMenuCount_ = 0;
  Integer customTagMenuCount_ = 0;
  Integer dtdEditMenuCount_ = 0;
  Array<Ref<FolderItem>> dtdEditFiles_;
  // The validation host and event server of the running program.
  struct Service;
  Service* service_ = nullptr;
  void StopService();
};

// The registered application object; nil while none is registered.
Main* App();
