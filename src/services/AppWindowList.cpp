/*
 * Implements the static window services over the platform window list, which is read by index from
 * 0 (front-most) with WindowAt. Most searches go through FrontMost, which applies a predicate and
 * answers the first match. The Windows menu keeps an array of raw window pointers beside its
 * items, so that a chosen item can be matched back against the live list. The refreshes walk back
 * to front and reach the role interfaces through the dynamic casts of AppWindowRoles.
 */
#include "services/AppWindowList.h"

#include <filesystem>

#include "services/Messages.h"
#include "services/AppWindowRoles.h"
#include "services/AppWindowsHost.h"
#include "platform/gui/MenuDispatch.h"
#include "platform/gui/WindowList.h"
#include "text/Files.h"

using AppWindowRoles::AsDocumentWindow;

Integer AppWindowList::WindowMenuCount = 0;
Array<const Window*> AppWindowList::WindowMenuItems;

namespace {

const char* const kWindowItemName = "WindowsMenu";

// The first window, front-most first, that matches; nil when none.
template <class Match>
Ref<Window> FrontMost(Match match) {
  for (Integer i = 0; i < WindowCount(); ++i) {
    Ref<Window> w = WindowAt(i);
    // Nil entries are skipped before the predicate runs, so predicates may dereference w.
    if (w && match(w)) return w;
  }
  return nullptr;
}

// This is the one rule for both the Windows menu and FrontNonFloater: the window is visible and
// does not float.
bool Listed(const Ref<Window>& w) { return w->Visible() && !w->IsFloating(); }

}  // namespace

// ---- The Windows menu --------------------------------------------------------------------

void AppWindowList::BuildWindowsMenu() {
  Ref<MenuBar> bar = MenuDispatch::CurrentMenuBar();
  // Without the template (no menu bar yet) the list is still kept.
  const bool hasMenu = bar && bar->Lookup(kWindowItemName, 0);
  if (hasMenu) {
    // Reads the previous WindowMenuCount, so it must run before the count is reset below.
    for (Integer i = WindowMenuCount; i >= 1; --i)
      if (Ref<MenuItem> item = bar->Lookup(kWindowItemName, i)) item->Close();
  }
  WindowMenuItems.Clear();
  WindowMenuCount = 0;
  for (Integer i = 0; i < WindowCount(); ++i) {
    Ref<Window> w = WindowAt(i);
    if (!w || !Listed(w)) continue;
    // The pointer is recorded even without a menu, so WindowMenuItems and WindowMenuCount stay in
    // step with the listed windows.
    WindowMenuItems.Append(w.Get());
    ++WindowMenuCount;
    if (!hasMenu) continue;
    Ref<MenuItem> item = bar->NewListEntry(kWindowItemName);
    item->SetText(WindowMenuTitle(w));
    // Only the first listed window, the front-most, is checked.
    item->SetChecked(WindowMenuCount == 1);
    item->Enable();
  }
  // The separator is updated whenever a bar exists, even when it has no template item.
  if (bar)
    if (Ref<MenuItem> separator = bar->Lookup("windowsep")) separator->SetVisible(WindowMenuCount >= 1);
}

String AppWindowList::WindowMenuTitle(const Ref<Window>& window) {
  const String& title = window->Title();
  // find_first_not_of finds nothing for an empty title or one made only of spaces, so "   " gives
  // "No title".
  if (title.find_first_not_of(' ') == String::npos) return "No title";
  return title;
}

Boolean AppWindowList::_WindowsMenu_Action(Integer index) {
  // An index out of range is ignored, yet the command still reports that it was handled.
  if (index < 1 || index > WindowMenuItems.Count()) return true;
  const Window* wanted = WindowMenuItems[index - 1];
  // Windows are matched by address only. A window closed since the menu was built is no longer in
  // the list, so choosing its item shows nothing.
  for (Integer i = WindowCount() - 1; i >= 0; --i) {
    Ref<Window> w = WindowAt(i);
    if (w && w.Get() == wanted) ExpandAndShowWindow(w);
  }
  return true;
}

// ---- Bringing forward, closing and counting ------------------------------------------------

void AppWindowList::ExpandAndShowWindow(const Ref<Window>& window) { window->Show(); }

Ref<Window> AppWindowList::FrontNonFloater() { return FrontMost(Listed); }

Integer AppWindowList::NonFloaterCount() {
  Integer count = 0;
  for (Integer i = WindowCount() - 1; i >= 0; --i) {
    Ref<Window> w = WindowAt(i);
    // Counts by frame kind, not by the floating flag or by role, and hidden windows count too.
    if (w && w->Frame() == Window::kFrameDocument) ++count;
  }
  return count;
}

Boolean AppWindowList::CouldCloseWin(const Ref<Window>& window) {
  if (!window) return false;
  try {
    ExpandAndShowWindow(window);
    // Close may leave the window open, so the answer is read back from the window afterwards.
    window->Close();
    // Whether this window closed, not whether the count fell: the close may open a
    // message window, or take another window with it.
    return window->IsClosed();
  } catch (const RuntimeException& e) {
    // The report names its source with this prefix.
    Messages::MsgExType(e, "App.CouldCloseWin.");
    return false;
  }
}

