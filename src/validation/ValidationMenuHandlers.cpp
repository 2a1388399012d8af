#include "validation/ValidationMenuHandlers.h"

#include "validation/MainDTDEditMenu.h"
#include "validation/WinBatchValidate.h"
#include "validation/WinDTDMatch.h"

namespace ValidationMenuHandlers {

void AddMenuHandlers(MenuHandlerTarget& application) {
  application.AddMenuHandler("FileDTDMatching", [] { return WinDTDMatch::FileDTDMatching_Action(); });
  application.AddMenuHandler("ToolsBatchValidate",
                             [] { return WinBatchValidate::ToolsBatchValidate_Action(); });
  application.AddMenuHandler("MenuEditDTD",
                             [](Integer index) -> bool { return MainDTD::_MenuEditDTD_Action(index); });
}

bool IsDTDMatchWindow(const Ref<Window>& window) { return IsA<WinDTDMatch>(window); }

}  // namespace ValidationMenuHandlers
