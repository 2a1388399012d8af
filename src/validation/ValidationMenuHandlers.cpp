/*
 * Binds the validation module's two menu commands on the application object, passing each to its
 * window's or resolver's action.
 */
#include "validation/ValidationMenuHandlers.h"

#include "validation/DtdResolverEditMenu.h"
#include "validation/BatchValidateWindow.h"

namespace ValidationMenuHandlers {

void AddMenuHandlers(MenuHandlerTarget& application) {
  application.AddMenuHandler("ToolsBatchValidate",
                             [] { return BatchValidateWindow::ToolsBatchValidate_Action(); });
  // The Edit DTD handler passes the chosen entry's index through and answers the resolver's
  // result.
  application.AddMenuHandler("MenuEditDTD",
                             [](Integer index) -> bool { return DtdResolver::_MenuEditDTD_Action(index); });
}

}  // namespace ValidationMenuHandlers
