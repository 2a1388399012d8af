/*
 * Raises Active around one MenuDispatch::UpdateMenus pass and lowers it again on both normal
 * return and throw.
 */
#include "services/MenuDisabling.h"

#include "services/DragAndDrop.h"
#include "platform/gui/MenuDispatch.h"

namespace MenuDisabling {

Boolean Active = false;

void DisableMenus() {
  Active = true;
  DragAndDrop::DragFrom = nullptr;
  try {
    MenuDispatch::UpdateMenus();
  } catch (...) {
    Active = false;
    throw;
  }
  Active = false;
}

}  // namespace MenuDisabling
