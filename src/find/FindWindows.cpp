/*
 * Registers three window kinds with the windows host, each with a factory and a dynamic-cast type
 * test. The find and sort factories return the existing window through Instance. The Tree Find
 * kind gets a null factory, so only its test is registered.
 */
#include "find/FindWindows.h"

#include "services/AppWindowsHost.h"
#include "find/FindReplaceWindow.h"
#include "find/SortWindow.h"
#include "find/TreeFindWindow.h"

namespace FindWindows {

void InstallFindWindows() {
  AppWindowsHost::AddWindowKind(
      "WinFindReplace", [] { return Ref<Window>(FindReplaceWindow::Instance()); },
      [](const Ref<Window>& w) { return dynamic_cast<FindReplaceWindow*>(w.Get()) != nullptr; });
  AppWindowsHost::AddWindowKind(
      "WinSortXML", [] { return Ref<Window>(SortWindow::Instance()); },
      [](const Ref<Window>& w) { return dynamic_cast<SortWindow*>(w.Get()) != nullptr; });
  // A Tree Find window is made only by its document's find manager.
  AppWindowsHost::AddWindowKind("WinXMLObjFind", nullptr, [](const Ref<Window>& w) {
    return dynamic_cast<TreeFindWindow*>(w.Get()) != nullptr;
  });
}

}  // namespace FindWindows
