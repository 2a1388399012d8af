#include "find/FindWindows.h"

#include "services/AppWindowsHost.h"
#include "find/WinFindReplace.h"
#include "find/WinSortXML.h"
#include "find/WinXMLObjFind.h"

namespace FindWindows {

void InstallFindWindows() {
  AppWindowsHost::AddWindowKind(
      "WinFindReplace", [] { return Ref<Window>(WinFindReplace::Instance()); },
      [](const Ref<Window>& w) { return dynamic_cast<WinFindReplace*>(w.Get()) != nullptr; });
  AppWindowsHost::AddWindowKind(
      "WinSortXML", [] { return Ref<Window>(WinSortXML::Instance()); },
      [](const Ref<Window>& w) { return dynamic_cast<WinSortXML*>(w.Get()) != nullptr; });
  // A Tree Find window is made only by its document's find manager.
  AppWindowsHost::AddWindowKind("WinXMLObjFind", nullptr, [](const Ref<Window>& w) {
    return dynamic_cast<WinXMLObjFind*>(w.Get()) != nullptr;
  });
}

}  // namespace FindWindows
