#include "ui/validation/ValidationWindows.h"

#include "services/AppWindowsHost.h"
#include "ui/validation/WinDTDMatch.h"

namespace ValidationWindows {

void Install() {
  AppWindowsHost::AddWindowKind(
      "WinDTDMatch", [] { return Ref<Window>(WinDTDMatch::FileDTDMatching_Action()); },
      WinDTDMatch::IsWinDTDMatch);
}

}  // namespace ValidationWindows