// ---- Finders ---------------------------------------------------------------------------------

Ref<Window> AppWindowList::FindDocumentWindow(const Ref<Window>& except) {
  // except defaults to nil, and since FrontMost never passes a nil window, the comparison then
  // excludes nothing.
  return FrontMost([&](const Ref<Window>& w) { return w != except && AsDocumentWindow(w); });
}

const char* const AppWindowList::kBeingValidated =
    "The document is being validated. It takes no changes until its verdict comes (Escape in it stops the "
    "validation).";

Boolean AppWindowList::RefusedWhileJudged(const Ref<Window>& document) {
  // A nil window, or one whose input is not held, lets the edit go on with no beep.
  if (!document || !document->InputHeld()) return false;
  Files::BeepBox(kBeingValidated);
  return true;
}

String AppWindowList::CanonicalPath(const Ref<FileRef>& file) {
  const String path = Files::tPathOfFile(file, false);
  std::error_code error;
  // weakly_canonical resolves the part of the path that exists and normalises the rest lexically;
  // on error the raw path is compared instead.
  const std::filesystem::path canonical = std::filesystem::weakly_canonical(path, error);
  return error ? path : canonical.string();
}

Boolean AppWindowList::IsSameFile(const Ref<FileRef>& a, const Ref<FileRef>& b) {
  if (!a || !b) return false;
  // The same reference answers true without touching the filesystem.
  return a == b || CanonicalPath(a) == CanonicalPath(b);
}

Ref<Window> AppWindowList::FindDocumentWindowFile(const Ref<FileRef>& file) {
  if (!file) return nullptr;
  return FrontMost([&](const Ref<Window>& w) {
    DocumentWindowRole* document = AsDocumentWindow(w);
    return document && IsSameFile(document->DocumentFile(), file);
  });
}

Boolean AppWindowList::CanGetFrontDocWin(Ref<Window>& documentWindow) {
  // Unlike FindDocumentWindow, this requires the window to be visible. documentWindow is
  // overwritten, with nil when nothing matches.
  documentWindow = FrontMost([](const Ref<Window>& w) { return w->Visible() && AsDocumentWindow(w); });
  return static_cast<bool>(documentWindow);
}

Ref<Window> AppWindowList::FindWinFindString() { return FrontMost(AppWindowRoles::IsFindReplaceWindow); }

Boolean AppWindowList::HasToolBarWindow() {
  for (Integer i = WindowCount() - 1; i >= 0; --i)
    if (AppWindowRoles::AsToolBar(WindowAt(i))) return true;
  return false;
}

// ---- Refreshes ---------------------------------------------------------------------------------

void AppWindowList::UpdateAllWindows() {
  for (Integer i = WindowCount() - 1; i >= 0; --i) {
    Ref<Window> w = WindowAt(i);
    if (!w) continue;
    // Controls are walked last to first, and only those deriving from FontFollowingControl are
    // updated.
    for (Integer c = w->ControlCount() - 1; c >= 0; --c)
      if (auto* follower = dynamic_cast<FontFollowingControl*>(w->ControlAt(c).Get()))
        follower->UpdateFonts();
    // The document role updates after its controls, and then the whole window is redrawn.
    if (DocumentWindowRole* document = AsDocumentWindow(w)) document->UpdateFonts();
    w->Refresh();
  }
}

void AppWindowList::RefreshArbolets() {
  for (Integer i = 0; i < WindowCount(); ++i)
    if (DocumentWindowRole* document = AsDocumentWindow(WindowAt(i))) document->ReshowTree();
}

void AppWindowList::RefreshToolBar() {
  Ref<Window> document = FindDocumentWindow();
  // With no document window, visible or hidden, the tool bar is left untouched.
  if (!document) return;
  // When the tool bar's accessor is installed, this call may create the bar. The role cast below
  // guards against a nil answer or one that is not a tool bar.
  const Ref<Window> window = AppWindowRoles::ToolBarWindow();
  ToolBarWindowRole* bar = AppWindowRoles::AsToolBar(window);
  if (!bar) return;
  bar->SetCommentTip();
  // The window passed here comes from FindDocumentWindow, so it may be hidden.
  bar->SetControlsEnabled(document);
}

// ---- The tool-bar commands --------------------------------------------------------------------

Boolean AppWindowList::_WindowsToggleToolBar_Action() {
  const Ref<Window> window = AppWindowRoles::ToolBarWindow();
  if (ToolBarWindowRole* bar = AppWindowRoles::AsToolBar(window)) bar->ToggleVis();
  return true;
}

Boolean AppWindowList::_WindowsObjectCounts_Action() {
  // The window host makes the window by its name, and a nil answer shows nothing.
  if (Ref<Window> counts = CurrentAppWindowsHost().MakeWindow("ObjectCountWindow")) ExpandAndShowWindow(counts);
  return true;
}

Boolean AppWindowList::_WindowsDetachToolbar_Action() {
  const Ref<Window> window = AppWindowRoles::ToolBarWindow();
  // Flips between floating and docked based on the bar's own current state.
  if (ToolBarWindowRole* bar = AppWindowRoles::AsToolBar(window)) bar->SetDetached(!bar->Detached());
  return true;
}
