/*
 * Registers the DTD match window with AppWindowsHost under the kind "WinDTDMatch", with its
 * factory and front-window test.
 */
#include "ui/validation/ValidationWindows.h"

#include "services/AppWindowsHost.h"
#include "ui/validation/DTDMatchWindow.h"

namespace ValidationWindows {

void Install() {
  AppWindowsHost::AddWindowKind(
      "WinDTDMatch", [] { return Ref<Window>(DTDMatchWindow::FileDTDMatching_Action()); },
      DTDMatchWindow::IsWinDTDMatch);
}

}  // namespace ValidationWindows
