/*
 * Places windows next to the tool bar window. A window whose left edge lies over the bar and whose
 * top falls between the bar's top and the usable screen bottom is moved to a fixed top, and it is
 * shrunk when it would run past the bottom. The screen comes from a replaceable source, or screen
 * 0 when none is set. IgnoreWindowPlace stays raised during such a move, so any placement calls
 * the move sets off return at once.
 */
#include "ui/common/ScreenWindowModule.h"

#include <vector>

#include "app/AppEditorModulePrefs.h"
#include "app/AppEditorModuleSetters.h"
#include "app/AppEditorModuleSettings.h"
#include "app/AppWindowRoles.h"
#include "platform/gui/WindowList.h"
#include "platform/toolbox/WindowProxy.h"

namespace ScreenWindowModule {

// While true, PlaceWindowMainSub returns at once; only a Placing guard sets it.
bool IgnoreWindowPlace = false;

namespace {

ScreenSource& Source() {
  static ScreenSource source;
  return source;
}

// Clears IgnoreWindowPlace however the placement ends.
struct Placing {
  Placing() { IgnoreWindowPlace = true; }
  ~Placing() { IgnoreWindowPlace = false; }
};

}  // namespace

// Swaps in the new source and returns the old one, so a caller can put it back later.
ScreenSource SetScreenSource(ScreenSource source) {
  ScreenSource previous = std::move(Source());
  Source() = std::move(source);
  return previous;
}

Ref<DisplayScreen> MainScreen() { return Source() ? Source()() : Screen(0); }

Integer UsableScreenBottom() {
  Ref<DisplayScreen> screen = MainScreen();
  // The bottom edge of the screen's available area, or 0 when there is no screen.
  return screen ? screen->AvailableTop() + screen->AvailableHeight() : 0;
}

void PlaceWindow(const Ref<Window>& window) { PlaceWindowMainSub(window); }

void PlaceWindowAsOld(const Ref<Window>& window) { PlaceWindowMainSub(window); }

void PlaceWindowMainSub(const Ref<Window>& window) {
  if (IgnoreWindowPlace || !AppEditorModule::AutoRePosWindows || !window) return;
  AppEditorModule::UnParent(window);
  if (ToolBarWindowRole* bar = AppWindowRoles::AsToolBar(window)) {
    bar->Setup();
    return;
  }
  Ref<Window> bar = AppWindowRoles::WinBar();
  if (!bar || !bar->Visible()) return;
  const Integer screenBottom = UsableScreenBottom();
  // Example: a bar at Left 0, Width 100, Top 50 and a window at Left 30, Top 60 with a bottom of
  // 800 pass both tests.
  const bool overBar = bar->Left() <= window->Left() && window->Left() < bar->Left() + bar->Width();
  const bool inBand = bar->Top() <= window->Top() && window->Top() <= screenBottom;
  if (!overBar || !inBand) return;
  Placing placing;
  const Integer k = AppEditorModule::kWinderTop;
  // Only windows at or above k are moved. When height plus k reaches the bottom, the height
  // becomes bottom - 20 - k, so a bottom of 800 with k 40 gives 740.
  if (window->Top() <= k) {
    if (screenBottom <= window->Height() + k) window->SetHeight(screenBottom - 20 - k);
    window->SetTop(k);
  }
}

void PlaceAllWindows() {
  std::vector<Ref<Window>> windows;
  // The windows are gathered first, so changes that placement makes to the window list do not
  // disturb the loop.
  for (Integer i = 0; i < WindowCount(); ++i) windows.push_back(WindowAt(i));
  for (const Ref<Window>& w : windows)
    if (w && !w->IsClosed()) PlaceWindowAsOld(w);
}

bool WindowExists(const Ref<Window>& window) {
  // Compares references, not window contents.
  for (Integer i = WindowCount() - 1; i >= 0; --i)
    if (WindowAt(i) == window) return true;
  return false;
}

void OSXSetWindowModified(Window& window, bool modified) { WindowProxy::SetWindowModified(window, modified); }

}  // namespace ScreenWindowModule
