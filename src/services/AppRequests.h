// What the windows ask of the application object: opening files (as documents or as
// holders), the recent-files list, the Holders folder and its holder files, the menu bar,
// the untitled documents' titles, whether start-up has finished, and quitting. The
// application object implements it and registers itself; the windows reach it through
// CurrentAppRequests(), which is nil while no application object is registered (tests
// that make windows alone), so every caller asks for it first.
#pragma once

#include "services/OpenAs.h"
#include "platform/runtime/FileRef.h"
#include "platform/runtime/Ref.h"
#include "platform/runtime/Types.h"
#include "services/Menu.h"

class AppRequests {
 public:
  virtual ~AppRequests() = default;

  // The application's menu bar; nil before start-up gave it one.
  virtual Ref<Menu> MenuBar() const = 0;
  // Start-up has run to its end.
  virtual Boolean Opened() const = 0;
  // The title of the untitled document made last: "untitled", then "untitled 2", ...
  virtual String UntitledTitle() const = 0;

  // Opens the file: brings forward the window that shows it already, else makes one. A
  // holder file of the Holders folder opens as a holder when how is OpenAs::kHolder. False
  // when nothing opened.
  virtual Boolean OpenFileWorked(const Ref<FileRef>& file, OpenAs how) = 0;
  // OpenFileWorked, the answer dropped.
  virtual void OpenFile(const Ref<FileRef>& file, OpenAs how) = 0;
  // Opens the file as a holder window (a holder file of the Holders folder, unless
  // asDocument), else as a document.
  virtual void OpenFileAsHolder(const Ref<FileRef>& file, Boolean asDocument) = 0;
  // Adds the file as the newest entry of the recent-files list.
  virtual void AddRecentFile(const Ref<FileRef>& file) = 0;

  // The "Holders" folder and the "HolderPictures" folder inside it (nil when they could
  // not be named or made).
  virtual Ref<FileRef> HoldersFolder() const = 0;
  virtual Ref<FileRef> HolderPicturesFolder() const = 0;
  // Rescans the Holders folder into the holder files and the holder menu's names.
  virtual void BuildCustomTagFiles() = 0;
  // Opens a holder window on the file; nothing for nil or a file that is gone.
  virtual void MakeNewCustomTagWindow(const Ref<FileRef>& file) = 0;

  // Asks every document whether it may close, closes the documents and holders, then
  // quits (see EditorApp::TryQuit).
  virtual void TryQuit() = 0;

  // The program's version.
  static Double Version();
  // The height of a menu bar at the top of the screen; 0 here, where the menu bar is in a
  // window of its own.
  static Integer MenuBarHeight() { return 0; }
  // Whether an object-count diagnostics window is open (document windows then show their
  // debug controls).
  static Boolean DebugModeOn();
  // A text field gave MenuSelOpenFile a caption of its own in this enabling pass (the
  // text fields' flag): the pass leaves it and clears the flag; without it the standard
  // caption comes back.
  static Boolean* SelOpenFileCaptionChanged;
};

// The registered application object; nil while none is registered.
AppRequests* CurrentAppRequests();
// Registers the application object (nullptr when it goes); answers the previous one.
AppRequests* SetAppRequests(AppRequests* requests);
