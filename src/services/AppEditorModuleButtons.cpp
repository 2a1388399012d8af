/*
 * Shared button font settings: the small UI font at size 10.
 */
#include "services/AppEditorModuleButtons.h"

#include "platform/gui/Fonts.h"

namespace AppEditorModule {

String ButtonFont = kSmallUiFont;
Integer ButtonFontSize = 10;

}  // namespace AppEditorModule
