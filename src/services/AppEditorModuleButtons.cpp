#include "services/AppEditorModuleButtons.h"

namespace AppEditorModule {

String ButtonFont = "Geneva";
Integer ButtonFontSize = 10;

}  // namespace AppEditorModule
