// The application object's menu commands of the validation module, bound in one call:
// "Batch Validate..." (ToolsBatchValidate) and the entries of the Edit DTD submenu
// (MenuEditDTD, by index). The application object calls AddMenuHandlers on itself at
// start-up and DtdResolver::BuildDTDEditMenu at the end of each of its menu enabling passes.
// (The DTD match window is a window of the user interface: the application object reaches
// it through its windows host.)
#pragma once

#include "platform/gui/MenuTarget.h"

namespace ValidationMenuHandlers {

void AddMenuHandlers(MenuHandlerTarget& application);

}  // namespace ValidationMenuHandlers
