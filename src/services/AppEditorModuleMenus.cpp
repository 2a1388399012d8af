/*
 * Runs a menu update with WinClosingMenuDisabler raised, clearing DragFrom first. The flag drops
 * back to false afterwards, also when UpdateMenus throws.
 */
#include "services/AppEditorModuleMenus.h"

#include "services/AppEditorModuleDrag.h"
#include "platform/gui/MenuDispatch.h"

namespace AppEditorModule {

Boolean WinClosingMenuDisabler = false;

void DisableMenus() {
  WinClosingMenuDisabler = true;
  DragFrom = nullptr;
  try {
    MenuDispatch::UpdateMenus();
  } catch (...) {
    WinClosingMenuDisabler = false;
    throw;
  }
  WinClosingMenuDisabler = false;
}

}  // namespace AppEditorModule
