// The seam through which the application object opens the windows and documents that
// other parts of the program define: documents (new, and files opened as documents or as
// holders), the preferences, clipboard, DTD match, DTD-to-holder, About and property
// windows, the holder windows' group commands and the update check. The shell installs the
// program's host on the main thread; on a thread that installed none no document is made,
// and a window that is not there is not opened (a beep). Tests install a host that records.
#pragma once

#include <functional>

#include "services/OpenAs.h"
#include "platform/gui/Timer.h"
#include "platform/gui/Window.h"
#include "platform/runtime/Array.h"
#include "platform/runtime/FileRef.h"
#include "platform/runtime/HostSeam.h"
#include "platform/runtime/Ref.h"
#include "platform/runtime/Types.h"

class AppWindowsHost {
 public:
  virtual ~AppWindowsHost() = default;

  // Opens a new, untitled document window. The application object has counted it
  // already: the window takes its title from EditorApp::UntitledTitle() and marks itself as
  // the first untitled document (DocumentWindowRole::FirstUntitled) while
  // EditorApp::Opened() is false.
  virtual void NewDoc();
  // Makes a window for the file: a new document window that loads it, or (asHolder) a
  // holder window. The application object has checked before that the file exists, can
  // be read and is shown by no window yet; it closes the untouched first untitled
  // document afterwards. False when nothing was opened.
  virtual Boolean OpenWindowFor(const Ref<FileRef>& file, OpenAs how);

  // Makes the window of that kind ("WinPreferences", "WinClipBoard", "WinDTDMatch",
  // "WinDTDToHolder", "WinAbout", "WinPropertyViewer", "WinBatchValidate"); nil when this
  // program has no such window yet. "WinDTDMatch" answers the one DTD match window, filled
  // from the match table when it was made and already in front.
  virtual Ref<Window> MakeWindow(const String& kind);
  // Whether the window is of that kind (the DTD match window, the clipboard viewer, ...).
  virtual Boolean IsWindowOf(const Ref<Window>& window, const String& kind);

  // Makes the timer that start-up keeps when it ends with no document open (the
  // application object holds it in lol); unset: none is made.
  static std::function<Ref<Timer>()> MakeQuitTimer;

  // The front holder window, nil when none; its group commands ("mNewGroup",
  // "mRenameGroup", "mDeleteGroup") and the file it shows.
  virtual Ref<Window> FrontHolder();
  virtual void HolderCommand(const Ref<Window>& holder, const String& command);
  // The front holder window enables its group items ("New Group...", "Rename Group...",
  // and "Delete Group..." when it has more than one group).
  virtual void EnableHolderMenus(const Ref<Window>& holder);
  virtual Ref<FileRef> HolderFile(const Ref<Window>& holder);
  // The titles of the open holder windows, kept at quit to open them again next time.
  virtual Array<String> OpenHolderTitles();
  // Makes a new holder file and opens it; false when none was made.
  virtual Boolean NewHolder();
  // Marks the document window of file as opened from a holder, so that closing it opens
  // the holder again.
  virtual void SetOpenedAsHolder(const Ref<FileRef>& file);

  // The tool bar's update check, asked for by the user.
  virtual void CheckForUpdates();

  // A library that defines a window of one of the kinds above registers it here, so that
  // several libraries plug their windows in without each installing a host: MakeWindow and
  // IsWindowOf of this class (and of hosts that do not override them) answer through the
  // registered kind first. make answers the window (the open one or a new one); isOf tells
  // a window of the kind. Registering a kind again replaces it.
  using WindowMaker = std::function<Ref<Window>()>;
  using WindowTest = std::function<bool(const Ref<Window>&)>;
  static void AddWindowKind(const String& kind, WindowMaker make, WindowTest isOf);
  // Forgets a registered kind (tests).
  static void RemoveWindowKind(const String& kind);
};

using AppWindowsHostSeam = HostSeam<AppWindowsHost>;
// The calling thread's host (this base when it installed none).
inline AppWindowsHost& CurrentAppWindowsHost() { return AppWindowsHostSeam::Current(); }
// Installs a host for the calling thread (nullptr: this base); answers the previous one.
inline AppWindowsHost* InstallAppWindowsHost(AppWindowsHost* host) { return AppWindowsHostSeam::Install(host); }
