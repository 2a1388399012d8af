// The application object's services over the list of open windows (front-most first,
// hidden windows included): the window items of the Windows menu, bringing a window
// forward, the rules that pick the front window of a command, the finders of the
// document windows and the text find window, the refreshes of every window after a
// change of settings, and the tool-bar commands of the Windows menu. Floating windows
// (the message window, holder palettes, the tool bar) are never the front window of a
// command and are never listed. Main thread only. All members are static; the
// application object derives from AppWindowList.
#pragma once

#include "platform/gui/Window.h"
#include "platform/runtime/Array.h"
#include "platform/runtime/FileRef.h"
#include "platform/runtime/Ref.h"
#include "platform/runtime/Types.h"

struct AppWindowList {
  // ---- The Windows menu ----------------------------------------------------------------

  // The number of window items after the template item "WindowsMenu" (index 0).
  static Integer WindowMenuCount;
  // The window behind each window item: element k - 1 belongs to item k. Rebuilt with
  // the menu. Only named, never held: the window list holds the windows, and a window
  // closed since the menu was built is found there no more.
  static Array<const Window*> WindowMenuItems;

  // Rebuilds the window items of the current menu bar: one item per visible window that
  // is not floating, front-most first, the first checked; the separator "windowsep"
  // shows only when there is at least one. Called on every enabling pass.
  static void BuildWindowsMenu();
  // The title, or "No title" when it is empty or holds nothing but spaces.
  static String WindowMenuTitle(const Ref<Window>& window);
  // Brings forward the window of item index (1-based), when it is still open.
  static Boolean _WindowsMenu_Action(Integer index);

  // ---- Bringing forward, closing and counting --------------------------------------------

  // Shows the window and brings it to the front.
  static void ExpandAndShowWindow(const Ref<Window>& window);
  // The front-most visible window that is not floating; nil when none.
  static Ref<Window> FrontNonFloater();
  // The number of windows of the document frame kind, visible or not. Background work may
  // run after each window.
  static Integer NonFloaterCount();
  // Brings the window forward and asks it to close; true when it did close. A run-time
  // exception meanwhile is reported and answers false; nil answers false.
  static Boolean CouldCloseWin(const Ref<Window>& window);

  // ---- Finders (front-most first) --------------------------------------------------------

  // Whether the two items name one file: their paths, with symbolic links and "." and
  // ".." resolved as far as the path exists, are equal byte for byte (names are
  // case-sensitive). Nil names no file.
  static Boolean IsSameFile(const Ref<FileRef>& a, const Ref<FileRef>& b);
  // The path that IsSameFile compares.
  static String CanonicalPath(const Ref<FileRef>& file);

  // The front-most document window other than except, visible or not; nil when none.
  static Ref<Window> FindDocumentWindow(const Ref<Window>& except = nullptr);
  // What a window says when an edit of it is asked for while a validation judges the document.
  static const char* const kBeingValidated;
  // The document window's input is held while a validation judges it, and it takes no edit from
  // another window either: beeps and tells the person so. Answers whether it was held.
  static Boolean RefusedWhileJudged(const Ref<Window>& document);
  // The front-most document window of that file (IsSameFile), visible or not; nil when none or when file is
  // nil. Untitled documents have no file.
  static Ref<Window> FindDocumentWindowFile(const Ref<FileRef>& file);
  // Sets documentWindow to the front-most visible document window; false (and nil) when
  // there is none.
  static Boolean CanGetFrontDocWin(Ref<Window>& documentWindow);
  // The front-most text find and replace window, visible or not; nil when none.
  static Ref<Window> FindWinFindString();
  // Whether a tool-bar window exists (it is never made here). Background work may run
  // after each window that is not the tool bar.
  static Boolean HasToolBarWindow();

  // ---- Refreshes after a change of settings ------------------------------------------------

  // Every window, back-most first: its font-following controls (last first) and, for a
  // document window, the window take the current settings; then the window is redrawn.
  static void UpdateAllWindows();
  // Every document window rebuilds its tree under the current view settings.
  static void RefreshArbolets();
  // With a document window open, the tool bar updates its new-comment tip and its
  // buttons' enabling for it; nothing otherwise.
  static void RefreshToolBar();

  // ---- The tool-bar commands ------------------------------------------------------------

  static Boolean _WindowsToggleToolBar_Action();
  static Boolean _WindowsDetachToolbar_Action();
  // Opens the object-count diagnostics window; document windows opened while one is open
  // show the tree view's self-check.
  static Boolean _WindowsObjectCounts_Action();
};
