// The application object: the one instance of EditorApp, made at start-up and reached through
// App(). It carries the menu bar, answers the application's own menu commands (bound to
// the items' names when the program starts), runs the program's initialisation when the
// event loop opens, enables its items before a menu shows, and keeps the run-time lists of
// the menu bar (windows, recent files, holder files, entries of the DTDs folder).
// Windows that other parts of the program define are reached through AppWindowsHost.
#pragma once

#include <functional>

#include "services/AppRequests.h"
#include "services/AppClipboard.h"
#include "services/EditorAppCore.h"
#include "services/ViewerLink.h"
#include "services/AppWindowList.h"
#include "services/Menu.h"
#include "platform/gui/Application.h"
#include "platform/gui/Timer.h"
#include "platform/runtime/Array.h"
#include "platform/runtime/FileRef.h"
#include "platform/runtime/Ref.h"
#include "platform/runtime/Types.h"

class EditorApp : public Application,
             public EditorAppCore,
             public AppWindowList,
             public ViewerLink,
             public AppClipboard,
             public AppRequests {
 public:
  EditorApp(int& argc, char** argv);
  ~EditorApp() override;

  // The application's menu bar (set at start-up); the enabling pass and the shortcuts
  // work on it.
  Ref<Menu> MenuBar() const override { return menuBar_; }
  void SetMenuBar(const Ref<Menu>& bar);

  // Registers this object as the program's application object (App and
  // CurrentAppRequests answer it).
  void Register();

  // ---- Events -----------------------------------------------------------------------------

  // The program's initialisation on the first run (encodings, preferences, the DTD match
  // table, entity maps, holders, recent files, the validation service); then a new
  // document when none is open, and a menu update.
  void Event_Open() override;
  // Once every window has closed: keeps the open holder windows' titles (unless TryQuit
  // kept them before closing them) and writes the preferences; then lets the document contextual menu go and
  // stops the validation service.
  void Event_Close() override;
  // A file handed over (command line, second start, file manager): kept for StartUp while
  // the program is starting, opened as a document afterwards.
  void Event_OpenDocument(const String& path) override;
  // The desktop asks for a new document: the first request of the process is left to
  // start-up, which makes the first document itself.
  void Event_NewDocument();
  void Event_Activate() override { SetActivated(true); }
  void Event_Deactivate() override { SetActivated(false); }
  // Coming to the front shows the tool bar (unless the user hid it).
  void SetActivated(Boolean active);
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
  // Rescans the Holders folder (made, with its HolderPictures folder, when missing) into
  // CustomTagFiles and CustomTagNames: the readable files whose names end in ".ctg".
  void BuildCustomTagFiles() override;
  // Loads the recent-files list from the preferences.
  void BuildRecentFiles();
  // Drops empty entries and the oldest ones beyond MaxRMenuSize (a negative size becomes
  // 0). Files that are gone stay until chosen, and are not written back.
  void TrimRecentFiles();
  static String RecentMenuTitle(const Ref<FileRef>& file);
  // What the preference "onstartup" asks for when no document was handed over.
  void StartUp();
  // Reopens the holder windows open at the last quit (preference "openctags"), the
  // back-most first, so the one in front then is in front again.
  void ReOpenCTags();

  // The run-time lists of the menu bar.
  void BuildRecentMenu();
  void BuildCustomTagMenu();
  void BuildDTDEditMenu();

  // ---- Small services -------------------------------------------------------------------

  // Start-up has run to its end.
  Boolean Opened() const override { return opened_; }
  // True while TryQuit closes the windows, or while the event loop quits.
  Boolean IsQuitting() const { return tryQuitting_ || Application::IsQuitting(); }

  // ---- Documents and holders ---------------------------------------------------------------

  // The most windows open at which New still makes one.
  static constexpr Integer kMaxWindowsForNew = 20;
  static const char* const kTooManyWindows;
  // Untitled documents made so far; the next one's title follows from it.
  Integer NewDocCount = 0;
  // The title of the untitled document made last: "untitled", then "untitled 2", ...
  String UntitledTitle() const override;
  // Opens a new untitled document window, unless too many windows are open or memory is
  // short.
  void NewDoc();
  // Opens the file (see OpenFileWorked) and drops the answer.
  void OpenFile(const Ref<FileRef>& file, OpenAs how) override;
  // Opens the file: brings forward the window that shows it already (the same file after
  // symbolic links are followed, names compared byte for byte), else makes one. A holder
  // file of the Holders folder opens as a holder unless asDocument. False when nothing
  // opened (no file, a file that cannot be read, memory short).
  Boolean OpenFileWorked(const Ref<FileRef>& file, OpenAs how) override;
  // The open dialog for the program's documents; the chosen file opens.
  void OpenXMLDocSelector();
  // Closes the untouched untitled documents made while the program was starting.
  void CloseFirstUntitledWindow();
  // The name ends in ".ctg".
  static Boolean IsCustomTagFile(const Ref<FileRef>& file);
  // Opens a holder window on the file; nothing for nil or a file that is gone.
  void MakeNewCustomTagWindow(const Ref<FileRef>& file) override;
  void OpenFileAsHolder(const Ref<FileRef>& file, Boolean asDocument) override;
  // Closes the document and holder windows, back to front; false at the first refusal.
  Boolean CloseDocumentsAndHolders();
  // Close All: the document and holder windows, then every other window in sight that is
  // not floating, front to back; false when one refused (stayed in sight).
  Boolean CloseAllWindows();
  // Asks every document whether it may close (a cancel ends the quit before anything
  // closed), closes the documents and holders, then quits: every other window closes with
  // the quitting flag, the preferences are written once and the event loop ends with 0.
  // A refusal leaves the program running with the preferences unwritten.
  void TryQuit() override;
  // Keeps the titles of the open holder windows in OpenTagHolders.
  void WriteOpenTH();

  // ---- The recent-files list ---------------------------------------------------------------

  // Adds the file as the newest entry unless it is listed already (the same file after
  // symbolic links are followed); then trims the list.
  void AddRecentFile(const Ref<FileRef>& file) override;
  // The front holder window, nil when none.
  Ref<Window> FrontHolder();
  // The window File > Close closes: a floating window that has the keyboard (the message
  // window, a holder palette), else the front window in sight that is not floating.
  static Ref<Window> WindowToClose();
  // Whether the front-most window in sight that is not floating is the DTD match window.
  Boolean DTDMatchInFront();

  // The "Holders" folder (named on the first scan and kept; nil when it cannot be named)
  // and the "HolderPictures" folder inside it (nil when a file holds that name).
  Ref<FileRef> CustomTagFolder;
  Ref<FileRef> HolderPictures;
  Ref<FileRef> HoldersFolder() const override { return CustomTagFolder; }
  Ref<FileRef> HolderPicturesFolder() const override { return HolderPictures; }
  // The holder files and their names, in menu order.
  Array<Ref<FileRef>> CustomTagFiles;
  Array<String> CustomTagNames;
  // A file handed over before start-up finished; StartUp opens it.
  Ref<FileRef> OpenedDocOnStartup;
  // The timer made at the end of start-up when no document window was open; nil otherwise.
  Ref<Timer> lol;

 private:
  Ref<Menu> menuBar_;
  Ref<Timer> openLater_;
  Array<String> pendingDocuments_;
  Boolean opened_ = false;
  Boolean notFirstNewDoc_ = false;
  Boolean tryQuitting_ = false;
  // The window that shows the file already (canonical paths equal); nil when none.
  Ref<Window> WindowShowing(const Ref<FileRef>& file, Boolean& isHolder);
  Integer recentMenuCount_ = 0;
  Integer customTagMenuCount_ = 0;
  // The validation host and event server of the running program.
  struct Service;
  Service* service_ = nullptr;
  void StopService();
};

// The registered application object; nil while none is registered.
EditorApp* App();
