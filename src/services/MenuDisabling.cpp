#include "services/MenuDisabling.h"

#include "services/DragAndDrop.h"
#include "platform/gui/MenuDispatch.h"

namespace MenuDisabling {

Boolean WinClosingMenuDisabler = false;

void DisableMenus() {
  WinClosingMenuDisabler = true;
  DragAndDrop::DragFrom = nullptr;
  try {
    MenuDispatch::UpdateMenus();
  } catch (...) {
    WinClosingMenuDisabler = false;
    throw;
  }
  WinClosingMenuDisabler = false;
}

}  // namespace MenuDisabling
