// The application object's menu commands of the DTD windows, bound in one call: "DTD
// Matching..." (FileDTDMatching), "Batch Validate..." (ToolsBatchValidate) and the entries
// of the Edit DTD submenu (MenuEditDTD, by index). The application object calls
// AddMenuHandlers on itself at start-up and MainDTD::BuildDTDEditMenu at the end of each
// of its menu enabling passes.
#pragma once

#include "platform/gui/MenuTarget.h"
#include "platform/gui/Window.h"
#include "platform/runtime/Ref.h"

namespace ValidationMenuHandlers {

void AddMenuHandlers(MenuHandlerTarget& application);

// The window is the DTD match window: while it is in front the application enables none
// of its own menu items.
bool IsDTDMatchWindow(const Ref<Window>& window);

}  // namespace ValidationMenuHandlers
